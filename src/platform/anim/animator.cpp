/*
 * Runs a controller's state machine once a frame and turns the current state into offsets from
 * rest, which it writes to the child parts. A load fills values_ and parts_ in the order of the
 * controller's own lists, so controller indices work on both. Setters only change values_;
 * advance() then moves time on, takes at most one transition through holds() and enter(), and lets
 * pose() blend and write.
 */
#include "platform/anim/animator.hpp"

#include "platform/anim/anim_controller.hpp"
#include "platform/anim/anim_library.hpp"
#include "platform/core/world.hpp"
#include "platform/render/render_system.hpp"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace rf {

namespace {
// Indexed by parameter kind, in the numbering parameterKind() returns. A new kind needs its name
// here, or the warning in param() reads past the end.
constexpr const char* kKindNames[] = {"bool", "float", "trigger"};
}

Animator::Animator() = default;
Animator::~Animator() = default;

// A failed load is not tried again here, so setters called every frame do not repeat the read and
// its warnings. Only a direct reload() tries again.
bool Animator::ensureLoaded() {
  if (!attempted_) reload();
  return static_cast<bool>(ctrl_);
}

bool Animator::reload() {
  attempted_ = true;
  // Put the parts back where the model has them before another controller takes over.
  for (Part& p : parts_)
    if (p.object) p.object->transform().setLocalPositionAndRotation(p.restPosition, p.restRotation);
  // Everything is emptied before the new load, so a refused controller leaves no state, values or
  // parts from the old one.
  ctrl_.reset();
  parts_.clear();
  values_.clear();
  state_ = -1;
  stateTime_ = blendLeft_ = blendTotal_ = 0.0f;
  if (controller.empty()) {
    world().log().warning("animator on '" + gameObject().path() + "' has no controller");
    return false;
  }
  ctrl_ = world().service<AnimLibrary>().controller(controller);
  if (!ctrl_) return false;
  for (const AnimParam& p : ctrl_->parameters) values_.push_back(p.defaultValue);
  for (const std::string& path : ctrl_->parts) {
    Part part;
    // "." stands for the animator's own object rather than a child.
    Transform* t = path == "." ? &transform() : transform().find(path);
    if (t) {
      part.object = &t->gameObject();
      part.restPosition = t->localPosition();
      part.restRotation = t->localRotation();
    } else {
      world().log().warning("animator on '" + gameObject().path() + "': controller '" + controller +
                            "' moves a part '" + path + "' the object does not have");
    }
    // Added even when the object was not found: pose() matches a track's part number against the
    // position in this list, so a gap would shift every later part.
    parts_.push_back(part);
  }
  // A blend of zero gives full weight at once. Nothing is written to the parts until the next
  // advance() that writes poses.
  enter(ctrl_->defaultState, 0.0f);
  return true;
}

int Animator::parameterKind(std::string_view name) const {
  if (!ctrl_) return -1;
  const int i = ctrl_->parameter(name);
  return i < 0 ? -1 : static_cast<int>(ctrl_->parameters[static_cast<std::size_t>(i)].kind);
}

int Animator::param(std::string_view name, int kind) const {
  if (!ctrl_) return -1;  // a refused controller was logged once already
  const int i = ctrl_->parameter(name);
  const int actual = i < 0 ? -1 : static_cast<int>(ctrl_->parameters[static_cast<std::size_t>(i)].kind);
  // A parameter of another kind counts as missing for the caller, though the warning names the
  // kind it has.
  if (actual == kind) return i;
  if (warned_.emplace(name).second) {
    const std::string why = actual < 0 ? "has no parameter" : std::string("has it as a ") + kKindNames[actual] + ", not a " + kKindNames[kind] + ":";
    world().log().warning("animator on '" + gameObject().path() + "': controller '" + controller + "' " + why +
                          " '" + std::string(name) + "'; ignored");
  }
  return -1;
}

void Animator::setBool(std::string_view name, bool v) {
  // Game code may set a value before Awake; without loading first, values_ would be empty and the
  // value lost.
  if (!ensureLoaded()) return;
  if (int i = param(name, 0); i >= 0) values_[static_cast<std::size_t>(i)] = v ? 1.0f : 0.0f;
}

bool Animator::getBool(std::string_view name) const {
  const int i = param(name, 0);
  return i >= 0 && values_[static_cast<std::size_t>(i)] != 0.0f;
}

void Animator::setFloat(std::string_view name, float v) {
  if (!ensureLoaded()) return;
  // NaN would fail both comparisons in holds(), and as a speed parameter it would turn stateTime_
  // into NaN for the rest of the state.
  if (!std::isfinite(v)) v = 0.0f;
  if (int i = param(name, 1); i >= 0) values_[static_cast<std::size_t>(i)] = v;
}

float Animator::getFloat(std::string_view name) const {
  const int i = param(name, 1);
  return i >= 0 ? values_[static_cast<std::size_t>(i)] : 0.0f;
}

void Animator::setTrigger(std::string_view name) {
  if (!ensureLoaded()) return;
  if (int i = param(name, 2); i >= 0) values_[static_cast<std::size_t>(i)] = 1.0f;
}

void Animator::resetTrigger(std::string_view name) {
  if (!ensureLoaded()) return;
  if (int i = param(name, 2); i >= 0) values_[static_cast<std::size_t>(i)] = 0.0f;
}

// The view points into the loaded controller, so copy the name if it must outlive a reload().
std::string_view Animator::currentState() const {
  if (!ctrl_ || state_ < 0) return {};
  return ctrl_->states[static_cast<std::size_t>(state_)].name;
}

bool Animator::holds(const AnimTransition& t) const {
  // Without this, an any-state transition whose conditions stay true would restart its own target
  // every frame.
  if (t.from < 0 && t.to == state_ && !t.toSelf) return false;
  // A negative exit time means none is required. stateTime_ is not wrapped for loops, so 3 s into
  // a 2 s loop counts as 1.5 and an exit time of 2 waits for two full rounds. A state without
  // duration counts as played once.
  if (t.exitTime >= 0.0f) {
    const AnimState& s = ctrl_->states[static_cast<std::size_t>(state_)];
    const float played = s.duration > 0.0f ? stateTime_ / s.duration : 1.0f;
    if (played < t.exitTime) return false;
  }
  for (const AnimCondition& c : t.conditions) {
    const float v = values_[static_cast<std::size_t>(c.parameter)];
    switch (c.op) {
      case AnimCondition::Op::IsTrue:
      case AnimCondition::Op::Trigger:
        if (v == 0.0f) return false;
        break;
      case AnimCondition::Op::IsFalse:
        if (v != 0.0f) return false;
        break;
      case AnimCondition::Op::Greater:
        if (!(v > c.value)) return false;
        break;
      case AnimCondition::Op::Less:
        if (!(v < c.value)) return false;
        break;
    }
  }
  return true;
}

// The blend starts from the offsets last computed, even halfway through another blend, so an
// interrupted blend does not jump.
void Animator::enter(int state, float blend) {
  state_ = state;
  stateTime_ = 0.0f;
  blendTotal_ = blendLeft_ = blend;
  for (Part& p : parts_) {
    p.fromPosition = p.position;
    p.fromRotation = p.rotation;
  }
}

void Animator::advance(float dt, bool writePoses) {
  if (!ctrl_ || state_ < 0) return;
  const AnimState& s = ctrl_->states[static_cast<std::size_t>(state_)];
  float speed = s.speed;
  if (s.speedParameter >= 0) speed *= values_[static_cast<std::size_t>(s.speedParameter)];
  // A negative speed holds the state still instead of running it backwards. The blend below uses
  // plain dt, so a state's speed does not stretch it.
  stateTime_ += dt * std::max(speed, 0.0f);
  blendLeft_ = std::max(0.0f, blendLeft_ - dt);
  // One transition a frame: any-state ones come first in the list.
  for (const AnimTransition& t : ctrl_->transitions) {
    if (t.from >= 0 && t.from != state_) continue;
    if (!holds(t)) continue;
    // Only the triggers of the transition that fires are consumed; others stay set for a later
    // frame.
    for (const AnimCondition& c : t.conditions)
      if (c.op == AnimCondition::Op::Trigger) values_[static_cast<std::size_t>(c.parameter)] = 0.0f;
    enter(t.to, t.blend);
    break;
  }
  if (writePoses) pose();
}

void Animator::pose() {
  const AnimState& s = ctrl_->states[static_cast<std::size_t>(state_)];
  float time = stateTime_;
  if (s.loop) time = std::fmod(time, s.duration);
  // Weight of the new state: with a 0.2 s blend and 0.05 s left, 1 - 0.25 = 0.75.
  const float w = blendTotal_ > 0.0f ? 1.0f - blendLeft_ / blendTotal_ : 1.0f;
  // Parts the state leaves out go back to rest.
  std::vector<Part>::size_type i = 0;
  for (Part& p : parts_) {
    AnimPose target;
    // The first track for a part wins.
    for (const AnimTrack& tr : s.tracks)
      if (static_cast<std::size_t>(tr.part) == i) {
        target = sampleTrack(tr, time);
        break;
      }
    ++i;
    if (w < 1.0f) {
      p.position = glm::mix(p.fromPosition, target.position, w);
      p.rotation = glm::slerp(p.fromRotation, target.rotation, w);
    } else {
      p.position = target.position;
      p.rotation = target.rotation;
    }
    // Offsets are added to the rest pose, not to the current transform, so they do not pile up
    // from frame to frame.
    if (p.object)
      p.object->transform().setLocalPositionAndRotation(p.restPosition + p.position, p.restRotation * p.rotation);
  }
}

bool Animator::drawn() const {
  const RenderSystem* r = world().findService<RenderSystem>();
  return r && r->drawn();
}

void Animator::Awake() { ensureLoaded(); }

void Animator::OnEnable() { world().service<AnimLibrary>().attach(*this); }

void Animator::OnDisable() {
  if (AnimLibrary* lib = world().findService<AnimLibrary>()) lib->detach(*this);
}

void Animator::LateUpdate() { advance(world().time().deltaTime, drawn()); }

}  // namespace rf
