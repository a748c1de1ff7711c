// The UI service: layout, hit-testing, pointer events, clicks by path, colour fades.
#include "platform/ui/ui_service.hpp"

#include "platform/core/world.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/input_field.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/tree_walk.hpp"

#include <algorithm>

namespace rf {

// Lays out canvases, finds graphics under a point and turns touches into handler calls. Canvases
// handed to addCanvas are placed by layout; walkCanvases then visits their objects from the bottom
// up, and both raycasts and drawing build on that walk. processTouches keeps one Press per finger
// from begin to end, holding the objects picked when it went down, and deliver calls their
// handlers. click sends down, up and click without a Press. Fades advance in lateFrame, and typed
// text goes to the one focused field.
UiVisibility uiVisibility(const GameObject& go) {
  if (!go.activeInHierarchy()) return {false, "inactive"};
  bool underCanvas = false;
  // Starts at the object itself and goes up to the root: one disabled canvas anywhere on the way
  // hides it, even when a nearer canvas is enabled.
  for (const Transform* t = &go.transform(); t; t = t->parent())
    for (const Canvas* c : t->gameObject().getComponents<Canvas>()) {
      if (!c->enabled()) return {false, "its canvas is disabled"};
      underCanvas = true;
    }
  if (!underCanvas) return {false, "not under a canvas"};
  if (groupStateOf(go).alpha <= 0) return {false, "transparent (canvas group alpha 0)"};
  const auto graphics = go.getComponents<Graphic>();
  // An object without graphics passes; one with several is hidden only when all of them are
  // disabled.
  if (!graphics.empty() && std::none_of(graphics.begin(), graphics.end(), [](const Graphic* g) { return g->enabled(); }))
    return {false, "its graphic is disabled"};
  return {true, ""};
}

// Adding a canvas twice keeps one entry. The size of -1 by -1 matches no real canvas size, so the
// first layout refreshes the whole tree.
void UiService::addCanvas(Canvas& canvas) {
  for (auto& c : canvases_)
    if (c.canvas.get() == &canvas) return;
  canvases_.push_back({Ref<Canvas>(&canvas), {-1, -1}});
}

void UiService::layout() {
  laidOutFrame_ = world().time().frameCount;
  laidOutFor_ = screenSize(world());
  std::erase_if(canvases_, [](const Placed& c) { return !c.canvas; });
  // A copy (placing may add canvases), in a list kept between frames.
  std::vector<Placed> canvases = std::move(layoutCopy_);
  canvases.assign(canvases_.begin(), canvases_.end());
  for (std::size_t i = 0; i < canvases.size(); ++i) {
    const Canvas* c = canvases[i].canvas.get();
    if (!c || !c->isRootCanvas()) continue;
    c->place(laidOutFor_);
    // Rectangles follow their parents' changes as they happen; only a new canvas size (a new
    // screen, a new scaler setting) lays a whole tree out again.
    const Vec2 size = c->size(laidOutFor_);
    if (size == canvases[i].size) continue;
    // The new size goes into the live list, matched by pointer, because the copy is emptied at the
    // end and its positions need not match once canvases are added.
    for (Placed& p : canvases_)
      if (p.canvas.get() == c) p.size = size;
    if (const RectTransform* rt = c->getComponent<RectTransform>()) rt->refresh();
    for (Transform* ch : c->transform().children())
      if (const RectTransform* rt = ch->gameObject().getComponent<RectTransform>()) {
        rt->refresh();
        rt->refreshChildren();
      }
  }
  canvases.clear();
  layoutCopy_ = std::move(canvases);
}

void UiService::layOutOncePerFrame() {
  // The frame number starts at its largest value, so the first call lays out; later calls in the
  // same frame cost two comparisons unless the screen size changed.
  if (laidOutFrame_ != world().time().frameCount || laidOutFor_ != screenSize(world())) layout();
}

void UiService::sceneLoaded(const std::string&) {
  // Canvases that start inactive never wake; place them and their rectangles anyway, so what
  // the game reads of them before they show is right.
  walkWorld(world(), [](GameObject& go) {
    if (const Canvas* c = go.getComponent<Canvas>()) c->place();
    if (const RectTransform* rt = go.getComponent<RectTransform>()) rt->refresh();
  });
  // Called directly, not through the once-per-frame check, so canvases of the new scene are laid
  // out even if this frame already had a layout.
  layout();
}

template <class F>
void UiService::walkCanvases(F&& f) {
  layOutOncePerFrame();
  struct Entry {
    const Canvas* canvas;
    std::size_t rootIndex;
  };
  std::vector<Entry> list;
  const auto& roots = world().roots();
  for (const Placed& p : canvases_) {
    const Canvas* c = p.canvas.get();
    if (!c || !c->isRootCanvas() || !c->isActiveAndEnabled()) continue;
    const GameObject* root = &c->transform().root().gameObject();
    // A root that is not in the list gets roots.size() as its index and so sorts after the others
    // of equal sorting order.
    const std::size_t index =
        static_cast<std::size_t>(std::find(roots.begin(), roots.end(), root) - roots.begin());
    list.push_back({c, index});
  }
  // Sorting orders 0, 5, 0 become 0, 0, 5, the last being on top. Being stable, the sort leaves
  // canvases with equal order and the same root as they were added.
  std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
    if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder < b.canvas->sortingOrder;
    return a.rootIndex < b.rootIndex;
  });
  for (const Entry& e : list) {
    GameObject& top = e.canvas->gameObject();
    GroupState above;
    // Only root canvases start a walk, but canvas groups can sit above them; their state has to be
    // folded in before the descent.
    if (const Transform* p = top.transform().parent()) above = groupStateOf(p->gameObject());
    auto visit = [&](auto& self, GameObject& go, GroupState groups) -> void {
      if (!go.activeInHierarchy()) return;
      const Graphic* target = nullptr;
      for (const auto& comp : go.components()) {
        const Component* c = comp.get();
        if (c->destroyed()) continue;
        // Returning before f skips the nested canvas's object and everything below it. The top
        // canvas was already checked when the list was built.
        if (const auto* nested = dynamic_cast<const Canvas*>(c); nested && &go != &top && !nested->enabled()) return;
        if (const auto* g = dynamic_cast<const Graphic*>(c); g && !target && g->enabled()) target = g;
        // Folded in before f runs, so a group affects its own object too. The state is passed by
        // value, so siblings do not see it.
        if (const auto* group = dynamic_cast<const CanvasGroup*>(c)) foldGroup(*group, groups);
      }
      f(go, groups, target);
      // A copy, so a callback that changes the child list does not disturb this loop.
      const std::vector<Transform*> children = go.transform().children();
      for (Transform* ch : children) self(self, ch->gameObject(), groups);
    };
    visit(visit, top, above);
  }
}

std::vector<GameObject*> UiService::raycastAll(Vec2 screen) {
  std::vector<GameObject*> hits;
  walkCanvases([&](GameObject& go, const GroupState& groups, const Graphic* graphic) {
    if (!graphic || !graphic->raycastTarget || !groups.takesTouches()) return;
    const RectTransform* rt = go.getComponent<RectTransform>();
    if (!rt || !rt->containsScreenPoint(screen)) return;
    hits.push_back(&go);
  });
  // Walked bottom-up; the last is on top.
  std::reverse(hits.begin(), hits.end());
  return hits;
}

GameObject* UiService::raycast(Vec2 screen) {
  const std::vector<GameObject*> hits = raycastAll(screen);
  return hits.empty() ? nullptr : hits.front();
}

void UiService::forEachVisibleGraphic(const std::function<void(Graphic&, float)>& fn) {
  walkCanvases([&](GameObject& go, const GroupState& groups, const Graphic* graphic) {
    if (!graphic || groups.alpha <= 0) return;
    for (Graphic* g : go.getComponents<Graphic>())
      if (g->enabled()) fn(*g, groups.alpha);
  });
}

template <class H, class F>
bool UiService::deliver(GameObject* go, F&& f) {
  if (!go) return false;
  std::vector<std::pair<Component*, H*>> handlers;
  // Handlers are gathered before any is called, since a call may add or destroy components. The
  // object's Ref is tested before each component pointer is read, because the pointers are good
  // only while the object lives.
  for (auto& c : go->components())
    if (!c->destroyed() && c->isActiveAndEnabled())
      if (auto* h = dynamic_cast<H*>(c.get())) handlers.emplace_back(c.get(), h);
  Ref<GameObject> alive(go);
  for (auto& [c, h] : handlers) {
    if (!alive || c->destroyed()) continue;
    // An exception is reported and the remaining handlers still run.
    try {
      f(*h);
    } catch (...) {
      world().reportException("pointer event of " + c->type().name + " on '" + c->name() + "'",
                              std::current_exception());
    }
  }
  // Tells whether handlers were found, not whether they ran without an exception.
  return !handlers.empty();
}

void UiService::processTouches(const std::vector<Touch>& touches) {
  layOutOncePerFrame();
  // A press whose finger is gone without ending (the back end lost it) is cancelled.
  std::vector<Touch> lost;
  // Lost fingers are collected first because end erases from presses_, which would break this
  // loop.
  for (const Press& p : presses_) {
    const bool present = std::any_of(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == p.id; });
    if (!present) lost.push_back(Touch{p.id, p.last, {0, 0}, TouchPhase::Canceled});
  }
  for (const Touch& t : lost) end(t, true);
  for (const Touch& t : touches) {
    switch (t.phase) {
      case TouchPhase::Began: begin(t); break;
      case TouchPhase::Moved: move(t); break;
      case TouchPhase::Stationary: break;
      case TouchPhase::Ended: end(t, false); break;
      case TouchPhase::Canceled: end(t, true); break;
    }
  }
}

void UiService::begin(const Touch& t) {
  // A finger that begins again while its old press is still held has that press cancelled, which
  // keeps one Press per id.
  if (std::any_of(presses_.begin(), presses_.end(), [&](const Press& p) { return p.id == t.fingerId; }))
    end(t, true);
  GameObject* top = raycast(t.position);
  // The focus is dropped before the down event goes out, so a handler that sets the focus has the
  // last word. A touch on nothing gives a null object and drops it too.
  if (InputField* f = focused_.get(); f && handlerObject<InputField>(top) != &f->gameObject()) setFocusedField(nullptr);
  Press p;
  p.id = t.fingerId;
  p.down = handlerObject<PointerDownHandler>(top);
  p.click = handlerObject<PointerClickHandler>(top);
  p.drag = handlerObject<DragHandler>(top);
  p.pressPosition = p.last = t.position;
  presses_.push_back(p);
  const PointerEvent e{t.fingerId, t.position, {0, 0}, t.position};
  deliver<PointerDownHandler>(p.down.get(), [&](PointerDownHandler& h) { h.onPointerDown(e); });
}

void UiService::move(const Touch& t) {
  auto it = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.id == t.fingerId; });
  if (it == presses_.end()) return;
  // The delta counts from the last move, the press position from the start: pressed at x 100, then
  // moved to 110 and 115, the deltas are 10 and 5 while the press position stays 100.
  const PointerEvent e{t.fingerId, t.position, t.position - it->last, it->pressPosition};
  it->last = t.position;
  GameObject* drag = it->drag.get();
  if (!drag) return;
  // There is no distance threshold: the first move sends onBeginDrag and then onDrag with the same
  // event.
  if (!it->dragging) {
    it->dragging = true;
    deliver<DragHandler>(drag, [&](DragHandler& h) { h.onBeginDrag(e); });
  }
  deliver<DragHandler>(drag, [&](DragHandler& h) { h.onDrag(e); });
}

void UiService::end(const Touch& t, bool cancelled) {
  auto it = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.id == t.fingerId; });
  if (it == presses_.end()) return;
  // Copied and erased before any handler runs, so a handler that changes presses_ cannot
  // invalidate what is used below.
  const Press p = *it;
  presses_.erase(it);
  const PointerEvent e{t.fingerId, t.position, t.position - p.last, p.pressPosition};
  deliver<PointerUpHandler>(p.down.get(), [&](PointerUpHandler& h) { h.onPointerUp(e); });
  // A click needs the release to resolve to the same handler object as the press; the graphic
  // under the finger may be another child of it. The raycast comes after onPointerUp and sees what
  // that changed.
  if (!cancelled && p.click) {
    GameObject* over = handlerObject<PointerClickHandler>(raycast(t.position));
    if (over == p.click.get()) deliver<PointerClickHandler>(over, [&](PointerClickHandler& h) { h.onPointerClick(e); });
  }
  if (p.dragging) deliver<DragHandler>(p.drag.get(), [&](DragHandler& h) { h.onEndDrag(e); });
}

GameObject* UiService::click(GameObject& go, std::string& why) {
  if (!go.activeInHierarchy()) {
    why = "it is inactive";
    return nullptr;
  }
  GameObject* clickObj = handlerObject<PointerClickHandler>(&go);
  GameObject* downObj = handlerObject<PointerDownHandler>(&go);
  // The click handler's object is the one checked and returned; an object that only handles down
  // is the fallback.
  GameObject* target = clickObj ? clickObj : downObj;
  if (!target) {
    why = "nothing on it or above it takes clicks";
    return nullptr;
  }
  if (const UiVisibility v = uiVisibility(*target); !v.visible) {
    why = std::string("it is hidden (") + v.reason + ")";
    return nullptr;
  }
  if (!groupStateOf(*target).blocksRaycasts) {
    why = "it lets touches through (canvas group)";
    return nullptr;
  }
  // An object without a Selectable passes; with several, one interactable is enough.
  const auto selectables = target->getComponents<Selectable>();
  if (!selectables.empty() &&
      std::none_of(selectables.begin(), selectables.end(), [](const Selectable* s) { return s->isInteractable(); })) {
    why = "it is not interactable";
    return nullptr;
  }
  Vec2 at{0, 0};
  if (const RectTransform* rt = target->getComponent<RectTransform>()) at = rt->screenRect().center();
  const PointerEvent e{kClickPointer, at, {0, 0}, at};
  // The down and click objects can differ, for instance a child and its parent. deliver ignores a
  // null one.
  deliver<PointerDownHandler>(downObj, [&](PointerDownHandler& h) { h.onPointerDown(e); });
  deliver<PointerUpHandler>(downObj, [&](PointerUpHandler& h) { h.onPointerUp(e); });
  deliver<PointerClickHandler>(clickObj, [&](PointerClickHandler& h) { h.onPointerClick(e); });
  return target;
}

void UiService::crossFade(Graphic& g, const Color& target, float duration, bool ignoreTimeScale) {
  // A graphic has at most one fade. The new one starts from the present colour, so replacing a
  // running fade causes no jump.
  std::erase_if(fades_, [&](const Fade& f) { return f.graphic.get() == &g; });
  // Also keeps a zero duration out of the division in lateFrame.
  if (duration <= 0) {
    g.color = target;
    return;
  }
  fades_.push_back({Ref<Graphic>(&g), g.color, target, duration, 0, ignoreTimeScale});
}

void UiService::lateFrame() {
  const Time& time = world().time();
  for (Fade& f : fades_) {
    Graphic* g = f.graphic.get();
    if (!g) continue;
    f.elapsed += f.realTime ? time.unscaledDeltaTime : time.deltaTime;
    // Fading alpha from 1 to 0 over 0.5 s, after 0.125 s the fraction is 0.25 and alpha 0.75.
    g->color = math::lerp(f.from, f.to, f.elapsed / f.duration);
  }
  // Finished fades go only after their last colour has been written.
  std::erase_if(fades_, [](const Fade& f) { return !f.graphic || f.elapsed >= f.duration; });
}

}  // namespace rf

namespace rf {

void UiService::setFocusedField(InputField* field) {
  InputField* before = focused_.get();
  if (before == field) return;
  // Set before unfocus runs, so focusedField already gives the new field during that call.
  focused_ = field;
  if (before) before->unfocus();  // redraws it without the caret
}

bool UiService::typeText(std::string_view utf8) {
  InputField* f = focused_.get();
  // A disabled or inactive field keeps the focus but takes no text, and the caller gets false.
  return f && f->isActiveAndEnabled() && f->typeText(utf8);
}

bool UiService::pressKey(std::string_view key) {
  InputField* f = focused_.get();
  return f && f->isActiveAndEnabled() && f->pressKey(key);
}

}  // namespace rf
