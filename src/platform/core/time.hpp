// The world's clocks. Game logic reads only these, never the wall clock, so a fast or
// fixed-step run behaves exactly like a real-time one.
#pragma once

#include <cstdint>

namespace rf {

struct Time {
  float deltaTime = 0;          // scaled frame time; the fixed step inside fixed updates
  float unscaledDeltaTime = 0;  // the frame's real length (the fixed frame time in --fixed-dt/--fast)
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;
  double time = 0;                  // scaled game time since start-up
  double unscaledTime = 0;          // "real time": sum of unscaled frame times
  double fixedTime = 0;             // game time of the last fixed step
  std::uint64_t frameCount = 0;
  bool inFixedStep = false;

  double realtimeSinceStartup() const { return unscaledTime; }
};

}  // namespace rf
