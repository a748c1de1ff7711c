// A reference, set in data, to one component of an object by the object's path and the
// component's type name:  {"object": "./root/camara", "component": "Camera"}. Lists of
// components of different types (what a player copy switches off) are written this way.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/field_codec.hpp"

#include <string>

namespace rf {

struct ComponenteReferido {
  Ref<Component> componente;
  Component* get() const { return componente.get(); }
};

template <>
struct FieldCodec<ComponenteReferido> {
  using T = ComponenteReferido;
  static std::string typeName() { return "component reference"; }
  static void read(T& out, const Json& j, FieldContext& ctx) {
    if (!j.is_object() || !j.contains("object") || !j["object"].is_string() || !j.contains("component") ||
        !j["component"].is_string())
      throw DataError("expected {\"object\": PATH, \"component\": TYPE}, got " + j.dump());
    T* target = &out;
    ctx.deferReference(j["object"].get<std::string>(), [target, tipo = j["component"].get<std::string>()](GameObject* go) {
      Component* c = go->getComponent(tipo);
      if (!c) throw DataError("the object has no component '" + tipo + "'");
      target->componente = c;
    });
  }
  static T remap(const T& v, const CloneMap& map) { return T{FieldCodec<Ref<Component>>::remap(v.componente, map)}; }
};

}  // namespace rf
