// Haptic pulses: the game asks for a heavy impact when the player is hit; a phone would
// vibrate, the desktop and headless worlds ignore it.
#pragma once

#include "platform/core/service.hpp"

#include <functional>

namespace rf {

// Every pulse is counted, whatever the device does with it, so tests can see it was asked for.
class Haptics : public Service {
public:
  enum class Pulse { HeavyImpact };
  // Plays a pulse on real hardware; none by default (the desktop has nothing to shake).
  using Device = std::function<void(Pulse)>;

  explicit Haptics(World& world) : Service(world) {}

  void heavyImpact();
  int heavyImpactCount() const { return heavyImpacts_; }
  void setDevice(Device device) { device_ = std::move(device); }

private:
  Device device_;
  int heavyImpacts_ = 0;
};

}  // namespace rf
