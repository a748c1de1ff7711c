// Translation of SDL events into InputEvent, with the window-to-render-target mapping.
#pragma once

#include "platform/window/input_event.hpp"

#include <SDL.h>

#include <optional>

namespace rf {

// How window coordinates land on the render target: the target is drawn letterboxed in the
// drawable, and the drawable may have more pixels than the window has points.
struct PointerMap {
  float windowWidth = 1, windowHeight = 1;      // points, top-left origin (as SDL reports)
  float drawableWidth = 1, drawableHeight = 1;  // pixels
  float renderWidth = 1, renderHeight = 1;      // pixels of the picture the game draws

  Vec2 toRender(float windowX, float windowY) const;     // a position, y flipped to go up
  Vec2 deltaToRender(float dx, float dy) const;          // a movement, y flipped
};

// Nothing for events the game does not use (and for mouse events SDL makes up from touches).
std::optional<InputEvent> translateEvent(const SDL_Event& event, const PointerMap& map);

}  // namespace rf
