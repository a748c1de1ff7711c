// What the engine knows of a component class: its name, its frame callbacks, its execution
// order, and the fields scene and template data may set (which instantiation also copies).
// A class describes itself with an optional
//   static void describe(TypeBuilder<T>& b) { b.field("velocidad", &T::velocidad); }
// and names itself with an optional `static constexpr const char* kTypeName`.
#pragma once

#include "platform/core/field_codec.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace rf {

class Component;
class Collider;
struct Collision;
struct ControllerColliderHit;

struct FieldInfo {
  std::string name;
  std::string typeName;  // for messages and `tree`
  // Sets the field from data; throws DataError naming what was wrong with the value.
  std::function<void(Component&, const Json&, FieldContext&)> read;
  // Copies the field from `src`, remapping references into the copied hierarchy.
  std::function<void(Component& dst, const Component& src, const CloneMap&)> copy;
};

std::string demangle(const char* mangled);
std::uint32_t nextComponentTypeId();

class ComponentType {
public:
  template <class T>
  static const ComponentType& of();

  std::string name;
  std::type_index typeIndex = typeid(void);
  // A small number of its own, from 1 up, so per-class tables can be arrays.
  std::uint32_t id = 0;
  int executionOrder = 0;  // lower runs earlier within a frame step; ties in creation order
  bool hasUpdate = false, hasLateUpdate = false, hasFixedUpdate = false;
  // Which contact callbacks it overrides, so the physics skips objects that would not hear them.
  bool hasTriggerEnter = false, hasTriggerStay = false, hasTriggerExit = false, hasCollisionEnter = false;
  bool hasControllerHit = false;
  std::function<std::unique_ptr<Component>()> create;  // null for abstract classes
  std::vector<FieldInfo> fields;

  const FieldInfo* findField(std::string_view n) const {
    for (auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
  // Extra per-class tables other services attach (the networking layer's message table).
  template <class X>
  const X* extension() const {
    auto it = extensions_.find(typeid(X));
    return it == extensions_.end() ? nullptr : static_cast<const X*>(it->second.get());
  }
  template <class X>
  X& extensionMut() {
    auto& slot = extensions_[typeid(X)];
    if (!slot) slot = std::make_shared<X>();
    return *static_cast<X*>(slot.get());
  }

private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> extensions_;
};

template <class T>
class TypeBuilder {
public:
  explicit TypeBuilder(ComponentType& t) : type_(t) {}

  template <class M, class C>
  TypeBuilder& field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    FieldInfo f;
    f.name = std::move(name);
    f.typeName = FieldCodec<M>::typeName();
    f.read = [member, n = f.name](Component& c, const Json& j, FieldContext& ctx) {
      FieldCodec<M>::read(static_cast<C&>(static_cast<T&>(c)).*member, j, ctx);
    };
    f.copy = [member](Component& dst, const Component& src, const CloneMap& map) {
      auto& d = static_cast<C&>(static_cast<T&>(dst)).*member;
      const auto& s = static_cast<const C&>(static_cast<const T&>(src)).*member;
      d = FieldCodec<M>::remap(s, map);
    };
    type_.fields.push_back(std::move(f));
    return *this;
  }
  // Takes over the fields of a base class that describes itself.
  template <class Base>
  TypeBuilder& inherit() {
    static_assert(std::is_base_of_v<Base, T>);
    for (const auto& f : ComponentType::of<Base>().fields) type_.fields.push_back(f);
    return *this;
  }
  TypeBuilder& order(int executionOrder) {
    type_.executionOrder = executionOrder;
    return *this;
  }
  template <class X>
  X& extension() {
    return type_.extensionMut<X>();
  }
  ComponentType& type() { return type_; }

private:
  ComponentType& type_;
};

namespace detail {
template <class T>
concept HasDescribe = requires(TypeBuilder<T>& b) { T::describe(b); };
template <class T>
concept HasTypeName = requires { T::kTypeName; };
}  // namespace detail

template <class T>
const ComponentType& ComponentType::of() {
  static const ComponentType type = [] {
    ComponentType t;
    if constexpr (detail::HasTypeName<T>)
      t.name = T::kTypeName;
    else
      t.name = demangle(typeid(T).name());
    t.typeIndex = typeid(T);
    t.id = nextComponentTypeId();
    t.hasUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    t.hasLateUpdate = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
    t.hasFixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
    t.hasTriggerEnter = !std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(Collider&)>;
    t.hasTriggerStay = !std::is_same_v<decltype(&T::OnTriggerStay), void (Component::*)(Collider&)>;
    t.hasTriggerExit = !std::is_same_v<decltype(&T::OnTriggerExit), void (Component::*)(Collider&)>;
    t.hasCollisionEnter = !std::is_same_v<decltype(&T::OnCollisionEnter), void (Component::*)(const Collision&)>;
    t.hasControllerHit = !std::is_same_v<decltype(&T::OnControllerColliderHit),
                                         void (Component::*)(const ControllerColliderHit&)>;
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      t.create = [] { return std::unique_ptr<Component>(new T()); };
    if constexpr (detail::HasDescribe<T>) {
      TypeBuilder<T> b(t);
      T::describe(b);
    }
    return t;
  }();
  return type;
}

// The component classes that data may name, by name. Built once at start-up, then read-only.
class ComponentRegistry {
public:
  template <class T>
  ComponentRegistry& add() {
    const ComponentType& t = ComponentType::of<T>();
    byName_[t.name] = &t;
    return *this;
  }
  const ComponentType* find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
  }
  std::vector<const ComponentType*> all() const;

private:
  std::unordered_map<std::string, const ComponentType*> byName_;
};

}  // namespace rf
