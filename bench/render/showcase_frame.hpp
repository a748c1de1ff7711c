// A made-up frame the size of a busy map (streets of blocks, ramps, pillars, players, trees,
// smoke, tracers) with a phone-style HUD, for the frame-rate benchmarks and for looking at.
#pragma once

#include "platform/render/frame.hpp"

namespace rf::bench {

render::Frame showcaseFrame(int width, int height, int blocks, int quality, bool hud);

}  // namespace rf::bench
