// Collider registration with its world's physics, and the hit records' object look-ups.
#include "platform/physics/collider.hpp"

#include "platform/core/world.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigidbody.hpp"

namespace rf {

// Colliders hand themselves to their world's physics service when enabled and leave it when
// disabled or destroyed; bind_.physics tells whether they are registered. An edit only queues the
// collider, and its shape is compared and rebuilt at the next sync. The hit records look up their
// object through the collider's binding when asked, so the answer follows the collider's owner at
// that moment and not the one at the time of the hit.
void Collider::OnEnable() { world().service<Physics>().add(*this); }

void Collider::OnDisable() {
  if (bind_.physics) bind_.physics->remove(*this);
}

void Collider::OnDestroy() {
  // After a disable the pointer is already cleared by Physics::remove, so leaving twice does
  // nothing.
  if (bind_.physics) bind_.physics->remove(*this);
}

void Collider::edited() {
  if (bind_.physics) bind_.physics->queue(*this);
}

bool Collider::shapeUnchanged(const std::optional<ShapeDesc>& applied, const Vec3& scale) const {
  const std::optional<ShapeDesc> a = shape(scale);
  const std::optional<ShapeDesc>& b = applied;
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  // The mesh is compared by pointer: equal triangles in another object count as a change.
  return a->type == b->type && a->center == b->center && a->rotation == b->rotation &&
         a->halfExtents == b->halfExtents && a->radius == b->radius && a->height == b->height &&
         a->axis == b->axis && a->mesh == b->mesh;
}

Rigidbody* Collider::attachedRigidbody() const { return bind_.rigidbody; }

Vec3 Collider::closestPoint(const Vec3& point) const {
  if (!bind_.physics || !bind_.body) return point;
  return bind_.physics->bodies().closestPoint(bind_.body, point);
}

namespace {
Transform& bodyTransform(Collider* c) {
  Rigidbody* rb = c->attachedRigidbody();
  return rb ? rb->transform() : c->transform();
}
}  // namespace

Rigidbody* RaycastHit::rigidbody() const { return collider->attachedRigidbody(); }
Transform& RaycastHit::transform() const { return bodyTransform(collider); }
GameObject& RaycastHit::gameObject() const { return transform().gameObject(); }

Transform& Collision::transform() const { return bodyTransform(collider); }
GameObject& Collision::gameObject() const { return transform().gameObject(); }

Rigidbody* ControllerColliderHit::rigidbody() const { return collider->attachedRigidbody(); }
Transform& ControllerColliderHit::transform() const { return collider->transform(); }
GameObject& ControllerColliderHit::gameObject() const { return collider->gameObject(); }

}  // namespace rf
