// Calls that scene data binds to widget actions (a button's click, a slider's change), and the
// table of methods a component class offers to them.
//
// A class offers methods in its describe():
//   uiMethod(b, "Increment", &horizontalSelector::Increment);        // void()
//   uiMethod(b, "CambiarMapa", &AdministradorRed::CambiarMapa);      // void(const std::string&)
// (parameters: none, bool, int, float or string). Data binds them in a widget's action field:
//   "onClick": [
//     {"target": "Canvas/Selector", "method": "Increment"},           // resolved in the same file
//     {"find": "AdministradorRed", "component": "AdministradorRed",   // looked up when it runs
//      "method": "CambiarMapa", "argument": "hangar"},
//     {"target": "Canvas/Panel", "method": "setActive", "argument": false},  // any object
//     {"uiEvent": "guardarAjustes"}, {"popup": "alert"}, {"queuePopup": "kill1"}, {"closePopup": true}]
// Without an "argument" a method with a parameter receives the action's own value (a slider's
// value, a toggle's state, a drop-down's index).
#pragma once

#include "platform/core/component.hpp"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace rf {

class World;

using UiValue = std::variant<std::monostate, bool, int, float, std::string>;
enum class UiValueKind { None, Bool, Int, Float, String };
const char* uiValueKindName(UiValueKind k);
UiValueKind kindOf(const UiValue& v);
// `in` as a `to`; false when it has no such reading (ints and floats convert both ways).
bool convertUiValue(const UiValue& in, UiValueKind to, UiValue& out);

class UiMethods {
public:
  struct Method {
    UiValueKind parameter = UiValueKind::None;
    std::function<void(Component&, const UiValue&)> call;
  };

  template <class T, class C>
  void add(std::string name, void (C::*m)()) {
    put<T>(std::move(name), UiValueKind::None, [m](T& t, const UiValue&) { (t.*m)(); });
  }
  template <class T, class C>
  void add(std::string name, void (C::*m)(bool)) {
    put<T>(std::move(name), UiValueKind::Bool, [m](T& t, const UiValue& v) { (t.*m)(std::get<bool>(v)); });
  }
  template <class T, class C>
  void add(std::string name, void (C::*m)(int)) {
    put<T>(std::move(name), UiValueKind::Int, [m](T& t, const UiValue& v) { (t.*m)(std::get<int>(v)); });
  }
  template <class T, class C>
  void add(std::string name, void (C::*m)(float)) {
    put<T>(std::move(name), UiValueKind::Float, [m](T& t, const UiValue& v) { (t.*m)(std::get<float>(v)); });
  }
  template <class T, class C>
  void add(std::string name, void (C::*m)(const std::string&)) {
    put<T>(std::move(name), UiValueKind::String,
           [m](T& t, const UiValue& v) { (t.*m)(std::get<std::string>(v)); });
  }
  template <class T, class C>
  void add(std::string name, void (C::*m)(std::string)) {
    put<T>(std::move(name), UiValueKind::String,
           [m](T& t, const UiValue& v) { (t.*m)(std::get<std::string>(v)); });
  }

  const Method* find(std::string_view name) const {
    auto it = methods_.find(name);
    return it == methods_.end() ? nullptr : &it->second;
  }

private:
  template <class T, class F>
  void put(std::string name, UiValueKind kind, F f) {
    methods_[std::move(name)] = Method{kind, [f](Component& c, const UiValue& v) { f(static_cast<T&>(c), v); }};
  }
  std::map<std::string, Method, std::less<>> methods_;
};

template <class T, class M>
void uiMethod(TypeBuilder<T>& b, std::string name, M method) {
  b.template extension<UiMethods>().template add<T>(std::move(name), method);
}

struct UiCall {
  enum class Kind { Method, UiEvent, ShowPopup, QueuePopup, ClosePopup };
  Kind kind = Kind::Method;
  Ref<GameObject> target;   // "target": resolved when the file loads
  std::string find;         // "find": a path or name looked up when the call runs
  std::string component;    // a component type name; empty: the first that has the method
  std::string method;       // "setActive" on an object without such a component method: the object's
  UiValue argument;         // fixed argument; none: the action's own value
  std::string name;         // the UI event or popup name
};

// Runs one call with the action's own value; failures (a missing object or method) are logged.
void runUiCall(World& world, const UiCall& call, const UiValue& actionValue);

// Reads one call from data; `actionKind` is the kind of value the action passes along.
void readUiCall(UiCall& out, const Json& j, FieldContext& ctx, UiValueKind actionKind);

template <class... A>
struct UiKindOf {
  static_assert(sizeof...(A) == 0, "widget actions pass at most one value");
  static constexpr UiValueKind value = UiValueKind::None;
};
template <class A>
struct UiKindOf<A> {
  using T = std::decay_t<A>;
  static constexpr UiValueKind value = std::is_same_v<T, bool>    ? UiValueKind::Bool
                                       : std::is_same_v<T, int>   ? UiValueKind::Int
                                       : std::is_same_v<T, float> ? UiValueKind::Float
                                                                  : UiValueKind::String;
};

}  // namespace rf
