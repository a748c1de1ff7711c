#include "platform/physics/round_pair_algorithm.hpp"

#include <algorithm>
#include <new>

namespace rf::physics_detail {

namespace {

// A sphere or capsule as a segment (a point for a sphere) and a radius, in world space.
struct Round {
  btVector3 from, to;
  btScalar radius;
};

Round roundOf(const btCollisionObjectWrapper& w) {
  const btTransform& t = w.getWorldTransform();
  const btCollisionShape* s = w.getCollisionShape();
  if (s->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
    const auto* c = static_cast<const btCapsuleShape*>(s);
    const btVector3 half = t.getBasis().getColumn(c->getUpAxis()) * c->getHalfHeight();
    return {t.getOrigin() - half, t.getOrigin() + half, c->getRadius()};
  }
  return {t.getOrigin(), t.getOrigin(), static_cast<const btSphereShape*>(s)->getRadius()};
}

}  // namespace

RoundPairAlgorithm::RoundPairAlgorithm(btPersistentManifold* shared, const btCollisionAlgorithmConstructionInfo& ci,
                                       const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                                       bool sphereSecond)
    : btActivatingCollisionAlgorithm(ci, a, b), manifold_(shared), sphereSecond_(sphereSecond) {
  if (!manifold_) {
    manifold_ = m_dispatcher->getNewManifold(a->getCollisionObject(), b->getCollisionObject());
    ownManifold_ = true;
  }
}

RoundPairAlgorithm::~RoundPairAlgorithm() {
  if (ownManifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
}

void RoundPairAlgorithm::processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                                          const btDispatcherInfo&, btManifoldResult* out) {
  if (!manifold_) return;
  out->setPersistentManifold(manifold_);
  const btCollisionObjectWrapper& sphereSide = sphereSecond_ ? *b : *a;
  const btCollisionObjectWrapper& otherSide = sphereSecond_ ? *a : *b;
  const btVector3 centre = sphereSide.getWorldTransform().getOrigin();
  const btScalar sphereRadius = static_cast<const btSphereShape*>(sphereSide.getCollisionShape())->getRadius();
  const Round other = roundOf(otherSide);
  const btVector3 segment = other.to - other.from;
  const btScalar len2 = segment.length2();
  const btScalar t = len2 > SIMD_EPSILON ? std::clamp((centre - other.from).dot(segment) / len2, btScalar(0), btScalar(1)) : 0;
  const btVector3 nearest = other.from + segment * t;
  const btVector3 diff = centre - nearest;  // from the other towards the sphere
  const btScalar len = diff.length();
  const btScalar distance = len - sphereRadius - other.radius;

  // Only where the pair has the manifold to itself (not a compound's child) may it be rewritten.
  const bool trigger = ownManifold_ && (!a->getCollisionObject()->hasContactResponse() ||
                                        !b->getCollisionObject()->hasContactResponse());
  if (distance > out->m_closestPointDistanceThreshold) {
    if (trigger) manifold_->clearManifold();
    else out->refreshContactPoints();
    return;
  }
  btVector3 towardsSphere(0, 1, 0);
  if (len > SIMD_EPSILON) {
    towardsSphere = diff / len;
  } else if (len2 > SIMD_EPSILON) {
    btVector3 across, unused;  // on the capsule's axis: out sideways
    btPlaneSpace1(segment.normalized(), across, unused);
    towardsSphere = across;
  }
  // The result wants the normal on the second body pointing to the first, and the point on the
  // second body.
  const btVector3 normal = sphereSecond_ ? -towardsSphere : towardsSphere;
  const btVector3 onSecond = sphereSecond_ ? centre - towardsSphere * sphereRadius : nearest + towardsSphere * other.radius;
  if (trigger && manifold_->getNumContacts() == 1) {
    // A trigger's one point moves with the pair (its manifold names the bodies in this order).
    btManifoldPoint& p = manifold_->getContactPoint(0);
    p.m_normalWorldOnB = normal;
    p.m_positionWorldOnB = onSecond;
    p.m_positionWorldOnA = onSecond + normal * distance;
    p.m_distance1 = distance;
    return;
  }
  if (trigger) manifold_->clearManifold();
  out->addContactPoint(normal, onSecond, distance);
  if (!trigger) out->refreshContactPoints();
}

btCollisionAlgorithm* RoundPairAlgorithm::CreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                                               const btCollisionObjectWrapper* a,
                                                                               const btCollisionObjectWrapper* b) {
  void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(RoundPairAlgorithm));
  return new (memory) RoundPairAlgorithm(ci.m_manifold, ci, a, b, m_swapped);
}

}  // namespace rf::physics_detail
