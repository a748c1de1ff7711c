/*
 * Turns the JSON of an animation controller into an AnimController and computes poses from its
 * keyframe tracks. parseAnimController runs a Reader over the document; the small helpers check
 * one value each and throw a Fault carrying the path of the field, which becomes the error text.
 * Names are resolved to indexes while reading, so parameters, states and parts must not be
 * reordered afterwards. sampleTrack leans on what the reader has checked: a track has at least one
 * key, and key times strictly increase.
 */
#include "platform/anim/anim_controller.hpp"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace rf {

namespace {

using Json = nlohmann::json;

// A fault at a field: `where` is the path to it in the file.
struct Fault : std::runtime_error {
  Fault(const std::string& where, const std::string& why) : std::runtime_error(where + ": " + why) {}
};

constexpr std::size_t kMaxKeys = 256;
// Upper bound in seconds for key times and for a state's own duration.
constexpr float kMaxSeconds = 3600.0f;

// The result refers into the parsed document, so it is good only while that document lives.
const Json& member(const Json& obj, const char* key, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) throw Fault(where, std::string("missing \"") + key + "\"");
  return *it;
}

std::string text(const Json& j, const std::string& where) {
  if (!j.is_string() || j.get_ref<const std::string&>().empty()) throw Fault(where, "expected a non-empty name");
  return j.get<std::string>();
}

// The range is checked on the double, before the narrowing cast, so 1e300 is reported as out of
// range and never reaches the float. Both bounds are themselves accepted.
float number(const Json& j, const std::string& where, float lo = -1e9f, float hi = 1e9f) {
  if (!j.is_number()) throw Fault(where, "expected a number, got " + j.dump());
  const double v = j.get<double>();
  if (!std::isfinite(v) || v < lo || v > hi)
    throw Fault(where, "out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + "): " + j.dump());
  return static_cast<float>(v);
}

bool boolean(const Json& j, const std::string& where) {
  if (!j.is_boolean()) throw Fault(where, "expected true or false, got " + j.dump());
  return j.get<bool>();
}

// Each component carries its index in the path, so a bad second value is reported at, say,
// rotation[1].
Vec3 vec3(const Json& j, const std::string& where) {
  if (!j.is_array() || j.size() != 3) throw Fault(where, "expected 3 numbers, got " + j.dump());
  return {number(j[0], where + "[0]"), number(j[1], where + "[1]"), number(j[2], where + "[2]")};
}

// Makes a misspelt optional field an error; otherwise it would be ignored and the default would
// apply unnoticed. Callers check that obj is an object first, since key() throws on the elements
// of an array.
void onlyKeys(const Json& obj, std::initializer_list<const char*> keys, const std::string& where) {
  for (auto it = obj.begin(); it != obj.end(); ++it)
    if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; }))
      throw Fault(where, "unknown field \"" + it.key() + "\"");
}

const Json& array(const Json& obj, const char* key, const std::string& where, bool required) {
  // Static because a reference is returned: a missing optional list needs an empty one that
  // outlives the call, and callers then simply loop zero times.
  static const Json empty = Json::array();
  auto it = obj.find(key);
  if (it == obj.end()) {
    if (required) throw Fault(where, std::string("missing \"") + key + "\"");
    return empty;
  }
  if (!it->is_array()) throw Fault(where + "." + key, "expected a list");
  return *it;
}

// Fills the given controller in place and throws at the first fault, which leaves it half built;
// parseAnimController then drops it.
class Reader {
public:
  explicit Reader(AnimController& c) : c_(c) {}

  // The order matters: speedParameter and conditions look parameters up by name, so those are read
  // first, and transitions come after the states they connect.
  void read(const Json& data) {
    if (!data.is_object()) throw Fault("(file)", "expected an object");
    onlyKeys(data, {"parameters", "defaultState", "states", "transitions"}, "(file)");
    const Json& params = array(data, "parameters", "(file)", false);
    for (std::size_t i = 0; i < params.size(); ++i) parameter(params[i], "parameters[" + std::to_string(i) + "]");
    const Json& states = array(data, "states", "(file)", true);
    if (states.empty()) throw Fault("states", "a controller needs at least one state");
    // Names first, so transitions and speed parameters may refer to any of them.
    for (std::size_t i = 0; i < states.size(); ++i) {
      const std::string where = "states[" + std::to_string(i) + "]";
      if (!states[i].is_object()) throw Fault(where, "expected an object");
      AnimState s;
      s.name = text(member(states[i], "name", where), where + ".name");
      if (c_.state(s.name) >= 0) throw Fault(where + ".name", "a second state named '" + s.name + "'");
      c_.states.push_back(std::move(s));
    }
    // Both lists line up index for index, because the loop above pushed one state per element or
    // threw. Nothing is added to c_.states from here on, so the reference passed to state stays
    // valid.
    for (std::size_t i = 0; i < states.size(); ++i) state(states[i], c_.states[i], "states[" + std::to_string(i) + "]");
    // When left out, defaultState stays 0, a valid index because an empty state list was refused
    // above.
    if (auto it = data.find("defaultState"); it != data.end()) {
      c_.defaultState = c_.state(text(*it, "defaultState"));
      if (c_.defaultState < 0) throw Fault("defaultState", "no state named " + it->dump());
    }
    const Json& transitions = array(data, "transitions", "(file)", false);
    for (std::size_t i = 0; i < transitions.size(); ++i)
      transition(transitions[i], "transitions[" + std::to_string(i) + "]");
    // Any-state transitions are tried before the current state's own.
    std::stable_partition(c_.transitions.begin(), c_.transitions.end(),
                          [](const AnimTransition& t) { return t.from < 0; });
  }

private:
  void parameter(const Json& j, const std::string& where) {
    if (!j.is_object()) throw Fault(where, "expected an object");
    onlyKeys(j, {"name", "type", "default"}, where);
    AnimParam p;
    p.name = text(member(j, "name", where), where + ".name");
    // Lookup returns the first match, so a second parameter of the same name could never be
    // reached.
    if (c_.parameter(p.name) >= 0) throw Fault(where + ".name", "a second parameter named '" + p.name + "'");
    const std::string type = text(member(j, "type", where), where + ".type");
    if (type == "bool")
      p.kind = AnimParamKind::Bool;
    else if (type == "float")
      p.kind = AnimParamKind::Float;
    else if (type == "trigger")
      p.kind = AnimParamKind::Trigger;
    else
      throw Fault(where + ".type", "expected bool, float or trigger, got '" + type + "'");
    // Defaults are kept as floats whatever the kind: true becomes 1 and false 0.
    if (auto it = j.find("default"); it != j.end()) {
      if (p.kind == AnimParamKind::Float)
        p.defaultValue = number(*it, where + ".default");
      else if (p.kind == AnimParamKind::Bool)
        p.defaultValue = boolean(*it, where + ".default") ? 1.0f : 0.0f;
      else
        throw Fault(where + ".default", "a trigger has no default");
    }
    c_.parameters.push_back(std::move(p));
  }

  // Gives each distinct path one index, in order of first use. If two states both move
  // "brazoIzquierdo", the second finds the entry the first one added, and their tracks share the
  // index.
  int part(const std::string& path) {
    auto it = std::find(c_.parts.begin(), c_.parts.end(), path);
    if (it != c_.parts.end()) return static_cast<int>(it - c_.parts.begin());
    c_.parts.push_back(path);
    return static_cast<int>(c_.parts.size()) - 1;
  }

  void state(const Json& j, AnimState& s, const std::string& where) {
    onlyKeys(j, {"name", "loop", "duration", "speed", "speedParameter", "parts"}, where);
    if (auto it = j.find("loop"); it != j.end()) s.loop = boolean(*it, where + ".loop");
    if (auto it = j.find("speed"); it != j.end()) s.speed = number(*it, where + ".speed", 0.0f, 100.0f);
    if (auto it = j.find("speedParameter"); it != j.end()) {
      s.speedParameter = c_.parameter(text(*it, where + ".speedParameter"));
      // The test for -1 has to come first, since it keeps the index on its right within the list.
      if (s.speedParameter < 0 || c_.parameters[static_cast<std::size_t>(s.speedParameter)].kind != AnimParamKind::Float)
        throw Fault(where + ".speedParameter", "no float parameter named " + it->dump());
    }
    // Collects the latest key time over all tracks. Tracks ending at 0.5 and 0.8 give a duration
    // of 0.8, unless the file sets its own.
    float last = 0.0f;
    if (auto it = j.find("parts"); it != j.end()) {
      if (!it->is_object()) throw Fault(where + ".parts", "expected an object of part names");
      for (auto p = it->begin(); p != it->end(); ++p) {
        const std::string at = where + ".parts." + p.key();
        if (p.key().empty() || p.key().find("..") != std::string::npos) throw Fault(at, "not a part name");
        if (!p->is_array() || p->empty()) throw Fault(at, "expected a list of keys");
        if (p->size() > kMaxKeys) throw Fault(at, "more than " + std::to_string(kMaxKeys) + " keys");
        AnimTrack track;
        track.part = part(p.key());
        for (std::size_t k = 0; k < p->size(); ++k) {
          const std::string kw = at + "[" + std::to_string(k) + "]";
          const Json& key = (*p)[k];
          if (!key.is_object()) throw Fault(kw, "expected an object");
          onlyKeys(key, {"time", "position", "rotation"}, kw);
          AnimKey a;
          if (auto t = key.find("time"); t != key.end()) a.time = number(*t, kw + ".time", 0.0f, kMaxSeconds);
          // Strictly increasing times keep the divisor in sampleTrack above zero. A key without a
          // time counts as 0, so only the first key of a track can leave it out.
          if (!track.keys.empty() && a.time <= track.keys.back().time)
            throw Fault(kw + ".time", "keys must come in increasing time");
          if (auto v = key.find("position"); v != key.end()) a.position = vec3(*v, kw + ".position");
          if (auto v = key.find("rotation"); v != key.end()) a.rotation = math::euler(vec3(*v, kw + ".rotation"));
          track.keys.push_back(a);
        }
        last = std::max(last, track.keys.back().time);
        s.tracks.push_back(std::move(track));
      }
    }
    s.duration = last;
    if (auto it = j.find("duration"); it != j.end()) s.duration = number(*it, where + ".duration", 0.0f, kMaxSeconds);
    // A state without parts, or with its only keys at time 0, ends up with duration 0. That does
    // for a held pose but gives a loop no length to repeat, so the file must then state one.
    if (s.loop && s.duration <= 0.0f) throw Fault(where + ".duration", "a looping state needs a duration above 0");
  }

  void transition(const Json& j, const std::string& where) {
    if (!j.is_object()) throw Fault(where, "expected an object");
    onlyKeys(j, {"from", "to", "conditions", "exitTime", "blend", "toSelf"}, where);
    AnimTransition t;
    const std::string from = text(member(j, "from", where), where + ".from");
    // For "*" the field keeps its default of -1, the mark by which read moves any-state
    // transitions to the front.
    if (from != "*") {
      t.from = c_.state(from);
      if (t.from < 0) throw Fault(where + ".from", "no state named '" + from + "'");
    }
    const std::string to = text(member(j, "to", where), where + ".to");
    t.to = c_.state(to);
    if (t.to < 0) throw Fault(where + ".to", "no state named '" + to + "'");
    // The lower bound of 0 keeps values from the file apart from the default of -1, which means no
    // exit time; the check further down relies on that.
    if (auto it = j.find("exitTime"); it != j.end()) t.exitTime = number(*it, where + ".exitTime", 0.0f, 1000.0f);
    if (auto it = j.find("blend"); it != j.end()) t.blend = number(*it, where + ".blend", 0.0f, 60.0f);
    if (auto it = j.find("toSelf"); it != j.end()) t.toSelf = boolean(*it, where + ".toSelf");
    const Json& conditions = array(j, "conditions", where, false);
    for (std::size_t i = 0; i < conditions.size(); ++i)
      t.conditions.push_back(condition(conditions[i], where + ".conditions[" + std::to_string(i) + "]"));
    if (t.conditions.empty() && t.exitTime < 0)
      throw Fault(where, "a transition needs conditions or an exit time");
    c_.transitions.push_back(std::move(t));
  }

  AnimCondition condition(const Json& j, const std::string& where) {
    if (!j.is_object()) throw Fault(where, "expected an object");
    onlyKeys(j, {"parameter", "is", "greater", "less"}, where);
    AnimCondition c;
    const std::string name = text(member(j, "parameter", where), where + ".parameter");
    c.parameter = c_.parameter(name);
    if (c.parameter < 0) throw Fault(where + ".parameter", "no parameter named '" + name + "'");
    // Presence is settled before any indexing below, because operator[] on a const nlohmann::json
    // object requires the key to exist.
    const bool is = j.contains("is"), greater = j.contains("greater"), less = j.contains("less");
    switch (c_.parameters[static_cast<std::size_t>(c.parameter)].kind) {
      case AnimParamKind::Bool:
        if (!is || greater || less) throw Fault(where, "a bool condition takes \"is\": true or false");
        c.op = boolean(j["is"], where + ".is") ? AnimCondition::Op::IsTrue : AnimCondition::Op::IsFalse;
        break;
      case AnimParamKind::Float:
        // Equal flags mean that both or neither were given, and both cases are refused.
        if (is || greater == less) throw Fault(where, "a float condition takes one of \"greater\" or \"less\"");
        c.op = greater ? AnimCondition::Op::Greater : AnimCondition::Op::Less;
        c.value = number(j[greater ? "greater" : "less"], where + (greater ? ".greater" : ".less"));
        break;
      case AnimParamKind::Trigger:
        if (is || greater || less) throw Fault(where, "a trigger condition takes nothing but its parameter");
        c.op = AnimCondition::Op::Trigger;
        break;
    }
    return c;
  }

  AnimController& c_;
};

// Smoothstep over 0 to 1, with zero slope at both ends: 0.25 gives 0.15625, 0.5 stays 0.5, and 0
// and 1 map to themselves.
float smooth(float u) { return u * u * (3.0f - 2.0f * u); }

}  // namespace

// Linear search, -1 when absent. The reader also calls it on the list while it is still being
// filled, to catch duplicates.
int AnimController::parameter(std::string_view n) const {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == n) return static_cast<int>(i);
  return -1;
}

int AnimController::state(std::string_view n) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return static_cast<int>(i);
  return -1;
}

// The controller is filled through a mutable pointer and handed out as const, so its sharers
// cannot change it through that pointer. error is written only on failure.
std::shared_ptr<const AnimController> parseAnimController(const nlohmann::json& data, std::string name,
                                                          std::string& error) {
  auto c = std::make_shared<AnimController>();
  c->name = std::move(name);
  try {
    Reader(*c).read(data);
  } catch (const Fault& f) {
    error = f.what();
    return nullptr;
  } catch (const nlohmann::json::exception& e) {
    // The JSON library can still throw by itself, for instance when dump meets invalid UTF-8 while
    // a message is being built.
    error = e.what();
    return nullptr;
  }
  return c;
}

// Needs at least one key. Times before the first key or after the last hold that key's pose, so a
// track with a single key gives the same pose throughout.
AnimPose sampleTrack(const AnimTrack& track, float time) {
  const std::vector<AnimKey>& keys = track.keys;
  if (time <= keys.front().time) return {keys.front().position, keys.front().rotation};
  if (time >= keys.back().time) return {keys.back().position, keys.back().rotation};
  // Finds the first key later than time. After the two returns above it can be neither the first
  // key nor the end, so both neighbours exist. With keys at 0, 0.4 and 0.8 and a time of 0.5, a is
  // the key at 0.4 and b the one at 0.8; the raw fraction 0.25 is eased to about 0.156.
  auto next = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const AnimKey& k) { return t < k.time; });
  const AnimKey& b = *next;
  const AnimKey& a = *(next - 1);
  // Eased between keys: swings slow down at their ends.
  const float u = smooth((time - a.time) / (b.time - a.time));
  return {glm::mix(a.position, b.position, u), glm::slerp(a.rotation, b.rotation, u)};
}

}  // namespace rf
