// Animator: plays an animation controller (assets/anim/NAME.json) on its object's child parts.
// A controller is a set of named parameters (bools, floats, triggers), states each a pose or a
// looping motion of named child parts, and transitions between states on parameter conditions
// (from one state or from any state). Parts are moved by writing their local position/rotation.
//
// Contract:
// - Parameters are set from game code at any time; the state machine advances in the late part of
//   the frame. A trigger stays set until a transition it is a condition of fires (which consumes
//   it) or resetTrigger clears it.
// - A parameter the controller does not declare is logged once per name and otherwise ignored
//   (getters give false / 0).
// - A controller file that cannot be read is refused with a message naming the file and the field;
//   the object goes on without animation (currentState() is empty).
// - On a world that renders nothing the parts are not written, but states still advance.
#pragma once

#include "platform/core/component.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace rf {

struct AnimController;
struct AnimTransition;

class Animator : public Component {
public:
  static constexpr const char* kTypeName = "Animator";
  static void describe(TypeBuilder<Animator>& b) { b.field("controller", &Animator::controller); }

  std::string controller;  // asset name under assets/anim/

  Animator();
  ~Animator() override;

  void setBool(std::string_view name, bool v);
  bool getBool(std::string_view name) const;
  void setFloat(std::string_view name, float v);
  float getFloat(std::string_view name) const;
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  std::string_view currentState() const;  // name of the state playing now

  // The kind of a parameter of the controller: 0 bool, 1 float, 2 trigger; -1 when it has none.
  int parameterKind(std::string_view name) const;
  // Whether a controller is loaded and running.
  bool running() const { return static_cast<bool>(ctrl_); }
  // Seconds spent in the current state.
  float stateTime() const { return stateTime_; }
  // Whether a blend into the current state is still going on.
  bool inTransition() const { return blendLeft_ > 0.0f; }
  // Loads `controller` again (the component does it when it wakes).
  bool reload();
  // Advances the state machine by `dt` seconds (LateUpdate calls it with the frame's time).
  void advance(float dt, bool writePoses);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

private:
  struct Part {
    Ref<GameObject> object;  // null when the model has no child of that name
    Vec3 restPosition{0, 0, 0};
    Quat restRotation{1, 0, 0, 0};
    Vec3 position{0, 0, 0};  // offset from rest last written
    Quat rotation{1, 0, 0, 0};
    Vec3 fromPosition{0, 0, 0};  // offset when the blend into the current state began
    Quat fromRotation{1, 0, 0, 0};
  };
  bool ensureLoaded();
  // Index of a parameter of `kind`, or -1 (logged once per name) when there is none.
  int param(std::string_view name, int kind) const;
  bool holds(const AnimTransition& t) const;
  void enter(int state, float blend);
  void pose();
  bool drawn() const;

  std::shared_ptr<const AnimController> ctrl_;
  bool attempted_ = false;
  std::vector<float> values_;  // per parameter: bools and triggers as 0 / 1
  std::vector<Part> parts_;    // per controller part
  int state_ = -1;
  float stateTime_ = 0.0f;
  float blendLeft_ = 0.0f;
  float blendTotal_ = 0.0f;
  mutable std::unordered_set<std::string> warned_;
};

}  // namespace rf
