// Collider: the base of every shape component (box, sphere, capsule, mesh) and of the character
// controller. It joins its world's physics while it is enabled on an active object.
//
// Contract:
// - A solid collider under a Rigidbody (on its object or an ancestor, up to the next rigid body)
//   is part of that body; any other collider is its own body: static when nothing above it
//   moves by itself, else a kinematic body following its transform (sharing the group of the
//   rigid body or controller above it, so that it never touches them).
// - Size fields, isTrigger, the object's layer, scale and pose may change at any time; the
//   physics takes them over at its next step (or at Physics::syncTransforms()). The fields tell
//   the physics when written, so a step spends nothing on colliders nobody touched.
// - Disabling, deactivating or destroying it takes it out at once and silently: no exit
//   callback is sent for it.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/field_codec.hpp"
#include "platform/physics/contact.hpp"
#include "platform/physics/physics_types.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace rf {

class Physics;
class Rigidbody;
class CharacterController;

class Collider;

// A collider setting: reads as its value; a write that changes it tells its collider, whose
// physics then takes it over at its next step.
template <class T>
class ColliderField {
public:
  ColliderField(Collider* owner, T value) : owner_(owner), value_(std::move(value)) {}
  ColliderField(const ColliderField&) = delete;
  ColliderField& operator=(const ColliderField& other) { return *this = other.value_; }
  ColliderField& operator=(const T& value);

  operator const T&() const { return value_; }
  const T& get() const { return value_; }
  const T* operator->() const { return &value_; }

private:
  Collider* owner_;
  T value_;
};

// Scene data and instantiation write collider fields through their setter too.
template <class T>
struct FieldCodec<ColliderField<T>> {
  static std::string typeName() { return FieldCodec<T>::typeName(); }
  static void read(ColliderField<T>& out, const Json& j, FieldContext& ctx) {
    T v = out.get();
    FieldCodec<T>::read(v, j, ctx);
    out = v;
  }
  static T remap(const ColliderField<T>& v, const CloneMap& map) { return FieldCodec<T>::remap(v.get(), map); }
};

class Collider : public Component {
public:
  static constexpr const char* kTypeName = "Collider";
  static void describe(TypeBuilder<Collider>& b) { b.field("isTrigger", &Collider::isTrigger); }

  ColliderField<bool> isTrigger{this, false};  // reports overlaps and never pushes or is pushed

  // The rigid body this collider belongs to or rides on, if any.
  Rigidbody* attachedRigidbody() const;
  // The point of this collider nearest to `point` (the point itself when inside).
  Vec3 closestPoint(const Vec3& point) const;

  // The shape in the collider's own frame at the given scale; none for a shape the physics
  // builds itself (the character controller).
  virtual std::optional<ShapeDesc> shape(const Vec3& scale) const = 0;
  // Whether shape(scale) would give `applied` again; asked at every step, so types whose shape
  // is costly to build answer without building one.
  virtual bool shapeUnchanged(const std::optional<ShapeDesc>& applied, const Vec3& scale) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

protected:
  // Something shape() depends on changed: the physics builds the shape again at its next step.
  void edited();

private:
  friend class Physics;
  template <class>
  friend class ColliderField;
  // How the physics holds this collider.
  enum class Kind { None, Static, Follower, Member, Controller };
  struct Binding {
    Physics* physics = nullptr;       // set while registered
    std::size_t index = 0;            // in the physics' collider list
    Kind kind = Kind::None;
    BodyId body = 0;                  // its own body, or its rigid body's
    int shapeIndex = 0;
    Rigidbody* rigidbody = nullptr;   // owner when a member or follower of one
    CharacterController* controller = nullptr;  // owner when a follower of one
    std::uint64_t signature = 0;      // of the transform chain last seen
    std::uint64_t lineage = 0;        // its ancestors when its owners were last looked for
    std::uint64_t ownersEpoch = 0;    // the physics' owner epoch then
    std::optional<ShapeDesc> applied; // shape last handed to the physics
    Vec3 scale{1, 1, 1};
    int layer = 0;
    bool trigger = false;
    Vec3 relPosition{0, 0, 0};        // pose relative to its rigid body, when a member
    Quat relRotation{1, 0, 0, 0};
    bool moved = false;               // its transform or an ancestor changed since the last sync
    bool queued = false;              // on the physics' list of colliders to look at
  };
  Binding bind_;
};

template <class T>
ColliderField<T>& ColliderField<T>::operator=(const T& value) {
  if (!(value_ == value)) {
    value_ = value;
    owner_->edited();
  }
  return *this;
}

}  // namespace rf
