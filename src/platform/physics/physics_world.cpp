// PhysicsWorld on Bullet: one btDiscreteDynamicsWorld, bodies as btRigidBody with one shape or
// a compound, a broad-phase filter for layers and groups, and contact tracking over the
// dispatcher's manifolds after every step.
#include "platform/physics/physics_world.hpp"

#include "platform/physics/physics_world_impl.hpp"
#include "platform/physics/shape.hpp"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>

namespace rf {

using namespace physics_detail;

namespace {

// A mesh with every triangle that indexes past the vertices or holds a non-finite vertex left
// out; the original when it is already clean.
std::shared_ptr<const TriangleMesh> cleanMesh(const std::shared_ptr<const TriangleMesh>& m) {
  // A null mesh stays null. For the rest, the first pass only looks for a reason to copy: it stops
  // at the first bad index or vertex, and a mesh without one is returned as is, still shared.
  if (!m) return nullptr;
  bool clean = m->indices.size() % 3 == 0;
  for (std::size_t i = 0; clean && i < m->indices.size(); ++i)
    clean = m->indices[i] < m->vertices.size() && finite(m->vertices[m->indices[i]]);
  if (clean) return m;
  auto out = std::make_shared<TriangleMesh>();
  // The vertices are copied whole, bad ones included, so that the surviving indices keep their
  // meaning.
  out->vertices = m->vertices;
  // One or two indices left over at the end are dropped: with 8 indices the loop takes the
  // triangles at 0 and 3, then stops because 6 + 2 is not below 8.
  for (std::size_t t = 0; t + 2 < m->indices.size(); t += 3) {
    bool ok = true;
    for (int k = 0; k < 3; ++k) {
      const auto i = m->indices[t + k];
      // The range test comes first, so a vertex is read only when its index is valid.
      ok = ok && i < m->vertices.size() && finite(m->vertices[i]);
    }
    if (ok) out->indices.insert(out->indices.end(), m->indices.begin() + t, m->indices.begin() + t + 3);
  }
  return out;
}

// The box bounding a mesh, for the rare dynamic body given a mesh (Bullet cannot simulate one).
ShapeDesc meshBounds(const ShapeDesc& s) {
  // Starting from a copy keeps the layer, user pointer, centre and rotation, so hits on the box
  // still lead back to the same owner.
  ShapeDesc box = s;
  box.type = ShapeType::Box;
  box.mesh = nullptr;
  if (!s.mesh || s.mesh->vertices.empty()) return shape::sanitized(box);
  // The bounds start inside out. If no finite vertex pulls them in, `lo` stays above `hi`, and the
  // test below falls back to the box size already in the description.
  Vec3 lo(1e30f), hi(-1e30f);
  for (const auto& v : s.mesh->vertices)
    if (finite(v)) lo = glm::min(lo, v), hi = glm::max(hi, v);
  if (lo.x > hi.x) return shape::sanitized(box);
  // The middle of the bounds is in the mesh's own frame, so it is rotated before being added to
  // the centre. Vertices from 0 to 2 along x give a middle of 1 and a half extent of 1.
  box.center = s.center + s.rotation * ((lo + hi) * 0.5f);
  box.halfExtents = (hi - lo) * 0.5f;
  return shape::sanitized(box);
}

}  // namespace

// Makes the Bullet shape in its own frame only; the caller deals with the centre and rotation. For
// a mesh it also stores on the body the data that the shape points into.
std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::makeShape(Body& b, const ShapeDesc& s) {
  switch (s.type) {
    case ShapeType::Box: {
      auto box = std::make_unique<btBoxShape>(bt(s.halfExtents));
      // The default margin would eat small boxes (grenades, bullets): keep it a fraction.
      const float minHalf = std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z});
      // A smallest half extent of 0.05 gives a margin of 0.01. From 0.2 upwards the margin stays
      // at 0.04.
      box->setMargin(std::min(0.04f, 0.2f * minHalf));  // keeps the outer size
      return box;
    }
    case ShapeType::Sphere:
      return std::make_unique<btSphereShape>(s.radius);
    case ShapeType::Capsule: {
      // Bullet's capsules take the distance between the cap centres, which is twice the half
      // segment.
      const float cyl = 2 * shape::capsuleHalfSegment(s);
      if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(s.radius, cyl);
      if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(s.radius, cyl);
      return std::make_unique<btCapsuleShape>(s.radius, cyl);
    }
    case ShapeType::Mesh: {
      auto mesh = cleanMesh(s.mesh);
      // An unusable mesh still yields a shape, so the children stay in step with the body's shape
      // list and the indices in hits remain right.
      if (!mesh || mesh->triangleCount() == 0) return std::make_unique<btEmptyShape>();
      // The array copies nothing: it points straight into the index and vertex storage of `mesh`.
      // The casts only drop const, which Bullet's interface does not accept.
      auto array = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(mesh->triangleCount()),
          reinterpret_cast<int*>(const_cast<std::uint32_t*>(mesh->indices.data())),
          static_cast<int>(3 * sizeof(std::uint32_t)), static_cast<int>(mesh->vertices.size()),
          const_cast<btScalar*>(&mesh->vertices[0].x), static_cast<int>(sizeof(Vec3)));
      auto shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
      // The triangle shape refers to the array and the array to the mesh, so the body keeps both
      // for as long as it keeps the shape. Moving the pointers leaves the objects where they are.
      b.meshArrays.push_back(std::move(array));
      b.meshes.push_back(std::move(mesh));
      return shape;
    }
  }
  return std::make_unique<btEmptyShape>();
}

// Replaces the body's shapes and everything derived from them. `in` must not be the body's own
// list, which is cleared first; this is why setType and setMass hand in a copy. The rigid body
// still points at the old root afterwards, until the caller sets the new one.
void PhysicsWorld::Impl::buildShapes(Body& b, const std::vector<ShapeDesc>& in) {
  b.shapes.clear();
  for (const auto& s : in) {
    ShapeDesc c = shape::sanitized(s);
    if (c.type == ShapeType::Mesh && b.type == BodyType::Dynamic) c = meshBounds(c);
    // A layer number past the last one becomes -1, which means the body's own layer.
    if (c.layer >= kLayerCount) c.layer = -1;
    b.shapes.push_back(c);
  }
  b.updateQueryLayers();
  // The shapes go first, then the arrays they refer to, then the meshes behind those arrays, so
  // nothing is freed while something still points at it.
  b.children.clear();
  b.meshArrays.clear();
  b.meshes.clear();
  b.compound.reset();
  b.offset.setIdentity();

  if (b.shapes.size() == 1) {
    // A single shape needs no compound: its placement moves into the body's offset instead. With
    // the body at height 5 and the shape's centre 1 above it, Bullet's body sits at height 6.
    b.offset = bt(b.shapes[0].center, b.shapes[0].rotation);
    b.children.push_back(makeShape(b, b.shapes[0]));
    b.root = b.children[0].get();
    return;
  }
  // Bullet takes a body's origin as its centre of mass, so a dynamic compound is shifted to the
  // volume-weighted mean of its shape centres. Volumes 1 and 3 with centres at x = 0 and x = 4
  // give 12 / 4 = 3.
  if (b.type == BodyType::Dynamic && !b.shapes.empty()) {
    Vec3 sum(0);
    float total = 0;
    for (const auto& s : b.shapes) {
      // The small floor keeps the total above zero, even if every shape has no volume, so the
      // division below is defined.
      const float v = std::max(shape::volume(s), 1e-9f);
      sum += s.center * v;
      total += v;
    }
    b.offset.setOrigin(bt(sum / total));
  }
  b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.shapes.size()));
  // The children are placed relative to the shifted origin, which cancels the offset carried by
  // the rigid body and leaves the shapes where their descriptions put them. They are added in list
  // order, so a child's number is also its shape index.
  const btTransform inv = b.offset.inverse();
  for (const auto& s : b.shapes) {
    b.children.push_back(makeShape(b, s));
    b.compound->addChildShape(inv * bt(s.center, s.rotation), b.children.back().get());
  }
  b.root = b.compound.get();
}

// Copies the stored settings of `b` into Bullet's body. It reads the root shape for inertia and
// size, so it has to run after buildShapes and after the rigid body has been created.
void PhysicsWorld::Impl::applyMassAndFlags(Body& b) {
  btRigidBody& rb = *b.rb;
  const bool dynamic = b.type == BodyType::Dynamic;
  // Bullet treats zero mass as immovable. The floor keeps a dynamic body dynamic, and the other
  // types get zero on purpose.
  const float m = dynamic ? std::max(b.mass, 1e-4f) : 0.0f;
  btVector3 inertia(0, 0, 0);
  if (dynamic && b.hasShapes()) b.root->calculateLocalInertia(m, inertia);
  // Without shapes there is nothing to compute inertia from. Zero would mean that the body cannot
  // rotate, so a simple non-zero value stands in.
  if (dynamic && !b.hasShapes()) inertia = btVector3(m, m, m);
  rb.setMassProps(m, inertia);
  rb.updateInertiaTensor();
  // Read after setMassProps, which sets or clears Bullet's static flag by the mass. Only the two
  // flags managed here are cleared, so that one survives.
  int flags = rb.getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (b.type == BodyType::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  rb.setCollisionFlags(flags);
  rb.setAngularFactor(b.freezeRotation || !dynamic ? 0.0f : 1.0f);
  rb.setDamping(std::clamp(b.linearDamping, 0.0f, 1.0f), std::clamp(b.angularDamping, 0.0f, 1.0f));
  rb.setFriction(b.friction);
  rb.setRestitution(b.restitution);
  // Bullet keeps gravity as a force multiplied by mass, so it is set again once the new mass is in
  // place.
  applyGravity(b);
  if (dynamic && b.hasShapes()) {
    // Small fast bodies (grenades, missiles) would tunnel through thin walls in one step.
    btVector3 lo, hi;
    b.root->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 size = hi - lo;
    // The thinnest side decides. A body 0.1 thick gets the swept test once it moves more than 0.05
    // in a step, using a sphere of radius 0.04 that fits inside it.
    const float minSize = std::max(0.01f, std::min({size.x(), size.y(), size.z()}));
    rb.setCcdMotionThreshold(0.5f * minSize);
    rb.setCcdSweptSphereRadius(0.4f * minSize);
  } else {
    rb.setCcdMotionThreshold(0);
  }
}

// The flag matters as much as the value: without it, Bullet would give a body that opted out the
// world's gravity again when the body is added or the world's gravity changes.
void PhysicsWorld::Impl::applyGravity(Body& b) {
  btRigidBody& rb = *b.rb;
  if (b.type == BodyType::Dynamic && b.useGravity) {
    rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(world.getGravity());
  } else {
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(btVector3(0, 0, 0));
  }
}

// Safe to call at any time for a body that is already in, disabled or without shapes, since it
// then does nothing. Callers such as createBody and rebuild rely on this and do not test for it
// themselves.
void PhysicsWorld::Impl::addToWorld(Body& b) {
  if (b.inWorld || !b.enabled || !b.hasShapes()) return;
  world.addRigidBody(b.rb.get());
  b.inWorld = true;
  if (b.type != BodyType::Static) addMoving(b);
  if (b.type == BodyType::Static) {
    // Islands never visit a static body: it must not carry the marks of a dynamic past.
    b.rb->setIslandTag(-1);
    b.rb->setCompanionId(-1);
    b.rb->setHitFraction(1);
  } else {
    // A kinematic body left where it is falls asleep like a dynamic one; placing it wakes it.
    b.rb->forceActivationState(ACTIVE_TAG);
    b.rb->activate(true);
  }
  applyGravity(b);  // adding resets it to the world's
  changed(b);
}

void PhysicsWorld::Impl::removeFromWorld(Body& b) {
  if (!b.inWorld) return;
  // Has to come before the removal, which throws away the manifolds that tell who was touching
  // this body.
  wakeTouching(b);
  world.removeRigidBody(b.rb.get());
  b.inWorld = false;
  removeMoving(b);
}

// Re-creates the body's broad-phase entry, so pairs are filtered again after a change of
// layer, trigger flag or matrix. Tracked pairs stay; the next step confirms or ends them.
void PhysicsWorld::Impl::refilter(Body& b) {
  if (!b.inWorld) return;
  world.refreshBroadphaseProxy(b.rb.get());
  changed(b);
}

// Shape, type and mass changes: Bullet wants the body out of the world meanwhile.
void PhysicsWorld::Impl::rebuild(Body& b, const std::vector<ShapeDesc>& shapes) {
  // Remembers whether the body was in the world, so that a disabled one is not added by a change
  // of shape.
  const bool was = b.inWorld;
  if (was) {
    world.removeRigidBody(b.rb.get());
    b.inWorld = false;
    removeMoving(b);
  }
  // The old offset is undone here, before buildShapes replaces it, to get the pose the owner
  // knows. With the body at 5 and an offset of 1, Bullet holds 6; a new offset of 2 makes that 7,
  // and the body is still at 5.
  const btTransform pose = b.rb->getWorldTransform() * b.offset.inverse();
  const btVector3 v = b.rb->getLinearVelocity(), w = b.rb->getAngularVelocity();
  buildShapes(b, shapes);
  // The previous root was freed in buildShapes, so nothing may use the rigid body's shape before
  // this line.
  b.rb->setCollisionShape(b.root);
  b.rb->setWorldTransform(pose * b.offset);
  b.rb->setInterpolationWorldTransform(pose * b.offset);
  applyMassAndFlags(b);
  if (b.type == BodyType::Dynamic) {
    b.rb->setLinearVelocity(v);
    b.rb->setAngularVelocity(w);
  } else {
    // A static or kinematic body must not keep the velocity it had while it was dynamic.
    b.rb->setLinearVelocity(btVector3(0, 0, 0));
    b.rb->setAngularVelocity(btVector3(0, 0, 0));
  }
  // Pairs naming shapes that no longer exist are dropped without an exit.
  forgetPairs(b.id, static_cast<int>(b.shapes.size()));
  if (was) addToWorld(b);
}

// Drops tracked pairs of a body (from shape `fromShape` on) without reporting exits.
void PhysicsWorld::Impl::forgetPairs(BodyId id, int fromShape) {
  // A key holds its two shapes in sorted order, so the body can be on either side. With
  // `fromShape` 2, the pairs of shapes 0 and 1 stay. Erasing keeps the order of the rest, which
  // the binary searches need.
  std::erase_if(touching, [&](const Touching& t) {
    const bool lo = bodyIdOf(t.key.lo) == id && shapeOf(t.key.lo) >= fromShape;
    const bool hi = bodyIdOf(t.key.hi) == id && shapeOf(t.key.hi) >= fromShape;
    return lo || hi;
  });
}

// Bodies resting on one that goes away must fall, not sleep in the air.
void PhysicsWorld::Impl::wakeTouching(Body& b) {
  // Looks through the manifolds for those that have this body on one side and wakes the dynamic
  // body on the other. It works only while this body is still in the world.
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject* other = nullptr;
    if (m->getBody0() == b.rb.get()) other = m->getBody1();
    if (m->getBody1() == b.rb.get()) other = m->getBody0();
    if (Body* o = bodyOf(other); o && o->type == BodyType::Dynamic) o->rb->activate(true);
  }
}

void PhysicsWorld::Impl::placed(Body& b) {
  // Refreshes the body's box in the broad phase at once, so that queries made before the next step
  // find it in its new place.
  if (b.inWorld) world.updateSingleAabb(b.rb.get());
  if (b.type == BodyType::Dynamic) b.rb->activate(true);
  changed(b);
}

namespace {

// Binary search in a vector sorted by `key`.
template <class V, class K>
auto findKey(V& v, const K& key) {
  auto it = std::lower_bound(v.begin(), v.end(), key, [](const auto& e, const auto& k) { return e.key < k; });
  return it != v.end() && it->key == key ? it : v.end();
}

// Sorts by key keeping, of each key, only its first entry in gathering order.
template <class V>
void keepFirstPerKey(V& v) {
  // std::sort may reorder equal keys, so `order` breaks the tie. Entries (B,0), (A,2), (A,1) sort
  // to (A,1), (A,2), (B,0), and the erase below leaves (A,1) and (B,0).
  std::sort(v.begin(), v.end(), [](const auto& x, const auto& y) {
    return x.key < y.key || (x.key == y.key && x.order < y.order);
  });
  v.erase(std::unique(v.begin(), v.end(), [](const auto& x, const auto& y) { return x.key == y.key; }), v.end());
}

}  // namespace

// Turns Bullet's manifolds into this step's events. Points are gathered into `found`, sorted by
// pair, merged with the sorted list of pairs that touched before, and then reported. The scratch
// lists are members, so their memory is reused from step to step.
void PhysicsWorld::Impl::trackContacts() {
  events.clear();
  // The manifold points close enough to keep a pair touching, in manifold order. Whether a pair
  // touched before (and so which of its points counts) is settled afterwards, in one pass along
  // both sorted lists rather than a search per pair.
  found.clear();
  nextApproaching.clear();
  std::uint32_t seq = 0;
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    Body* a = bodyOf(m->getBody0());
    Body* b = bodyOf(m->getBody1());
    if (!a || !b || !a->inWorld || !b->inWorld || m->getNumContacts() == 0) continue;
    const bool trigger = a->trigger || b->trigger;
    const float keep = trigger ? kTriggerKeep : kSolidKeep, enter = trigger ? kTriggerEnter : kSolidEnter;
    // Between two single shapes every point names the same pair: past its first point closer
    // than `keep` and its first one closer than `enter`, the rest never count.
    const bool onePair = !a->compound && !b->compound;
    // What is still worth looking for in this manifold. Once all three are false, the remaining
    // points cannot change the result and the loop ends.
    bool wantApproach = false, wantKeep = true, wantEnter = true;
    PairKey key{};
    ShapeKey ka = 0, kb = 0;
    for (int j = 0; j < m->getNumContacts() && (wantApproach || wantKeep || wantEnter); ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      // With a compound on either side, each point may belong to another pair of children, so the
      // key is worked out anew for every point.
      if (j == 0 || !onePair) {
        const int sa = shapeIndex(*a, p.m_index0), sb = shapeIndex(*b, p.m_index1);
        // The layers of the shapes are tested here, as they may differ from the bodies' layers. A
        // pair refused at this point gives no events, although the bodies can still push each
        // other.
        if (!(matrix[a->layerOf(sa)] & layerBit(b->layerOf(sb)))) {
          if (onePair) break;
          continue;
        }
        ka = keyOf(a->id, sa);
        kb = keyOf(b->id, sb);
        // The smaller key goes first, so a pair has the same key whichever body Bullet lists
        // first.
        key = {std::min(ka, kb), std::max(ka, kb)};
        wantApproach = !trigger && findKey(touching, key) == touching.end();
        wantKeep = wantEnter = true;
      }
      const float d = p.getDistance();
      if (wantApproach && d < kSolidKeep) {
        auto seen = findKey(approaching, key);
        const Vec3 v = velocityBefore(*a) - velocityBefore(*b);
        // Remembers how fast a solid pair was closing before contact slows it. A velocity stored
        // on an earlier step wins over today's. It is kept as lower key against higher: if `a`
        // moves at 3 and `b` rests, it is 3 when `a` has the lower key and -3 when not.
        nextApproaching.push_back({key, seen != approaching.end() ? seen->velocity : (ka == key.lo ? v : -v), seq++});
        wantApproach = !onePair;
      }
      if (!(d < keep) || (!wantKeep && !(wantEnter && d < enter))) continue;
      found.push_back({key, m, static_cast<std::uint8_t>(j), d < enter});
      // For a single pair, the first point within `keep` is recorded, and after that only a first
      // one within `enter`. If one point meets both limits, the search is over.
      if (onePair) wantKeep = false, wantEnter = wantEnter && !(d < enter);
    }
  }
  keepFirstPerKey(nextApproaching);
  byKey.clear();
  // Only positions are sorted. `found` itself stays in gathering order, which is the order in
  // which the events are sent out later.
  for (std::uint32_t k = 0; k < found.size(); ++k) byKey.push_back({found[k].key, k});
  std::sort(byKey.begin(), byKey.end(),
            [](const KeyAt& x, const KeyAt& y) { return x.key < y.key || (x.key == y.key && x.at < y.at); });
  // Walk the points by pair alongside the pairs touching before: a pair that touched keeps
  // its first point closer than `keep`, a new one needs a point closer than `enter`; a trigger
  // pair gone from the points has left.
  // While every pair keeps touching and none starts, the list is updated where it stands
  // instead of being written out again.
  nextTouching.clear();
  picks.assign(found.size(), kNotPicked);
  // Holds pointers into `touching`, so these entries must survive until the exit events have been
  // made. Updating in place does not overwrite them, because it stops at the first pair that went
  // missing.
  exits.clear();
  bool inPlace = true;
  std::size_t kept = 0;  // while in place: the leading pairs of `touching` already updated
  auto old = touching.begin();
  for (std::size_t i = 0; i < byKey.size();) {
    const PairKey key = byKey[i].key;
    std::size_t end = i;
    while (end < byKey.size() && byKey[end].key == key) ++end;
    // Old pairs with a smaller key than the current one had no point this step. Triggers are noted
    // as exits; solid pairs end without an event.
    for (; old != touching.end() && old->key < key; ++old)
      if (old->touch.trigger) exits.push_back(&old->touch);
    const bool was = old != touching.end() && old->key == key;
    std::size_t first = end;
    // Each gathered point is already closer than `keep`, so a pair that was touching takes its
    // first one. A new pair needs its first entering point, and without one it stays out of the
    // list.
    for (std::size_t k = i; k < end && first == end; ++k)
      if (was || found[byKey[k].at].entering) first = k;
    if (first != end) {
      const Touch t = touchOf(found[byKey[first].at]);
      // Updating in place works only while nothing was lost or added before this pair, which is
      // when its old position equals the number kept so far.
      if (inPlace && was && static_cast<std::size_t>(old - touching.begin()) == kept) {
        touching[kept++].touch = t;
      } else {
        // The first difference switches to writing a new list, starting with the pairs already
        // updated. With A, B, C before and points for A and C now, A is updated in place, then the
        // new list starts as A and receives C.
        if (inPlace) nextTouching.assign(touching.begin(), touching.begin() + static_cast<std::ptrdiff_t>(kept));
        inPlace = false;
        nextTouching.push_back({key, t});
      }
      picks[byKey[first].at] = was ? kPickedAgain : kPickedNew;
    } else if (was && old->touch.trigger) {
      exits.push_back(&old->touch);
    }
    if (was) ++old;
    i = end;
  }
  for (; old != touching.end(); ++old)
    if (old->touch.trigger) exits.push_back(&old->touch);
  // Pairs at the end of the old list had no points, so the list has to shrink. If there were no
  // points at all, `kept` is 0 and the new list is empty.
  if (inPlace && kept != touching.size()) {
    nextTouching.assign(touching.begin(), touching.begin() + static_cast<std::ptrdiff_t>(kept));
    inPlace = false;
  }
  const std::vector<Touching>& now = inPlace ? touching : nextTouching;
  // Events in the order the pairs first showed up.
  for (std::size_t k = 0; k < found.size(); ++k) {
    if (picks[k] == kNotPicked) continue;
    const Touch t = touchOf(found[k]);
    const bool was = picks[k] == kPickedAgain;
    if (t.trigger) {
      // The check can silence a stay event, but the pair remains tracked, so its exit is still
      // reported later. With no check set, every continuing trigger pair is reported.
      if (was && stayCheck) {
        const ContactEvent e = event(ContactKind::TriggerStay, t);
        if (stayCheck(stayCheckContext, e.a, e.b)) events.push_back(e);
        continue;
      }
      events.push_back(event(was ? ContactKind::TriggerStay : ContactKind::TriggerEnter, t));
    } else if (!was) {
      // Solid pairs are reported only when they start; a continuing contact gives no event.
      events.push_back(event(ContactKind::CollisionEnter, t));
      // Relative velocity of the lower key against the higher one, turned to first vs second.
      auto near = findKey(nextApproaching, found[k].key);
      const Vec3 v = near != nextApproaching.end() ? near->velocity : Vec3(0);
      // The stored velocity is for the lower key against the higher. It is negated when the event
      // names the higher one first, so that it reads as `a` relative to `b`.
      events.back().relativeVelocity = t.first == found[k].key.lo ? v : -v;
    }
  }
  // Pairs that now touch have used up their approach velocity. The ones still closing in are
  // carried over, so that a later contact can report the speed from before it.
  std::erase_if(nextApproaching,
                [&](const Approaching& n) { return findKey(now, n.key) != now.end(); });
  std::swap(approaching, nextApproaching);
  for (const Touch* t : exits) events.push_back(event(ContactKind::TriggerExit, *t));
  if (!inPlace) std::swap(touching, nextTouching);
}

// Builds the full record from a stored manifold and point number, so it is valid only until Bullet
// changes that manifold. The normal points from the second side to the first, and the swap of
// sides turns it to keep that true. Two triggers stay in manifold order.
PhysicsWorld::Impl::Touch PhysicsWorld::Impl::touchOf(const Candidate& c) {
  const Body* a = bodyOf(c.manifold->getBody0());
  const Body* b = bodyOf(c.manifold->getBody1());
  const btManifoldPoint& p = c.manifold->getContactPoint(c.point);
  const bool trigger = a->trigger || b->trigger;
  Touch t{trigger, keyOf(a->id, shapeIndex(*a, p.m_index0)), keyOf(b->id, shapeIndex(*b, p.m_index1)), a, b,
          toVec(p.getPositionWorldOnB()), toVec(p.m_normalWorldOnB)};
  // The trigger volume goes first when only one side is a trigger.
  if (trigger && !a->trigger) std::swap(t.first, t.second), std::swap(t.firstBody, t.secondBody), t.normal = -t.normal;
  return t;
}

// Leaves the relative velocity at zero; trackContacts fills it in for solid pairs that have just
// started.
ContactEvent PhysicsWorld::Impl::event(ContactKind kind, const Touch& t) const {
  ContactEvent e;
  e.kind = kind;
  e.a = refOf(*t.firstBody, shapeOf(t.first));
  e.b = refOf(*t.secondBody, shapeOf(t.second));
  e.point = t.point;
  e.normal = t.normal;
  return e;
}

// ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, because the unique_ptr needs that to delete it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setGravity(const Vec3& g) {
  if (!finite(g)) return;
  impl_->world.setGravity(bt(g));
  // Bullet passes new gravity only to bodies that are awake, so each body is updated here. Dynamic
  // ones are also woken, or a sleeping body would ignore the change.
  for (auto& [id, b] : impl_->bodies) {
    impl_->applyGravity(*b);
    if (b->inWorld && b->type == BodyType::Dynamic) b->rb->activate(true);
  }
}
Vec3 PhysicsWorld::gravity() const { return toVec(impl_->world.getGravity()); }

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return;
  // Leaves early when nothing changes, which saves refiltering every body on the two layers.
  if (layersCollide(a, b) == collide) return;
  auto& m = impl_->matrix;
  if (collide) {
    // Both rows are changed together so that the matrix stays symmetric, and looking up either
    // layer first gives the same answer.
    m[a] |= layerBit(b);
    m[b] |= layerBit(a);
  } else {
    m[a] &= ~layerBit(b);
    m[b] &= ~layerBit(a);
  }
  // Bullet goes on using pairs it has already formed, so the bodies on these layers must be
  // filtered again for the change to take effect.
  for (auto& [id, body] : impl_->bodies)
    if (body->layer == a || body->layer == b) impl_->refilter(*body);
}

bool PhysicsWorld::layersCollide(int a, int b) const {
  if (a < 0 || a >= kLayerCount) return false;
  return (impl_->matrix[a] & layerBit(b)) != 0;
}

LayerMask PhysicsWorld::collisionMask(int layer) const {
  return layer >= 0 && layer < kLayerCount ? impl_->matrix[layer] : 0;
}

BodyId PhysicsWorld::createBody(const BodyDesc& d) {
  auto b = std::make_unique<Body>();
  b->id = impl_->nextId++;
  b->type = d.type;
  b->trigger = d.trigger;
  b->enabled = d.enabled;
  b->useGravity = d.useGravity;
  b->freezeRotation = d.freezeRotation;
  b->layer = std::clamp(d.layer, 0, kLayerCount - 1);  // before the shapes: they may take it
  b->group = d.group;
  // Numbers that are not finite fall back to the defaults of BodyDesc, so that a bad value does
  // not reach the solver.
  b->mass = std::isfinite(d.mass) ? d.mass : 1.0f;
  b->linearDamping = std::isfinite(d.linearDamping) ? d.linearDamping : 0.0f;
  b->angularDamping = std::isfinite(d.angularDamping) ? d.angularDamping : 0.05f;
  b->friction = std::isfinite(d.friction) ? d.friction : 0.6f;
  b->restitution = std::isfinite(d.restitution) ? d.restitution : 0.0f;
  b->user = d.user;
  impl_->buildShapes(*b, d.shapes);

  // Created with zero mass as a start; applyMassAndFlags sets the real mass and inertia below. No
  // motion state is passed, so poses are read from the rigid body itself.
  btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, b->root);
  const Vec3 p = finite(d.position) ? d.position : Vec3(0);
  const Quat q = finite(d.rotation) ? unit(d.rotation) : Quat(1, 0, 0, 0);
  ci.m_startWorldTransform = bt(p, q) * b->offset;
  b->rb = std::make_unique<btRigidBody>(ci);
  b->rb->setUserPointer(b.get());
  impl_->applyMassAndFlags(*b);

  const BodyId id = b->id;
  // Taken before the pointer is moved into the map. The Body stays at the same address, so this
  // reference, the lookup table and the user pointer remain valid.
  Body& ref = *b;
  impl_->bodies.emplace(id, std::move(b));
  impl_->table.insert(id, &ref);
  impl_->addToWorld(ref);
  return id;
}

// The order matters: neighbours are woken and the body leaves the world while it is still whole,
// and the table entry goes before the map entry that owns the body. Its trigger pairs end without
// an exit event.
void PhysicsWorld::destroyBody(BodyId id) {
  Body* b = impl_->find(id);
  if (!b) return;
  impl_->removeFromWorld(*b);
  impl_->forgetPairs(id);
  impl_->table.erase(id);
  impl_->bodies.erase(id);
}

bool PhysicsWorld::exists(BodyId id) const { return impl_->find(id) != nullptr; }
std::size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }
std::size_t PhysicsWorld::touchingCount() const { return impl_->touching.size(); }
// Counts kinematic bodies that fell asleep as well as dynamic ones, whereas `sleeping` answers
// only for dynamic bodies.
std::size_t PhysicsWorld::asleepCount() const {
  return static_cast<std::size_t>(std::count_if(impl_->moving.begin(), impl_->moving.end(), [](const Body* b) {
    return b->rb->getActivationState() == ISLAND_SLEEPING;
  }));
}

void PhysicsWorld::setEnabled(BodyId id, bool enabled) {
  Body* b = impl_->find(id);
  if (!b || b->enabled == enabled) return;
  b->enabled = enabled;
  if (enabled) {
    impl_->addToWorld(*b);
  } else {
    impl_->removeFromWorld(*b);
    // Pairs of a disabled body are dropped without exit events. If it is enabled again while still
    // overlapping, it enters anew.
    impl_->forgetPairs(id);
  }
}
bool PhysicsWorld::enabled(BodyId id) const {
  const Body* b = impl_->find(id);
  return b && b->enabled;
}

void PhysicsWorld::setShapes(BodyId id, std::vector<ShapeDesc> shapes) {
  Body* b = impl_->find(id);
  if (!b) return;
  const bool hadShapes = b->hasShapes();
  impl_->rebuild(*b, shapes);
  // rebuild puts back only a body that was in the world before. One that had no shapes was not, so
  // it is added here once it gets some, unless it is disabled.
  if (!hadShapes && b->hasShapes()) impl_->addToWorld(*b);
  if (!b->hasShapes()) {
    impl_->removeFromWorld(*b);
    impl_->forgetPairs(id);
  }
}
int PhysicsWorld::shapeCount(BodyId id) const {
  const Body* b = impl_->find(id);
  return b ? static_cast<int>(b->shapes.size()) : 0;
}
void PhysicsWorld::setShapeUser(BodyId id, int shape, void* user) {
  Body* b = impl_->find(id);
  if (b && shape >= 0 && shape < static_cast<int>(b->shapes.size())) b->shapes[shape].user = user;
}

// Needs no refilter: layers of single shapes do not decide which bodies collide, and trackContacts
// reads them afresh on each step. A negative layer returns the shape to its body's layer.
void PhysicsWorld::setShapeLayer(BodyId id, int shape, int layer) {
  Body* b = impl_->find(id);
  if (!b || shape < 0 || shape >= static_cast<int>(b->shapes.size()) || layer >= kLayerCount) return;
  b->shapes[shape].layer = layer < 0 ? -1 : layer;
  b->updateQueryLayers();
}
int PhysicsWorld::shapeLayer(BodyId id, int shape) const {
  const Body* b = impl_->find(id);
  return b ? b->layerOf(shape) : 0;
}

void PhysicsWorld::setGroup(BodyId id, std::uint32_t group) {
  Body* b = impl_->find(id);
  if (!b || b->group == group) return;
  b->group = group;
  impl_->refilter(*b);
}
std::uint32_t PhysicsWorld::group(BodyId id) const {
  const Body* b = impl_->find(id);
  return b ? b->group : 0;
}

void PhysicsWorld::setLayer(BodyId id, int layer) {
  Body* b = impl_->find(id);
  if (!b || layer < 0 || layer >= kLayerCount || b->layer == layer) return;
  b->layer = layer;
  // Shapes without a layer of their own follow the body's, so the layers seen by queries change
  // along with it.
  b->updateQueryLayers();
  impl_->refilter(*b);
}
int PhysicsWorld::layer(BodyId id) const {
  const Body* b = impl_->find(id);
  return b ? b->layer : 0;
}

void PhysicsWorld::setTrigger(BodyId id, bool trigger) {
  Body* b = impl_->find(id);
  if (!b || b->trigger == trigger) return;
  b->trigger = trigger;
  impl_->applyMassAndFlags(*b);
  impl_->forgetPairs(id);  // a pair changes kind: it starts again as the new kind
  impl_->refilter(*b);
}
bool PhysicsWorld::isTrigger(BodyId id) const {
  const Body* b = impl_->find(id);
  return b && b->trigger;
}

void PhysicsWorld::setType(BodyId id, BodyType type) {
  Body* b = impl_->find(id);
  if (!b || b->type == type) return;
  b->type = type;
  // A copy, because rebuild clears the body's own list before reading the one it is given.
  const auto shapes = b->shapes;
  impl_->rebuild(*b, shapes);
  impl_->refilter(*b);
}
BodyType PhysicsWorld::type(BodyId id) const {
  const Body* b = impl_->find(id);
  return b ? b->type : BodyType::Static;
}

void PhysicsWorld::setUser(BodyId id, void* user) {
  if (Body* b = impl_->find(id)) b->user = user;
}
void* PhysicsWorld::user(BodyId id) const {
  const Body* b = impl_->find(id);
  return b ? b->user : nullptr;
}

// Pairs that already exist are not filtered again by this; recheckPairs does that for one body.
void PhysicsWorld::setPairCheck(PairCheck check, void* context) {
  impl_->pairCheck = check;
  impl_->pairCheckContext = context;
}
// The check runs inside trackContacts while the events are still being gathered. Passing null
// reports every stay.
void PhysicsWorld::setStayCheck(PairCheck check, void* context) {
  impl_->stayCheck = check;
  impl_->stayCheckContext = context;
}
void PhysicsWorld::recheckPairs(BodyId id) {
  if (Body* b = impl_->find(id)) impl_->refilter(*b);
}

void PhysicsWorld::setPose(BodyId id, const Vec3& p, const Quat& q) {
  Body* b = impl_->find(id);
  if (!b || !finite(p) || !finite(q)) return;
  const btTransform t = bt(p, unit(q)) * b->offset;
  // Put back where it stands, a static or kinematic body has nothing to look at again.
  if (b->type != BodyType::Dynamic && t == b->rb->getWorldTransform() && t == b->rb->getInterpolationWorldTransform())
    return;
  b->rb->setWorldTransform(t);
  b->rb->setInterpolationWorldTransform(t);  // a teleport: no velocity from the jump
  impl_->placed(*b);
}

// Moves a kinematic body so that it pushes others. The interpolation pose is left behind on
// purpose: Bullet takes the body's velocity from the gap between the two poses, so 0.1 moved
// before a step of 0.02 counts as a speed of 5. Other body types are simply placed.
void PhysicsWorld::movePose(BodyId id, const Vec3& p, const Quat& q) {
  Body* b = impl_->find(id);
  if (!b || b->type != BodyType::Kinematic) return setPose(id, p, q);
  if (!finite(p) || !finite(q)) return;
  const btTransform t = bt(p, unit(q)) * b->offset;
  if (t == b->rb->getWorldTransform()) return;
  b->rb->setWorldTransform(t);
  impl_->placed(*b);
}

Vec3 PhysicsWorld::position(BodyId id) const {
  const Body* b = impl_->find(id);
  if (!b) return Vec3(0);
  // Bullet stores the pose with the shape or mass offset applied. Taking the offset off gives the
  // pose that the owner set.
  return toVec((b->rb->getWorldTransform() * b->offset.inverse()).getOrigin());
}
Quat PhysicsWorld::rotation(BodyId id) const {
  const Body* b = impl_->find(id);
  if (!b) return Quat(1, 0, 0, 0);
  return unit(toQuat((b->rb->getWorldTransform() * b->offset.inverse()).getRotation()));
}
// Tells whether a dynamic body is awake, not whether its pose really changed, so a body at rest
// still answers true until it falls asleep.
bool PhysicsWorld::movedLastStep(BodyId id) const {
  const Body* b = impl_->find(id);
  return b && b->inWorld && b->type == BodyType::Dynamic && b->rb->isActive();
}

void PhysicsWorld::setMass(BodyId id, float mass) {
  Body* b = impl_->find(id);
  if (!b || !std::isfinite(mass) || mass <= 0) return;
  b->mass = mass;
  // For other types the mass is only remembered; it takes effect if setType makes the body dynamic
  // later.
  if (b->type != BodyType::Dynamic) return;
  const auto shapes = b->shapes;
  impl_->rebuild(*b, shapes);
}
float PhysicsWorld::mass(BodyId id) const {
  const Body* b = impl_->find(id);
  return b ? b->mass : 0;
}

void PhysicsWorld::setUseGravity(BodyId id, bool use) {
  Body* b = impl_->find(id);
  if (!b) return;
  b->useGravity = use;
  impl_->applyGravity(*b);
  // A sleeping body would otherwise stay hanging, or stay put, until something else touched it.
  if (b->inWorld && b->type == BodyType::Dynamic) b->rb->activate(true);
}
bool PhysicsWorld::useGravity(BodyId id) const {
  const Body* b = impl_->find(id);
  return b && b->useGravity;
}

void PhysicsWorld::setDamping(BodyId id, float linear, float angular) {
  Body* b = impl_->find(id);
  if (!b || !std::isfinite(linear) || !std::isfinite(angular)) return;
  b->linearDamping = linear;
  b->angularDamping = angular;
  b->rb->setDamping(std::clamp(linear, 0.0f, 1.0f), std::clamp(angular, 0.0f, 1.0f));
}

void PhysicsWorld::setFreezeRotation(BodyId id, bool freeze) {
  Body* b = impl_->find(id);
  if (!b) return;
  b->freezeRotation = freeze;
  b->rb->setAngularFactor(freeze || b->type != BodyType::Dynamic ? 0.0f : 1.0f);
  // The zero factor stops new torque but leaves the present spin, so that has to be cleared too.
  if (freeze) b->rb->setAngularVelocity(btVector3(0, 0, 0));
}

void PhysicsWorld::setLinearVelocity(BodyId id, const Vec3& v) {
  Body* b = impl_->find(id);
  if (!b || b->type != BodyType::Dynamic || !finite(v)) return;
  b->rb->setLinearVelocity(bt(v));
  // Setting a zero velocity does not wake a sleeping body, so stopping bodies repeatedly lets them
  // rest.
  if (glm::dot(v, v) > 0) b->rb->activate(true);
}
Vec3 PhysicsWorld::linearVelocity(BodyId id) const {
  const Body* b = impl_->find(id);
  return b ? toVec(b->rb->getLinearVelocity()) : Vec3(0);
}
void PhysicsWorld::setAngularVelocity(BodyId id, const Vec3& w) {
  Body* b = impl_->find(id);
  if (!b || b->type != BodyType::Dynamic || !finite(w)) return;
  // Bullet's setter ignores the angular factor. Multiplying by it keeps a body with frozen
  // rotation from spinning.
  b->rb->setAngularVelocity(bt(w) * b->rb->getAngularFactor());
  if (glm::dot(w, w) > 0) b->rb->activate(true);
}
Vec3 PhysicsWorld::angularVelocity(BodyId id) const {
  const Body* b = impl_->find(id);
  return b ? toVec(b->rb->getAngularVelocity()) : Vec3(0);
}
Vec3 PhysicsWorld::centerOfMass(BodyId id) const {
  const Body* b = impl_->find(id);
  return b ? toVec(b->rb->getWorldTransform().getOrigin()) : Vec3(0);
}
bool PhysicsWorld::sleeping(BodyId id) const {
  const Body* b = impl_->find(id);
  return b && b->type == BodyType::Dynamic && b->rb->getActivationState() == ISLAND_SLEEPING;
}
void PhysicsWorld::wakeUp(BodyId id) {
  Body* b = impl_->find(id);
  if (b && b->type == BodyType::Dynamic) b->rb->activate(true);
}

void PhysicsWorld::addForce(BodyId id, const Vec3& f, ForceMode mode) {
  Body* b = impl_->find(id);
  if (!b || b->type != BodyType::Dynamic || !b->inWorld || !finite(f)) return;
  btRigidBody& rb = *b->rb;
  rb.activate(true);
  // The same floor as in applyMassAndFlags, so the modes that ignore mass cancel exactly the mass
  // that Bullet uses.
  const float m = std::max(b->mass, 1e-4f);
  switch (mode) {
    case ForceMode::Force: rb.applyCentralForce(bt(f)); break;
    // Force is mass times acceleration: 3 on a body of mass 2 is applied as a force of 6.
    case ForceMode::Acceleration: rb.applyCentralForce(bt(f) * m); break;
    case ForceMode::Impulse: rb.applyCentralImpulse(bt(f)); break;
    case ForceMode::VelocityChange: rb.setLinearVelocity(rb.getLinearVelocity() + bt(f) * rb.getLinearFactor()); break;
  }
}

void PhysicsWorld::addForceAtPosition(BodyId id, const Vec3& f, const Vec3& point, ForceMode mode) {
  Body* b = impl_->find(id);
  if (!b || b->type != BodyType::Dynamic || !b->inWorld || !finite(f) || !finite(point)) return;
  btRigidBody& rb = *b->rb;
  rb.activate(true);
  // The lever arm runs from the centre of mass to the point in world space. A push straight
  // through the centre adds no spin.
  const btVector3 rel = bt(point) - rb.getCenterOfMassPosition();
  const float m = std::max(b->mass, 1e-4f);
  switch (mode) {
    case ForceMode::Force: rb.applyForce(bt(f), rel); break;
    case ForceMode::Acceleration: rb.applyForce(bt(f) * m, rel); break;
    case ForceMode::Impulse: rb.applyImpulse(bt(f), rel); break;
    // The impulse is scaled by mass, so the linear velocity changes by `f` itself; the spin still
    // depends on the inertia.
    case ForceMode::VelocityChange: rb.applyImpulse(bt(f) * m, rel); break;
  }
}

void PhysicsWorld::addTorque(BodyId id, const Vec3& t, ForceMode mode) {
  Body* b = impl_->find(id);
  if (!b || b->type != BodyType::Dynamic || !b->inWorld || !finite(t)) return;
  btRigidBody& rb = *b->rb;
  rb.activate(true);
  // Modes that ignore mass act through the inertia: torque = I * angular acceleration.
  const btMatrix3x3 inertia = rb.getInvInertiaTensorWorld().inverse();
  switch (mode) {
    case ForceMode::Force: rb.applyTorque(bt(t)); break;
    case ForceMode::Acceleration: rb.applyTorque(inertia * bt(t)); break;
    case ForceMode::Impulse: rb.applyTorqueImpulse(bt(t)); break;
    case ForceMode::VelocityChange: rb.setAngularVelocity(rb.getAngularVelocity() + bt(t) * rb.getAngularFactor()); break;
  }
}

// Returns a world point on or in the nearest shape. An unknown body or one without shapes gives
// the point back unchanged, and a body that has only meshes gives its centre of mass.
Vec3 PhysicsWorld::closestPoint(BodyId id, const Vec3& point) const {
  const Body* b = impl_->find(id);
  if (!b || b->shapes.empty()) return point;
  const Vec3 bodyPos = position(id);
  const Quat bodyRot = rotation(id);
  Vec3 best = point;
  float bestD = 1e30f;
  for (const auto& s : b->shapes) {
    if (s.type == ShapeType::Mesh) continue;
    const Vec3 c = bodyPos + bodyRot * s.center;
    const Quat r = bodyRot * s.rotation;
    // The point is brought into the shape's own frame, where closestPointLocal works, and the
    // answer is turned back to world space on the next line.
    const Vec3 local = glm::inverse(r) * (point - c);
    const Vec3 w = c + r * shape::closestPointLocal(s, local);
    const float d = glm::length(w - point);
    if (d < bestD) bestD = d, best = w;
  }
  return bestD < 1e30f ? best : centerOfMass(id);
}

void PhysicsWorld::addExplosionForce(BodyId id, float force, const Vec3& center, float radius,
                                     float upwards, ForceMode mode) {
  const Body* b = impl_->find(id);
  if (!b || b->type != BodyType::Dynamic || !std::isfinite(force) || !std::isfinite(radius) ||
      !std::isfinite(upwards) || !finite(center))
    return;
  const Vec3 nearest = closestPoint(id, center);
  const float dist = glm::length(nearest - center);
  if (radius > 0 && dist > radius) return;
  // The push fades evenly to zero at the radius: a distance of 2 with radius 8 leaves 0.75 of the
  // force. A radius of zero or less means no limit and no fading.
  const float falloff = radius > 0 ? 1.0f - dist / radius : 1.0f;
  // Lowering the origin tilts the push upwards. The fading above still goes by the real centre.
  const Vec3 from = center - Vec3(0, upwards, 0);
  // From inside the body the push goes through its centre of mass.
  Vec3 dir = (dist > 1e-4f ? nearest : centerOfMass(id)) - from;
  const float len = glm::length(dir);
  // With no direction to speak of, the push goes straight up.
  dir = len > 1e-6f ? dir / len : Vec3(0, 1, 0);
  addForce(id, dir * (force * falloff), mode);
}

// A time step that is not positive and finite leaves everything alone, including the events of the
// previous step.
void PhysicsWorld::step(float dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  // Recorded before the solver changes them, since after the step a collision has already altered
  // the velocities that brought the bodies together.
  for (Body* b : impl_->moving) b->velocityBeforeStep = toVec(b->rb->getLinearVelocity());
  ++impl_->dispatcher.step;
  // Zero sub-steps tells Bullet to advance once by exactly `dt`, with no time saved up for later
  // calls.
  impl_->world.stepSimulation(dt, 0, dt);
  impl_->trackContacts();
}

// The list is cleared and filled again by the next step, so a caller that needs events for longer
// must copy them.
const std::vector<ContactEvent>& PhysicsWorld::contactEvents() const { return impl_->events; }

}  // namespace rf
