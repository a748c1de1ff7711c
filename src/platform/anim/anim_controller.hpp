// An animation controller as read from assets/anim/NAME.json: parameters, states (each a pose or
// a motion of named parts as keyframes of local offsets from the part's rest pose) and
// transitions on parameter conditions. Read once, shared by every Animator that plays it.
//
// File format:
//   {"parameters": [{"name": "velocidad", "type": "float", "default": 0}, ...],  // bool|float|trigger
//    "defaultState": "idle",                     // optional: the first state
//    "states": [{"name": "walk", "loop": true,   // loop: repeat; else hold the last key
//                "duration": 0.8,                // optional: the last key's time
//                "speed": 1, "speedParameter": "velocidadRecargar",  // optional playback rate
//                "parts": {"brazoIzquierdo": [{"time": 0, "rotation": [30, 0, 0]}, ...]}}],
//                // a key: "time" (s), "position" (offset) and "rotation" (Euler degrees), both optional;
//                // the part "." is the Animator's own object
//    "transitions": [{"from": "walk", "to": "run",  // "from": "*" is any state
//                     "conditions": [{"parameter": "velocidad", "greater": 3.5}],
//                     // bool: "is": true|false; float: "greater" or "less"; trigger: nothing else
//                     "exitTime": 1,     // optional: fraction of the state played first
//                     "blend": 0.15,     // seconds of cross-fade from the pose it leaves
//                     "toSelf": false}]} // optional: an any-state transition may restart its own state
#pragma once

#include "platform/math/math.hpp"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace rf {

enum class AnimParamKind { Bool, Float, Trigger };

struct AnimParam {
  std::string name;
  AnimParamKind kind = AnimParamKind::Bool;
  float defaultValue = 0.0f;  // bools and triggers as 0 / 1
};

struct AnimKey {
  float time = 0.0f;
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
};

struct AnimTrack {
  int part = 0;  // index into AnimController::parts
  std::vector<AnimKey> keys;  // by time
};

struct AnimState {
  std::string name;
  bool loop = false;
  float duration = 0.0f;
  float speed = 1.0f;
  int speedParameter = -1;  // a float parameter multiplying the speed, or -1
  std::vector<AnimTrack> tracks;
};

struct AnimCondition {
  enum class Op { IsTrue, IsFalse, Greater, Less, Trigger };
  int parameter = 0;
  Op op = Op::Trigger;
  float value = 0.0f;
};

struct AnimTransition {
  int from = -1;  // -1: any state
  int to = 0;
  std::vector<AnimCondition> conditions;
  float exitTime = -1.0f;  // < 0: none
  float blend = 0.15f;
  bool toSelf = false;
};

struct AnimController {
  std::string name;
  std::vector<AnimParam> parameters;
  std::vector<std::string> parts;  // child paths the states move
  std::vector<AnimState> states;
  std::vector<AnimTransition> transitions;  // in file order; any-state ones are tried first
  int defaultState = 0;

  int parameter(std::string_view n) const;
  int state(std::string_view n) const;
};

// Reads a controller; on failure returns null and sets `error` to the field at fault and why
// (e.g. "states[2].parts.cabeza[1].rotation: expected 3 numbers").
std::shared_ptr<const AnimController> parseAnimController(const nlohmann::json& data, std::string name,
                                                          std::string& error);

// One pose of a part: offset from its rest pose.
struct AnimPose {
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
};

// The pose of a track at `time` seconds into the state (wrapped when the state loops).
AnimPose sampleTrack(const AnimTrack& track, float time);

}  // namespace rf
