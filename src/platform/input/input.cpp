// The input service: applying what was fed, frame by frame.
#include "platform/input/input.hpp"

#include "platform/core/world.hpp"
#include "platform/input/virtual_joystick.hpp"
#include "platform/ui/screen_size.hpp"
#include "platform/ui/ui_service.hpp"

#include <algorithm>
#include <cmath>

namespace rf {

namespace {

// Queues raw touch, mouse, key, wheel and stick events as they are fed, then turns them once per
// frame into touch phases, button edges, a primary pointer and a joystick push. Two views of the
// state exist: what was fed so far (fingersFed_, heldFed_) changes at once, while touches_ and
// buttons_ change when an event is applied. The frame stage ages the old touches, applies the
// queue, moves the look finger, passes touches to the UI, then updates the pointer and joysticks.
// An event that would hide an earlier edge in the same frame is carried over to the next one.
bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

bool over(const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }

}  // namespace

// Bindings start as the defaults, and a file is read only when the "bindings" setting is
// non-empty. A failed load or a skipped entry is logged and construction goes on.
Input::Input(World& world) : Service(world), bindings_(KeyBindings::defaults()) {
  const std::string path = world.setting("bindings");
  std::string error;
  std::vector<std::string> skipped;
  if (!path.empty() && !bindings_.load(path, error, skipped)) world.log().error("key bindings: " + error + "; using the defaults");
  for (const std::string& s : skipped)
    world.log().warning("key bindings: " + path + ": " + s + "; that entry is skipped, its key keeps its default");
}

std::uint64_t Input::frameNow() const { return world().time().frameCount; }

const Input::Button* Input::button(std::string_view name) const {
  auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : &it->second;
}

bool Input::getButtonDown(std::string_view name) const {
  const Button* b = button(name);
  // Frame 0 is excluded because downFrame starts at 0: a button never pressed would otherwise
  // count as just pressed before the first frame.
  return b && frameNow() && b->downFrame == frameNow();
}

bool Input::getButton(std::string_view name) const {
  const Button* b = button(name);
  return b && !b->holders.empty();
}

bool Input::getButtonUp(std::string_view name) const {
  const Button* b = button(name);
  return b && frameNow() && b->upFrame == frameNow();
}

// Reads the fed view, so it can already be true while getButton is still false, until the next
// input stage applies the press.
bool Input::heldBy(std::string_view name, std::string_view holder) const {
  auto it = heldFed_.find(name);
  return it != heldFed_.end() && it->second.count(holder) > 0;
}

void Input::feed(Fed f) {
  if (!finite(f.v)) return;  // a broken back end's event is dropped, not applied
  const bool button = f.kind == Fed::Press || f.kind == Fed::Release;
  // Presses made by the UI or a joystick during the stage count for this frame. One that
  // applyButton refuses falls through to the queue.
  if (button && inInputStage_ && applyButton(f)) return;
  fed_.push_back(std::move(f));
}

// Holders form a set, so a second press by the same holder adds nothing and one release undoes
// both.
void Input::pressButton(std::string_view name, std::string_view holder) {
  heldFed_[std::string(name)].insert(std::string(holder));
  feed({Fed::Press, 0, {0, 0}, std::string(name), std::string(holder)});
}

void Input::releaseButton(std::string_view name, std::string_view holder) {
  auto it = heldFed_.find(name);
  if (it != heldFed_.end()) it->second.erase(std::string(holder));
  feed({Fed::Release, 0, {0, 0}, std::string(name), std::string(holder)});
}

void Input::feedTouch(Fed::Kind kind, int finger, Vec2 position) {
  if (!finite(position)) return;
  if (kind == Fed::Began) fingersFed_.insert(finger);
  if (kind == Fed::Ended || kind == Fed::Cancelled) fingersFed_.erase(finger);
  feed({kind, finger, position, {}, {}});
}

void Input::touchBegan(int fingerId, Vec2 position) {
  // Ids from kMouseFinger up are refused here, so a real finger cannot be taken for the mouse.
  if (fingerId < 0 || fingerId >= kMouseFinger) return;
  feedTouch(Fed::Began, fingerId, position);
}

void Input::touchMoved(int fingerId, Vec2 position) {
  if (fingerId < 0 || fingerId >= kMouseFinger) return;
  feedTouch(Fed::Moved, fingerId, position);
}

void Input::touchEnded(int fingerId, Vec2 position) {
  if (fingerId < 0 || fingerId >= kMouseFinger) return;
  feedTouch(Fed::Ended, fingerId, position);
}

void Input::touchCancelled(int fingerId) {
  if (fingerId < 0 || fingerId >= kMouseFinger) return;
  feedTouch(Fed::Cancelled, fingerId, {0, 0});
}

void Input::mouseButton(bool down, Vec2 position) {
  // Repeated downs or ups add no touch event: an up after focusLost, which emptied fingersFed_,
  // only feeds the hover position.
  const bool isDown = fingerDown(kMouseFinger);
  if (down && !isDown) feedTouch(Fed::Began, kMouseFinger, position);
  if (!down && isDown) feedTouch(Fed::Ended, kMouseFinger, position);
  feed({Fed::Hover, 0, position, {}, {}});
}

void Input::mouseMoved(Vec2 position) {
  if (fingerDown(kMouseFinger)) feedTouch(Fed::Moved, kMouseFinger, position);
  feed({Fed::Hover, 0, position, {}, {}});
}

void Input::keyDown(std::string_view key) {
  const std::vector<KeyAction>* actions = bindings_.find(key);
  if (!actions) return;
  const std::string holder = "key:" + keyName(key);
  Vec2 stick{0, 0};
  for (const KeyAction& a : *actions) {
    if (!a.button.empty())
      pressButton(a.button, holder);
    else
      stick += a.stick;
  }
  // For KeyStick the finger field is a flag: 1 holds the push, 0 drops it. Pushes of one key that
  // cancel out feed nothing.
  if (stick != Vec2{0, 0}) feed({Fed::KeyStick, 1, stick, keyName(key), {}});
}

void Input::keyUp(std::string_view key) {
  const std::vector<KeyAction>* actions = bindings_.find(key);
  if (!actions) return;
  const std::string holder = "key:" + keyName(key);
  for (const KeyAction& a : *actions)
    if (!a.button.empty()) releaseButton(a.button, holder);
  feed({Fed::KeyStick, 0, {0, 0}, keyName(key), {}});
}

void Input::mouseWheel(float notches) { feed({Fed::Wheel, 0, {0, notches}, {}, {}}); }

void Input::lookDrag(Vec2 delta) { feed({Fed::Look, 0, delta, {}, {}}); }

void Input::setStick(Vec2 axes) { feed({Fed::ConsoleStick, 0, axes, {}, {}}); }

void Input::focusLost() {
  // The fed view is emptied at once; the applied touches and buttons follow when LetGoAll is
  // reached in the queue.
  fingersFed_.clear();
  heldFed_.clear();
  feed({Fed::LetGoAll, 0, {0, 0}, {}, {}});
}

void Input::addJoystick(VirtualJoystick& j) {
  for (auto& r : joysticks_)
    if (r.get() == &j) return;
  joysticks_.emplace_back(&j);
}

// Returns false when the event must wait. A tap fed as Began and Ended in one frame shows Began
// now and Ended in the next, so readers see both phases.
bool Input::applyTouch(const Fed& f) {
  auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == f.finger; });
  if (f.kind == Fed::Began) {
    if (it == touches_.end()) {
      touches_.push_back(Touch{f.finger, f.v, {0, 0}, TouchPhase::Began});
      return true;
    }
    return !over(*it);  // lifted this frame: it lands again in the next
  }
  if (it == touches_.end() || over(*it)) return true;  // nothing down to move or lift
  if (it->phase == TouchPhase::Began) return false;    // seen down for a whole frame first
  if (f.kind == Fed::Moved) {
    if (f.v == it->position) return true;
    // Movement adds up over the frame: from (10,10), a move to (14,10) and a lift at (15,10) give
    // a delta of (5,0).
    it->deltaPosition += f.v - it->position;
    it->position = f.v;
    it->phase = TouchPhase::Moved;
    return true;
  }
  if (f.kind == Fed::Ended) {
    it->deltaPosition += f.v - it->position;
    it->position = f.v;
    it->phase = TouchPhase::Ended;
  } else {
    // A cancel carries no real position, so the touch keeps its last one.
    it->phase = TouchPhase::Canceled;
  }
  return true;
}

bool Input::applyButton(const Fed& f) {
  const std::uint64_t frame = frameNow();
  Button& b = buttons_[f.name];
  if (f.kind == Fed::Press) {
    // Only the first holder's press and the last holder's release are edges; others join or leave
    // without touching the frame stamps.
    if (b.holders.empty() && b.upFrame == frame) return false;  // down again in the next frame
    if (b.holders.empty()) b.downFrame = frame;
    b.holders.insert(f.holder);
    return true;
  }
  // A release from someone not holding the button is consumed, not retried.
  if (!b.holders.count(f.holder)) return true;
  if (b.holders.size() == 1 && b.downFrame == frame) return false;  // up in the next frame
  b.holders.erase(f.holder);
  if (b.holders.empty()) b.upFrame = frame;
  return true;
}

void Input::letGoAll() {
  for (Touch& t : touches_)
    if (!over(t)) t.phase = TouchPhase::Canceled;
  lookFingerDown_ = false;
  lookPending_ = {0, 0};
  for (auto& [name, b] : buttons_)
    if (!b.holders.empty()) {
      b.holders.clear();
      b.upFrame = frameNow();
    }
  stickKeys_.clear();
  keyStick_ = {0, 0};
  consoleStick_.reset();
}

// Turns look drags into a synthetic finger. A single drag of (12,0) takes three frames: Began with
// the drag kept pending, Moved by (12,0), then Ended because nothing more was pending.
void Input::updateLookFinger() {
  auto it = std::find_if(touches_.begin(), touches_.end(), [](const Touch& t) { return t.fingerId == kLookFinger; });
  if (lookFingerDown_) {
    if (it == touches_.end() || over(*it)) {
      lookFingerDown_ = false;
      return;
    }
    if (lookPending_ != Vec2{0, 0}) {
      it->deltaPosition = lookPending_;
      it->position += lookPending_;
      it->phase = TouchPhase::Moved;
      lookDelta_ = lookPending_;
      lookPending_ = {0, 0};
    } else {
      it->phase = TouchPhase::Ended;
      lookFingerDown_ = false;
    }
  } else if (lookPending_ != Vec2{0, 0} && it == touches_.end()) {
    // Lands on the look side of the screen; the drag moves it from the next frame on.
    const ScreenSize s = screenSize(world());
    // On a 1000 by 600 screen this is (750,300).
    touches_.push_back(Touch{kLookFinger, {s.width * 0.75f, s.height * 0.5f}, {0, 0}, TouchPhase::Began});
    lookFingerDown_ = true;
  }
}

void Input::updatePrimary() {
  const std::uint64_t frame = frameNow();
  if (primary_) {
    auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == *primary_; });
    // Copied before the lift check, so pointerPosition keeps the place where the finger came up.
    if (it != touches_.end()) pointerPosition_ = it->position;
    if (it == touches_.end() || over(*it)) {
      pointerUpFrame_ = frame;
      primary_.reset();
    }
    // No successor is chosen in the frame the primary lifts, and fingers already down never take
    // over: only a touch in its Began phase can.
    return;
  }
  for (const Touch& t : touches_)
    if (t.fingerId != kLookFinger && t.phase == TouchPhase::Began) {
      primary_ = t.fingerId;
      pointerDownFrame_ = frame;
      pointerPosition_ = t.position;
      return;
    }
}

void Input::driveJoysticks() {
  // A console push replaces the key push instead of adding to it.
  stickApplied_ = consoleStick_ ? *consoleStick_ : keyStick_;
  std::optional<Vec2> push;
  if (stickApplied_ != Vec2{0, 0}) push = stickApplied_;
  std::erase_if(joysticks_, [](const Ref<VirtualJoystick>& j) { return !j; });
  // A copy (a stick may add or drop others), in a list kept between frames.
  std::vector<Ref<VirtualJoystick>> sticks = std::move(sticksCopy_);
  sticks.assign(joysticks_.begin(), joysticks_.end());
  for (const Ref<VirtualJoystick>& ref : sticks) {
    VirtualJoystick* j = ref.get();
    // Checked again for each one, since an earlier driveStick may have destroyed or disabled it.
    if (!j || !j->isActiveAndEnabled()) continue;
    try {
      j->driveStick(push);
    } catch (...) {
      world().reportException("joystick '" + j->name() + "'", std::current_exception());
    }
  }
  sticks.clear();
  sticksCopy_ = std::move(sticks);
}

void Input::input() {
  inInputStage_ = true;
  lookDelta_ = {0, 0};
  scrollDelta_ = 0;
  // Lifted touches stay readable for the whole frame in which they ended and go here.
  std::erase_if(touches_, over);
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {0, 0};
  }

  std::vector<Fed> queue;
  queue.swap(fed_);
  std::vector<Fed> later;
  std::set<int> waitingFingers;
  std::set<std::string, std::less<>> waitingButtons;
  // Once one event of a finger or button waits, its later ones wait too, which keeps their order.
  // Press, Release, Press by one holder in a single frame spreads over three: down, up, down
  // again.
  for (Fed& f : queue) {
    switch (f.kind) {
      case Fed::Began:
      case Fed::Moved:
      case Fed::Ended:
      case Fed::Cancelled:
        if (waitingFingers.count(f.finger) || !applyTouch(f)) {
          waitingFingers.insert(f.finger);
          later.push_back(std::move(f));
        }
        break;
      case Fed::Press:
      case Fed::Release:
        if (waitingButtons.count(f.name) || !applyButton(f)) {
          waitingButtons.insert(f.name);
          later.push_back(std::move(f));
        }
        break;
      case Fed::Hover:
        // While a primary finger is down, the pointer follows that finger and hovering is ignored.
        if (!primary_) pointerPosition_ = f.v;
        break;
      case Fed::Look: lookPending_ += f.v; break;
      case Fed::Wheel: scrollDelta_ += f.v.y; break;
      case Fed::KeyStick:
        if (f.finger)
          stickKeys_[f.name] = f.v;
        else
          stickKeys_.erase(f.name);
        break;
      case Fed::ConsoleStick:
        if (f.v == Vec2{0, 0})
          consoleStick_.reset();
        else
          consoleStick_ = f.v;
        break;
      case Fed::LetGoAll: letGoAll(); break;
    }
  }
  keyStick_ = {0, 0};
  for (const auto& [key, dir] : stickKeys_) keyStick_ += dir;
  // Keys pushing (1,0) and (0,1) sum to (1,1), which is cut to about (0.71,0.71), so diagonals are
  // no stronger than straight pushes.
  keyStick_ = math::clampMagnitude(keyStick_, 1.0f);

  updateLookFinger();
  std::vector<Touch> forUi;
  for (const Touch& t : touches_)
    if (t.fingerId != kLookFinger) forUi.push_back(t);
  // Runs while inInputStage_ is still set, so on-screen buttons pressed here count for this frame.
  // The look finger is left out so that a drag cannot press widgets.
  world().service<UiService>().processTouches(forUi);
  updatePrimary();
  driveJoysticks();

  // What had to wait goes first next frame, ahead of anything fed meanwhile.
  fed_.insert(fed_.begin(), std::make_move_iterator(later.begin()), std::make_move_iterator(later.end()));
  inInputStage_ = false;
}

}  // namespace rf
