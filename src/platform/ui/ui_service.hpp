// The UI of one world: keeps every canvas laid out on the screen, finds what lies under a
// screen point, and turns this frame's touches into pointer events (down, up, click, drag) for
// the objects under them. The input service hands it the touches in the frame's input stage.
//
// What is on top: canvases by sorting order (higher on top), then by the order of their root
// objects (later on top); inside a canvas, later in the hierarchy (depth first) is on top. Only
// enabled graphics marked as raycast targets, active, under enabled canvases and under canvas
// groups that block raycasts and are not fully transparent, take touches; the top-most one
// takes the touch even when its widget is not interactable (a dead button still covers what is
// behind it).
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/service.hpp"
#include "platform/input/touch.hpp"
#include "platform/math/math.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/input_field.hpp"
#include "platform/ui/pointer_events.hpp"
#include "platform/ui/screen_size.hpp"

#include <functional>
#include <string_view>
#include <string>
#include <vector>

namespace rf {

class Canvas;
class Graphic;

// Whether a player can see an object, and why not.
struct UiVisibility {
  bool visible = false;
  const char* reason = "";  // when not visible: "inactive", "not under a canvas", ...
};
UiVisibility uiVisibility(const GameObject& go);

class UiService : public Service {
public:
  explicit UiService(World& world) : Service(world) {}

  void addCanvas(Canvas& canvas);
  // Places every canvas over the screen, laying a canvas's tree out again when its size changed
  // (once a frame, and after a scene load).
  void layout();

  // The top-most object whose graphic takes touches at a screen point, or null.
  GameObject* raycast(Vec2 screen);
  // Every such object, top-most first.
  std::vector<GameObject*> raycastAll(Vec2 screen);
  // The visible graphics from the bottom up, with the alpha of their canvas groups, for drawing.
  void forEachVisibleGraphic(const std::function<void(Graphic&, float groupAlpha)>& fn);

  // This frame's touches (input stage).
  void processTouches(const std::vector<Touch>& touches);
  // A click as a player's on `go` (or the nearest object above it that takes clicks): down, up
  // and click at its centre. Returns the object that took the click, or null with `why` when the
  // player could not click it.
  GameObject* click(GameObject& go, std::string& why);

  // The text field that takes what the player types (at most one), or null. A touch that lands
  // anywhere else lets it go.
  InputField* focusedField() const { return focused_.get(); }
  void setFocusedField(InputField* field);
  // Typed text and editing keys for the focused field; false when no field took them.
  bool typeText(std::string_view utf8);
  bool pressKey(std::string_view key);

  void crossFade(Graphic& g, const Color& target, float duration, bool ignoreTimeScale);

  void input() override { layOutOncePerFrame(); }
  void lateFrame() override;
  void sceneLoaded(const std::string&) override;

private:
  struct Press {
    int id = 0;
    Ref<GameObject> down, click, drag;
    bool dragging = false;
    Vec2 pressPosition{0, 0};
    Vec2 last{0, 0};
  };
  struct Fade {
    Ref<Graphic> graphic;
    Color from, to;
    float duration = 0, elapsed = 0;
    bool realTime = false;
  };
  void layOutOncePerFrame();
  // Visits every object of the enabled canvases from the bottom up, with its groups' state and
  // its first enabled graphic (or null).
  template <class F>
  void walkCanvases(F&& f);
  void begin(const Touch& t);
  void move(const Touch& t);
  void end(const Touch& t, bool cancelled);
  template <class H, class F>
  bool deliver(GameObject* go, F&& f);

  struct Placed {
    Ref<Canvas> canvas;
    Vec2 size;  // the canvas size its tree was last laid out for
  };
  std::vector<Placed> canvases_;
  std::vector<Placed> layoutCopy_;  // layout's copy of canvases_, kept for its memory
  std::vector<Press> presses_;
  std::vector<Fade> fades_;
  Ref<InputField> focused_;
  ScreenSize laidOutFor_{0, 0};
  std::uint64_t laidOutFrame_ = ~0ull;
};

// The first object from `go` up through its parents with an active, enabled component of type
// H (a handler interface or a widget class), or null.
template <class H>
GameObject* handlerObject(GameObject* go);

template <class H>
GameObject* handlerObject(GameObject* go) {
  for (; go; go = go->transform().parent() ? &go->transform().parent()->gameObject() : nullptr)
    for (auto& c : go->components())
      if (!c->destroyed() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return go;
  return nullptr;
}

}  // namespace rf
