// Scene-bound calls: reading and checking them at load, running them.
#include "platform/ui/ui_call.hpp"

#include "platform/core/world.hpp"
#include "platform/ui/ui_action.hpp"
#include "platform/ui/ui_views.hpp"

#include <cmath>

namespace rf {

// Reads the calls that scene data binds to a widget action, checks them as far as it can at load,
// and runs them when the action fires. readUiCall fills one UiCall; for a target it also waits
// until the reference resolves and then checks method and argument, while a call with find is
// checked when it runs. runUiCall repeats the look-up through findMethod and argumentFor, which
// both stages share, and logs a missing object, method or fitting value.
const char* uiValueKindName(UiValueKind k) {
  switch (k) {
    case UiValueKind::None: return "nothing";
    case UiValueKind::Bool: return "a bool";
    case UiValueKind::Int: return "an integer";
    case UiValueKind::Float: return "a number";
    case UiValueKind::String: return "a string";
  }
  return "?";
}

// Holds because UiValue's alternatives and the UiValueKind enumerators stand in the same order; a
// new type goes into both at the same place.
UiValueKind kindOf(const UiValue& v) { return static_cast<UiValueKind>(v.index()); }

bool convertUiValue(const UiValue& in, UiValueKind to, UiValue& out) {
  const UiValueKind from = kindOf(in);
  if (to == UiValueKind::None) {
    out = std::monostate{};
    return true;
  }
  if (from == to) {
    out = in;
    return true;
  }
  if (from == UiValueKind::Int && to == UiValueKind::Float) {
    out = static_cast<float>(std::get<int>(in));
    return true;
  }
  if (from == UiValueKind::Float && to == UiValueKind::Int) {
    const float f = std::get<float>(in);
    // NaN, infinities and magnitudes above 2e9 are refused, so the rounded result fits a 32-bit
    // int; lround takes halves away from zero, 2.5 to 3 and -2.5 to -3.
    if (!std::isfinite(f) || std::abs(f) > 2e9f) return false;
    out = static_cast<int>(std::lround(f));
    return true;
  }
  return false;
}

void reportUiActionError(const Component& owner, std::exception_ptr e) {
  owner.world().reportException("a listener of " + owner.type().name + " on '" + owner.name() + "'", e);
}

namespace {

// The method `call` names on `go`, with the component that offers it (null for the object's own
// setActive).
const UiMethods::Method* findMethod(GameObject& go, const UiCall& call, Component*& owner, std::string& why) {
  // Carries only the parameter kind; its empty call is never run, as the null owner sends
  // runUiCall to the object's own setActive instead.
  static const UiMethods::Method setActive{UiValueKind::Bool, nullptr};
  bool typeFound = call.component.empty();
  for (Component* c : componentsOf(go)) {
    if (!call.component.empty() && c->type().name != call.component) continue;
    typeFound = true;
    // A matching component without the method doesn't end the search, so a later one may still
    // supply it. Components come first: one that offers its own setActive hides the object's.
    if (const UiMethods* table = c->type().extension<UiMethods>())
      if (const UiMethods::Method* m = table->find(call.method)) {
        owner = c;
        return m;
      }
  }
  if (call.component.empty() && call.method == "setActive") {
    owner = nullptr;
    return &setActive;
  }
  why = !typeFound ? "'" + go.name() + "' has no component " + call.component
                   : "'" + go.name() + "' offers no UI method '" + call.method + "'" +
                         (call.component.empty() ? "" : " on " + call.component);
  return nullptr;
}

// The value the method receives, or false with `why`.
bool argumentFor(const UiCall& call, UiValueKind parameter, const UiValue& actionValue, UiValue& out,
                 std::string& why) {
  if (parameter == UiValueKind::None) {
    out = std::monostate{};
    return true;
  }
  // A fixed argument wins over the action's value: a slider at 2.6 gives an int method 3, but with
  // an argument of 7 the method gets 7.
  const UiValue& source = kindOf(call.argument) != UiValueKind::None ? call.argument : actionValue;
  if (convertUiValue(source, parameter, out)) return true;
  why = "'" + call.method + "' takes " + uiValueKindName(parameter) + ", given " + uiValueKindName(kindOf(source));
  return false;
}

UiValue valueFromJson(const Json& j) {
  if (j.is_boolean()) return j.get<bool>();
  if (j.is_number_integer() || j.is_number_unsigned()) {
    if (!j.is_number_integer() || j.get<long long>() > 2147483647LL || j.get<long long>() < -2147483647LL)
      throw DataError("argument out of range: " + j.dump());
    return j.get<int>();
  }
  if (j.is_number_float()) return j.get<float>();
  if (j.is_string()) return j.get<std::string>();
  throw DataError("an argument must be a bool, a number or a string, got " + j.dump());
}

std::string stringField(const Json& j, const char* key) {
  const Json& v = j.at(key);
  if (!v.is_string() || v.get<std::string>().empty()) throw DataError(std::string("'") + key + "' must be a name");
  return v.get<std::string>();
}

}  // namespace

void readUiCall(UiCall& out, const Json& j, FieldContext& ctx, UiValueKind actionKind) {
  if (!j.is_object()) throw DataError("expected a call object, got " + j.dump());
  static const char* known[] = {"target", "find", "component", "method", "argument",
                                "uiEvent", "popup", "queuePopup", "closePopup", "comment"};
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool ok = false;
    for (const char* k : known) ok = ok || it.key() == k;
    if (!ok) throw DataError("unknown key '" + it.key() + "' in a call");
  }
  out = UiCall{};
  // Counts the forms present; with two, kind holds the later one, but the count of 2 is refused
  // below before kind is used.
  int forms = 0;
  if (j.contains("uiEvent")) {
    out.kind = UiCall::Kind::UiEvent;
    out.name = stringField(j, "uiEvent");
    ++forms;
  }
  if (j.contains("popup")) {
    out.kind = UiCall::Kind::ShowPopup;
    out.name = stringField(j, "popup");
    ++forms;
  }
  if (j.contains("queuePopup")) {
    out.kind = UiCall::Kind::QueuePopup;
    out.name = stringField(j, "queuePopup");
    ++forms;
  }
  if (j.contains("closePopup")) {
    if (j["closePopup"] != true) throw DataError("'closePopup' must be true");
    out.kind = UiCall::Kind::ClosePopup;
    ++forms;
  }
  if (j.contains("method")) {
    out.kind = UiCall::Kind::Method;
    out.method = stringField(j, "method");
    ++forms;
  }
  if (forms != 1)
    throw DataError("a call has exactly one of \"method\", \"uiEvent\", \"popup\", \"queuePopup\", \"closePopup\"");
  if (out.kind != UiCall::Kind::Method) {
    for (const char* k : {"target", "find", "component", "argument"})
      if (j.contains(k)) throw DataError(std::string("'") + k + "' belongs to method calls");
    return;
  }
  if (j.contains("target") == j.contains("find")) throw DataError("a method call has a \"target\" or a \"find\"");
  if (j.contains("component")) out.component = stringField(j, "component");
  if (j.contains("argument")) out.argument = valueFromJson(j["argument"]);
  // The object is looked up only when the call runs, so its method and argument kind can't be
  // checked yet.
  if (j.contains("find")) {
    out.find = stringField(j, "find");
    return;
  }
  // The deferred check writes through this pointer, so the call must stay at its address until
  // then; UiAction's codec sizes its vector before reading for that reason.
  UiCall* call = &out;
  ctx.deferReference(stringField(j, "target"), [call, actionKind](GameObject* go) {
    call->target = go;
    Component* owner = nullptr;
    std::string why;
    const UiMethods::Method* m = findMethod(*go, *call, owner, why);
    if (!m) throw DataError(why);
    // argumentFor would silently drop an argument here, so it is refused first.
    if (m->parameter == UiValueKind::None && kindOf(call->argument) != UiValueKind::None)
      throw DataError("'" + call->method + "' takes no argument");
    UiValue fixed;
    UiValue example;  // the kind of value the action will pass
    switch (actionKind) {
      case UiValueKind::Bool: example = false; break;
      case UiValueKind::Int: example = 0; break;
      case UiValueKind::Float: example = 0.0f; break;
      case UiValueKind::String: example = std::string(); break;
      case UiValueKind::None: break;
    }
    // Only the example's kind counts when no argument is fixed: an action that passes nothing
    // fails here for a method taking a bool.
    if (!argumentFor(*call, m->parameter, example, fixed, why)) throw DataError(why);
    // Stores the converted argument, so 2 for a float method is kept as 2.0f. Without a fixed
    // argument nothing is stored, which leaves the action's own value to be used at each run.
    if (kindOf(call->argument) != UiValueKind::None) call->argument = fixed;
  });
}

void runUiCall(World& world, const UiCall& call, const UiValue& actionValue) {
  switch (call.kind) {
    case UiCall::Kind::UiEvent: world.service<UiViews>().raiseEvent(call.name); return;
    case UiCall::Kind::ShowPopup: world.service<UiViews>().showPopup(call.name); return;
    case UiCall::Kind::QueuePopup: world.service<UiViews>().queuePopup(call.name); return;
    case UiCall::Kind::ClosePopup: world.service<UiViews>().closePopup(); return;
    case UiCall::Kind::Method: break;
  }
  GameObject* go = call.target.get();
  // Calls bound by target have an empty find, so a lost target is reported and never searched for
  // by name. Otherwise a path match goes before a plain name match.
  if (!go && !call.find.empty()) {
    go = world.findByPath(call.find);
    if (!go) go = world.find(call.find);
  }
  if (!go) {
    world.log().error("UI call '" + call.method + "': its object " +
                      (call.find.empty() ? std::string("is gone") : "'" + call.find + "' is not in the scene"));
    return;
  }
  Component* owner = nullptr;
  std::string why;
  const UiMethods::Method* m = findMethod(*go, call, owner, why);
  UiValue arg;
  if (!m || !argumentFor(call, m->parameter, actionValue, arg, why)) {
    world.log().error("UI call '" + call.method + "': " + why);
    return;
  }
  if (!owner) {
    go->setActive(std::get<bool>(arg));
    return;
  }
  // arg now has the kind the method's wrapper unpacks. What the method throws passes through to
  // UiAction::invoke, which reports it and goes on to the next call.
  m->call(*owner, arg);
}

}  // namespace rf
