// SDL events to InputEvent.
#include "platform/window/sdl_input.hpp"

#include "platform/render/camera_math.hpp"

namespace rf {

namespace {

// Maps SDL events to at most one InputEvent each, with pointer positions and movements converted
// from window points to render pixels through PointerMap. Both conversions rest on target(), the
// rectangle of the drawable, in pixels, that the rendered picture occupies. translateEvent() keeps
// no state, so the result depends only on the event and the map, and the map must hold the
// window's current sizes.
render::Rect target(const PointerMap& m) {
  return render::fitRect(m.renderWidth, m.renderHeight, m.drawableWidth, m.drawableHeight);
}

}  // namespace

Vec2 PointerMap::toRender(float windowX, float windowY) const {
  // With an 800x600 window, a 1600x1200 drawable, an 800x450 picture and t = {0, 150, 1600, 900},
  // windowY 300 gives pyUp 600 and a result of (600 - 150) * 450 / 900 = 225, the middle. Points
  // on the bars land outside the picture's range, as nothing is clamped.
  render::Rect t = target(*this);
  float px = windowX * drawableWidth / windowWidth;
  float pyUp = drawableHeight - windowY * drawableHeight / windowHeight;
  return {(px - t.x) * renderWidth / t.width, (pyUp - t.y) * renderHeight / t.height};
}

Vec2 PointerMap::deltaToRender(float dx, float dy) const {
  // Only scale and sign apply here: the offset of the target cancels out between two positions.
  render::Rect t = target(*this);
  return {dx * drawableWidth / windowWidth * renderWidth / t.width,
          -dy * drawableHeight / windowHeight * renderHeight / t.height};
}

std::optional<InputEvent> translateEvent(const SDL_Event& e, const PointerMap& map) {
  using T = InputEvent::Type;
  InputEvent out;
  switch (e.type) {
    case SDL_QUIT:
      out.type = T::Quit;
      return out;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        out.type = T::WindowResized;
        out.size = {float(e.window.data1), float(e.window.data2)};
        return out;
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        out.type = T::FocusLost;
        return out;
      }
      return std::nullopt;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      out.type = e.type == SDL_KEYDOWN ? T::KeyDown : T::KeyUp;
      out.key = SDL_GetScancodeName(e.key.keysym.scancode);
      // SDL gives an empty name for a scancode it cannot name, and such keys are dropped.
      if (out.key.empty()) return std::nullopt;
      out.repeat = e.key.repeat != 0;
      return out;
    case SDL_TEXTINPUT:
      out.type = T::Text;
      out.text = e.text.text;
      return out;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
      out.type = T::MouseMove;
      out.position = map.toRender(float(e.motion.x), float(e.motion.y));
      out.delta = map.deltaToRender(float(e.motion.xrel), float(e.motion.yrel));
      return out;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) return std::nullopt;
      out.type = e.type == SDL_MOUSEBUTTONDOWN ? T::MouseDown : T::MouseUp;
      out.button = e.button.button;
      out.position = map.toRender(float(e.button.x), float(e.button.y));
      return out;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return std::nullopt;
      out.type = T::MouseWheel;
      // Wheel movement counts scroll steps, not points, so it skips the map.
      out.delta = {e.wheel.preciseX, e.wheel.preciseY};
      return out;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      out.type = e.type == SDL_FINGERDOWN ? T::FingerDown
                 : e.type == SDL_FINGERUP ? T::FingerUp
                                          : T::FingerMove;
      out.finger = static_cast<std::int64_t>(e.tfinger.fingerId);
      // Touch positions come as fractions of the window.
      out.position = map.toRender(e.tfinger.x * map.windowWidth, e.tfinger.y * map.windowHeight);
      // The fractions become window points first, because deltaToRender() expects points.
      out.delta = map.deltaToRender(e.tfinger.dx * map.windowWidth, e.tfinger.dy * map.windowHeight);
      return out;
    default:
      return std::nullopt;
  }
}

}  // namespace rf
