// PhysicsWorld's scene queries: rays, all hits along a ray, lines, swept spheres and capsules,
// sphere overlaps and capsule penetrations, each filtered by body and then by shape.
#include "platform/physics/physics_world.hpp"

#include "platform/physics/physics_world_impl.hpp"

#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>

namespace rf {

using namespace physics_detail;


namespace {

// What every query callback checks: the body (in the world, layers, triggers, the one ignored)
// before the narrow phase, and the reached shape's own layer after it.
struct QueryRules {
  // Both members are references, so the rules, and each callback holding a copy of them, must not
  // outlive the query call that built them.
  const PhysicsWorld::Impl& impl;
  const QueryFilter& filter;
  bool body(const btBroadphaseProxy* p) const {
    return impl.accepts(static_cast<const btCollisionObject*>(p->m_clientObject), filter);
  }
  // `reported` is the raw number from Bullet's hit. It has to pass through shapeIndex before it
  // can serve as an index into the body's shapes, -1 included. The body pointer is used unchecked,
  // so this is for objects that `body` has already let through.
  bool shape(const btCollisionObject* o, int reported) const {
    const Body& b = *bodyOf(o);
    return PhysicsWorld::Impl::acceptsShape(b, PhysicsWorld::Impl::shapeIndex(b, reported), filter);
  }
};

// Bullet names a compound's child in the triangle index of a hit's shape info.
int reportedShape(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

// Bullet flags whether a normal is already in world space. If it is not, only the rotation part of
// the object's transform is applied, because a direction must not be shifted by the object's
// position.
btVector3 worldNormal(const btCollisionObject* o, const btVector3& n, bool inWorld) {
  return inWorld ? n : o->getWorldTransform().getBasis() * n;
}

struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
  QueryRules rules;
  // Belongs to the same hit as the base class's fields: it is written just before the base records
  // that hit. It stays -1 when the hit carried no shape info.
  int shape = -1;
  ClosestRay(const btVector3& from, const btVector3& to, QueryRules r) : ClosestRayResultCallback(from, to), rules(r) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return rules.body(p); }
  // Returning the old fraction for a refused shape leaves the ray at its present length, so
  // something behind it can still be found. For example, a child on an unwanted layer at 0.3 is
  // passed over, and a floor at 0.6 then becomes the closest hit.
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
    const int reported = reportedShape(r.m_localShapeInfo);
    if (!rules.shape(r.m_collisionObject, reported)) return m_closestHitFraction;
    shape = reported;
    return ClosestRayResultCallback::addSingleResult(r, inWorld);
  }
};

// Built on the plain ray callback instead of the closest-hit one, because the closest fraction has
// to stay at its starting value. Lowering it would make Bullet skip everything farther along the
// ray.
struct AllRay : btCollisionWorld::RayResultCallback {
  struct Hit {
    const btCollisionObject* object;
    int shape;
    float fraction;
    btVector3 normal;
  };
  QueryRules rules;
  std::vector<Hit> hits;
  explicit AllRay(QueryRules r) : rules(r) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return rules.body(p); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
    const int reported = reportedShape(r.m_localShapeInfo);
    if (!rules.shape(r.m_collisionObject, reported)) return m_closestHitFraction;
    // Hits arrive in the order Bullet walks the scene, and one shape may add several, such as the
    // triangles of a mesh. Sorting and thinning out are left to raycastAll. The normal is turned
    // to world space now, while `inWorld` is at hand.
    hits.push_back({r.m_collisionObject, reported, r.m_hitFraction,
                    worldNormal(r.m_collisionObject, r.m_hitNormalLocal, inWorld)});
    // The base class's hasHit() looks at this pointer, so it is kept in step with the list.
    m_collisionObject = r.m_collisionObject;
    return m_closestHitFraction;  // keep going: every hit is wanted
  }
};

struct ClosestSweep : btCollisionWorld::ClosestConvexResultCallback {
  QueryRules rules;
  // Unit length, so its dot product with a unit surface normal is the cosine between the two.
  btVector3 dir;
  bool reportStartContacts;
  int shape = -1;
  ClosestSweep(const btVector3& from, const btVector3& to, QueryRules r, bool startContacts)
      : ClosestConvexResultCallback(from, to), rules(r), dir((to - from).normalized()),
        reportStartContacts(startContacts) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return rules.body(p); }
  // The first test compares the surface with the travel. Sliding along (1,0,0) over a floor with
  // normal (0,1,0) gives a dot product of 0, so the floor is passed over; falling along (0,-1,0)
  // gives -1 and the floor counts. A refused hit returns the old fraction, which leaves the sweep
  // at its present reach.
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool inWorld) override {
    // A surface the motion leaves or grazes does not stop it.
    if (worldNormal(r.m_hitCollisionObject, r.m_hitNormalLocal, inWorld).dot(dir) > -1e-4f) return m_closestHitFraction;
    // A fraction of zero means the shape was touching before it moved. sphereCast asks to look
    // past such contacts, while capsuleCast wants them reported as hits at distance zero.
    if (r.m_hitFraction <= 0 && !reportStartContacts) return m_closestHitFraction;
    const int reported = reportedShape(r.m_localShapeInfo);
    if (!rules.shape(r.m_hitCollisionObject, reported)) return m_closestHitFraction;
    shape = reported;
    return ClosestConvexResultCallback::addSingleResult(r, inWorld);
  }
};

struct ContactCollector : btCollisionWorld::ContactResultCallback {
  struct Point {
    const btCollisionObject* other;
    int shape;
    btVector3 normal;  // pushes the probe out of `other`
    float depth;
  };
  QueryRules rules;
  const btCollisionObject* probe;
  std::vector<Point> points;
  ContactCollector(QueryRules r, const btCollisionObject* p) : rules(r), probe(p) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return rules.body(p); }
  // Bullet may hand over the pair either way round, so the probe is looked for first, and the
  // other object, its shape number and the sign of the normal follow from that. The collected
  // points are the real result; the returned 0 carries no meaning here.
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet also makes points for shapes that are close but still apart, and those have a
    // positive distance. A distance of exactly zero is kept as a touch of depth 0.
    if (cp.getDistance() > 0) return 0;
    const bool probeIs0 = w0->getCollisionObject() == probe;
    const btCollisionObject* other = probeIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
    const int reported = probeIs0 ? index1 : index0;
    if (!rules.shape(other, reported)) return 0;
    // Bullet's normal points from the second object towards the first, which already pushes the
    // probe out when it is the first; otherwise it is negated. A distance of -0.03 becomes a depth
    // of 0.03.
    points.push_back({other, reported, probeIs0 ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB, -cp.getDistance()});
    return 0;
  }
};

// Every shape a probe shape placed at `center` touches.
std::vector<ContactCollector::Point> touching(PhysicsWorld::Impl& impl, btCollisionShape& shape, const Vec3& center,
                                              const QueryFilter& filter) {
  // The probe is a temporary object that is not added to the world. It only borrows `shape`, which
  // must stay alive until the contact test is done.
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
  ContactCollector cb({impl, filter}, &probe);
  impl.world.contactTest(&probe, cb);
  return std::move(cb.points);
}

// The direction need not be a unit vector, only longer than about 1e-6, so that normalizing it is
// meaningful. An infinite distance passes, because the callers cut it to kMaxQueryDistance.
bool castable(const Vec3& origin, const Vec3& direction, float maxDistance) {
  return finite(origin) && finite(direction) && !std::isnan(maxDistance) && maxDistance > 0 &&
         glm::dot(direction, direction) > 1e-12f;
}

}  // namespace

std::optional<BodyHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                const QueryFilter& filter) const {
  if (!castable(origin, direction, maxDistance)) return std::nullopt;
  const float len = std::min(maxDistance, kMaxQueryDistance);
  const Vec3 dir = glm::normalize(direction);
  const btVector3 from = bt(origin), to = bt(origin + dir * len);
  ClosestRay cb(from, to, {*impl_, filter});
  impl_->world.rayTest(from, to, cb);
  if (!cb.hasHit()) return std::nullopt;
  // The fraction is relative to the shortened length, not to the distance asked for: 0.25 of a 40
  // unit ray is reported as 10.
  return impl_->hit(cb.m_collisionObject, cb.shape, cb.m_hitPointWorld, cb.m_hitNormalWorld,
                    cb.m_closestHitFraction * len);
}

std::vector<BodyHit> PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 const QueryFilter& filter) const {
  std::vector<BodyHit> out;
  if (!castable(origin, direction, maxDistance)) return out;
  const float len = std::min(maxDistance, kMaxQueryDistance);
  const Vec3 dir = glm::normalize(direction);
  const btVector3 from = bt(origin), to = bt(origin + dir * len);
  AllRay cb({*impl_, filter});
  impl_->world.rayTest(from, to, cb);
  // The sort must come before the loop below, which keeps the first hit it meets on each shape and
  // so relies on that one being the nearest.
  std::sort(cb.hits.begin(), cb.hits.end(), [](const auto& a, const auto& b) { return a.fraction < b.fraction; });
  for (const auto& h : cb.hits) {
    const Body* b = bodyOf(h.object);
    const ShapeRef ref = impl_->refOf(*b, Impl::shapeIndex(*b, h.shape));
    // One entry per shape: a mesh struck at 3 and again at 7 is listed once, at 3. Equality looks
    // at body and shape index, so two children of one compound are listed separately.
    if (std::any_of(out.begin(), out.end(), [&](const BodyHit& o) { return o.collider == ref; })) continue;
    BodyHit hit;
    hit.distance = h.fraction * len;
    hit.point = origin + dir * hit.distance;
    hit.normal = toVec(h.normal.normalized());
    hit.collider = ref;
    out.push_back(hit);
  }
  return out;
}

// The raw difference is passed as the direction because raycast normalizes it. Two equal points
// give a zero direction and so no hit, and a line longer than kMaxQueryDistance is cut short
// there.
std::optional<BodyHit> PhysicsWorld::linecast(const Vec3& from, const Vec3& to, const QueryFilter& filter) const {
  return raycast(from, to - from, glm::length(to - from), filter);
}

namespace {
// Bullet's own convex sweep, less its per-call work that an upright, unrotated cast never needs
// (the swept rotation's bounds, the profiler): shapes are swept once per move and step.
struct SweepCandidates : btBroadphaseRayCallback {
  // The shape, both transforms and the callback are held by reference, so they must outlive the
  // walk through the broad phase.
  const btConvexShape& shape;
  const btTransform &from, &to;
  btCollisionWorld::ConvexResultCallback& result;
  SweepCandidates(const btConvexShape& s, const btTransform& f, const btTransform& t,
                  btCollisionWorld::ConvexResultCallback& r)
      : shape(s), from(f), to(t), result(r) {
    const btVector3 path = to.getOrigin() - from.getOrigin();
    const btVector3 dir = path.fuzzyZero() ? btVector3(0, 0, 0) : path.normalized();
    for (int i = 0; i < 3; ++i) {
      // The tree's box test multiplies by the inverse direction. A zero component gets a very
      // large number in place of a division by zero, and the signs tell the test which side of a
      // box the ray enters first.
      m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    // As `dir` is a unit vector, this is the length of the path: for (3,0,4), `dir` is (0.6,0,0.8)
    // and the product is 1.8 + 3.2 = 5.
    m_lambda_max = dir.dot(path);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    if (result.m_closestHitFraction == 0) return false;  // touching at the start: nothing is closer
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (result.needsCollision(o->getBroadphaseHandle()))
      btCollisionWorld::objectQuerySingle(&shape, from, to, o, o->getCollisionShape(), o->getWorldTransform(), result, 0);
    return true;
  }
};

std::optional<BodyHit> sweep(const PhysicsWorld::Impl& impl, const btConvexShape& shape, const Vec3& origin,
                                const Vec3& direction, float maxDistance, const QueryFilter& filter,
                                bool startContacts) {
  if (!castable(origin, direction, maxDistance)) return std::nullopt;
  const float len = std::min(maxDistance, kMaxQueryDistance);
  const Vec3 dir = glm::normalize(direction);
  const btTransform from(btQuaternion::getIdentity(), bt(origin));
  const btTransform to(btQuaternion::getIdentity(), bt(origin + dir * len));
  ClosestSweep cb(from.getOrigin(), to.getOrigin(), {impl, filter}, startContacts);
  SweepCandidates candidates(shape, from, to, cb);
  btVector3 boxMin, boxMax;
  // The shape's box about the origin is what the broad phase widens each stored box by. That lets
  // it treat the moving shape as a thin ray from start to end.
  shape.getAabb(btTransform::getIdentity(), boxMin, boxMax);
  // The broad phase's tree is only read; Bullet's interface just is not const.
  const_cast<btDbvtBroadphase&>(impl.broadphase).rayTest(from.getOrigin(), to.getOrigin(), candidates, boxMin, boxMax);
  if (!cb.hasHit()) return std::nullopt;
  return impl.hit(cb.m_hitCollisionObject, cb.shape, cb.m_hitPointWorld, cb.m_hitNormalWorld,
                  cb.m_closestHitFraction * len);
}
}  // namespace

// The comparison is written as a negation so that a NaN radius is refused too. Contacts at the
// start are ignored, so a sphere that begins against one wall can still report the next.
std::optional<BodyHit> PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                                   float maxDistance, const QueryFilter& filter) const {
  if (!(radius > 0) || !std::isfinite(radius)) return std::nullopt;
  const btSphereShape sphere(radius);
  return sweep(*impl_, sphere, origin, direction, maxDistance, filter, false);
}

std::optional<BodyHit> PhysicsWorld::capsuleCast(const Vec3& center, float radius, float height,
                                                    const Vec3& direction, float maxDistance,
                                                    const QueryFilter& filter) const {
  if (!(radius > 0) || !std::isfinite(radius) || !std::isfinite(height)) return std::nullopt;
  // Bullet wants the length between the cap centres, not the full height: height 1.8 with radius
  // 0.3 gives 1.2. A height below twice the radius gives 0, which leaves a sphere.
  const btCapsuleShape capsule(radius, std::max(0.0f, height - 2 * radius));
  return sweep(*impl_, capsule, center, direction, maxDistance, filter, true);
}

std::vector<ShapeRef> PhysicsWorld::overlapSphere(const Vec3& center, float radius, const QueryFilter& filter) const {
  std::vector<ShapeRef> out;
  if (!finite(center) || !(radius > 0) || !std::isfinite(radius)) return out;
  btSphereShape sphere(radius);
  for (const auto& p : touching(*impl_, sphere, center, filter)) {
    const Body* b = bodyOf(p.other);
    const ShapeRef ref = impl_->refOf(*b, Impl::shapeIndex(*b, p.shape));
    // The probe can have several contact points with one shape, so a reference is added only if it
    // is not in the list yet.
    if (std::none_of(out.begin(), out.end(), [&](const ShapeRef& o) { return o == ref; })) out.push_back(ref);
  }
  return out;
}

namespace {
// Calls `visit` with each broad-phase proxy whose box overlaps [lo, hi], both trees, until it
// answers false; false also when a tree is too deep for the fixed stack. (Bullet's own box walk
// allocates its stack on every call.)
template <class Visit>
bool eachOverlapping(const btDbvtBroadphase& broadphase, const btVector3& lo, const btVector3& hi, Visit&& visit) {
  const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
  constexpr int kStack = 128;
  const btDbvtNode* stack[kStack];
  for (const btDbvt& tree : broadphase.m_sets) {
    if (!tree.m_root) continue;
    int depth = 0;
    stack[depth++] = tree.m_root;
    // A depth-first walk. Each inner node frees one slot and fills two, so the stack grows by at
    // most one entry per level of the tree.
    while (depth > 0) {
      const btDbvtNode* n = stack[--depth];
      if (!Intersect(n->volume, box)) continue;
      if (n->isleaf()) {
        if (!visit(static_cast<const btBroadphaseProxy*>(n->data))) return false;
        continue;
      }
      // Giving up counts as a refusal, which capsuleClear passes on as "not clear" instead of
      // overlooking bodies it did not reach.
      if (depth + 2 > kStack) return false;
      stack[depth++] = n->childs[0];
      stack[depth++] = n->childs[1];
    }
  }
  return true;
}
}  // namespace

// True means that every accepted body near the capsule was measured and found far enough away.
// False covers both a body that is too close and a case this quick test cannot decide, including
// invalid input.
bool PhysicsWorld::capsuleClear(const Vec3& center, float radius, float height, float clearance,
                                const QueryFilter& filter) const {
  if (!finite(center) || !(radius > 0) || !std::isfinite(radius) || !std::isfinite(height) || !std::isfinite(clearance) ||
      clearance < 0)
    return false;
  const btCapsuleShape capsule(radius, std::max(0.0f, height - 2 * radius));
  const btTransform at(btQuaternion::getIdentity(), bt(center));
  btVector3 lo, hi;
  capsule.getAabb(at, lo, hi);
  const btVector3 reach(clearance, clearance, clearance);  // bodies just beyond its box count too
  lo -= reach;
  hi += reach;
  btVoronoiSimplexSolver simplex;
  return eachOverlapping(impl_->broadphase, lo, hi, [&](const btBroadphaseProxy* proxy) {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // Here true means "carry on with the next proxy" and false ends the walk, so a filtered body
    // must answer true.
    if (!impl_->accepts(o, filter)) return true;
    const btCollisionShape* shape = o->getCollisionShape();
    if (!shape->isConvex()) return false;  // meshes and compounds: only the full test can tell
    const auto* convex = static_cast<const btConvexShape*>(shape);
    // Closest points only, no penetration depth: overlapping shapes give no result, which is
    // "not clear" as well.
    btGjkPairDetector gjk(&capsule, convex, capsule.getShapeType(), convex->getShapeType(), capsule.getMargin(),
                          convex->getMargin(), &simplex, nullptr);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = at;
    input.m_transformB = o->getWorldTransform();
    btPointCollector out;
    gjk.getClosestPoints(input, out, nullptr);
    // With a clearance of 0.05, a gap of 0.06 lets the walk go on and a gap of 0.04 ends it. A gap
    // equal to the clearance still counts as clear.
    return out.m_hasResult && out.m_distance >= clearance;
  });
}

// Contact points are not merged by shape, unlike in overlapSphere: a capsule lying on a box may
// give several entries for it, each with its own normal and depth.
std::vector<PhysicsWorld::Penetration> PhysicsWorld::capsulePenetrations(const Vec3& center, float radius,
                                                                         float height,
                                                                         const QueryFilter& filter) const {
  std::vector<Penetration> out;
  if (!finite(center) || !(radius > 0) || !std::isfinite(radius) || !std::isfinite(height)) return out;
  btCapsuleShape capsule(radius, std::max(0.0f, height - 2 * radius));
  for (const auto& p : touching(*impl_, capsule, center, filter)) {
    const Body* b = bodyOf(p.other);
    // A normal this short has no usable direction, and normalizing it would divide by almost zero.
    if (p.normal.length2() < 1e-12f) continue;
    out.push_back({toVec(p.normal.normalized()), p.depth, impl_->refOf(*b, Impl::shapeIndex(*b, p.shape))});
  }
  return out;
}

}  // namespace rf
