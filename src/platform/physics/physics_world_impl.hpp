// Bullet's side of PhysicsWorld, shared by the files that implement it (never included by its
// users): conversions, the body record and the world's state.
#pragma once

#include "platform/physics/physics_world.hpp"
#include "platform/physics/round_pair_algorithm.hpp"

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace rf {

static_assert(sizeof(btScalar) == sizeof(float), "meshes are shared with Bullet as float arrays");

namespace physics_detail {


inline btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform bt(const Vec3& p, const Quat& q) { return btTransform(bt(q), bt(p)); }

inline bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool finite(const Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
inline Quat unit(const Quat& q) {
  const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (!std::isfinite(l) || l < 1e-6f) return Quat(1, 0, 0, 0);
  return Quat(q.w / l, q.x / l, q.y / l, q.z / l);
}

// Longest ray or sweep; "unlimited" casts are clamped to it to keep Bullet's floats sane.
constexpr float kMaxQueryDistance = 100000.0f;
// Contact distances (metres; negative is penetration). A pair starts touching below the first
// figure and keeps touching below the second, so resting contacts do not flicker.
constexpr float kTriggerEnter = 0.0f, kTriggerKeep = 0.01f;
constexpr float kSolidEnter = 0.005f, kSolidKeep = 0.02f;


struct Body {
  BodyId id = 0;
  BodyType type = BodyType::Static;
  bool trigger = false, enabled = true, useGravity = true, freezeRotation = false;
  int layer = 0;
  std::uint32_t group = 0;
  float mass = 1, linearDamping = 0, angularDamping = 0.05f, friction = 0.6f, restitution = 0;
  void* user = nullptr;
  std::vector<ShapeDesc> shapes;  // sanitised
  LayerMask queryLayers = 0;      // layers of its shapes, for a quick test before the shape's own

  int layerOf(int shape) const {
    const int l = shape >= 0 && shape < static_cast<int>(shapes.size()) ? shapes[shape].layer : -1;
    return l >= 0 ? l : layer;
  }
  void updateQueryLayers() {
    queryLayers = 0;
    for (int i = 0; i < static_cast<int>(shapes.size()); ++i) queryLayers |= layerBit(layerOf(i));
  }

  // Bullet side. `offset` maps the body's origin to Bullet's frame (the centre of mass of a
  // dynamic body, or the pose of a lone shape), so that a single shape needs no compound.
  std::vector<std::unique_ptr<btCollisionShape>> children;
  std::vector<std::unique_ptr<btTriangleIndexVertexArray>> meshArrays;
  std::vector<std::shared_ptr<const TriangleMesh>> meshes;  // kept alive for Bullet
  std::unique_ptr<btCompoundShape> compound;
  btCollisionShape* root = nullptr;
  btTransform offset = btTransform::getIdentity();
  std::unique_ptr<btRigidBody> rb;
  bool inWorld = false;
  Vec3 velocityBeforeStep{0, 0, 0};  // moving bodies only: a static one's never changes in a step
  std::uint64_t changedFor = 0;      // the step that first sees its last placing or rebuilding
  std::size_t movingIndex = 0;       // in Impl::moving while there

  bool hasShapes() const { return !shapes.empty(); }
};

// Bullet's arrays copy on assignment and have no swap: theirs is a plain record of a buffer and
// its sizes, swapped here as such.
template <class T>
void swapArrays(btAlignedObjectArray<T>& a, btAlignedObjectArray<T>& b) {
  static_assert(std::is_trivially_copyable_v<T>);
  unsigned char held[sizeof a];
  std::memcpy(held, static_cast<void*>(&a), sizeof a);
  std::memcpy(static_cast<void*>(&a), static_cast<void*>(&b), sizeof a);
  std::memcpy(static_cast<void*>(&b), held, sizeof a);
}

inline Body* bodyOf(const btCollisionObject* o) {
  return o ? static_cast<Body*>(o->getUserPointer()) : nullptr;
}

// Bodies by id for lookups, in one open-addressed table: a lookup reads one line where a
// node-based map reads a bucket, then a node. Ids come in sequence, so they hash to themselves.
class BodyTable {
public:
  Body* find(BodyId id) const {
    if (slots_.empty() || id == 0) return nullptr;
    for (std::size_t i = id & mask(); slots_[i].id != 0; i = (i + 1) & mask())
      if (slots_[i].id == id) return slots_[i].body;
    return nullptr;
  }
  void insert(BodyId id, Body* body) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    std::size_t i = id & mask();
    while (slots_[i].id != 0) i = (i + 1) & mask();
    slots_[i] = {id, body};
    ++count_;
  }
  void erase(BodyId id) {
    if (slots_.empty() || id == 0) return;
    std::size_t i = id & mask();
    while (slots_[i].id != id) {
      if (slots_[i].id == 0) return;
      i = (i + 1) & mask();
    }
    // Close the gap: later entries of the run that could sit here move back.
    for (std::size_t j = (i + 1) & mask(); slots_[j].id != 0; j = (j + 1) & mask()) {
      const std::size_t home = slots_[j].id & mask();
      const bool between = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (between) continue;
      slots_[i] = slots_[j];
      i = j;
    }
    slots_[i] = {};
    --count_;
  }

private:
  struct Slot {
    BodyId id = 0;  // 0: empty
    Body* body = nullptr;
  };
  std::vector<Slot> slots_;
  std::size_t count_ = 0;

  std::size_t mask() const { return slots_.size() - 1; }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    count_ = 0;
    for (const Slot& s : old)
      if (s.id != 0) insert(s.id, s.body);
  }
};

// Bullet's dispatcher, but a pair with no dynamic body is looked at whenever the near callback
// passes it on, asleep or not: the callback already skipped the pairs where nothing moved.
class Dispatcher : public btCollisionDispatcher {
public:
  using btCollisionDispatcher::btCollisionDispatcher;
  std::uint64_t step = 0;  // the step running, for the near callback

  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    if (!a->isStaticOrKinematicObject() || !b->isStaticOrKinematicObject())
      return btCollisionDispatcher::needsCollision(a, b);
    return a->checkCollideWith(b) && b->checkCollideWith(a);
  }
};

// Bullet's dynamics world, but a body leaving it also takes its swept contacts along. Bullet
// keeps the contacts it predicts for fast (CCD) bodies in its own list until the next step
// starts and leaves them there when a body is removed: the dispatcher would then hand out a
// manifold naming a freed body, and the next step would release it a second time.
//
// It also walks only the bodies that can move (`moving`, kept by the world's owner) where Bullet
// walks every object of the map at every step. A kinematic body that stood still for a whole
// step (its velocity measured still) falls asleep there: neither measured nor re-filed until
// placing wakes it. Bullet counts kinematic bodies among the static ones and never puts them to
// sleep itself.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  const std::vector<Body*>* moving = nullptr;
  const std::uint64_t* step = nullptr;

  void updateAabbs() override {
    for (Body* b : *moving)
      if (b->rb->isActive()) updateSingleAabb(b->rb.get());
  }

  void removeRigidBody(btRigidBody* body) override {
    dropPredictedContacts(body);
    btDiscreteDynamicsWorld::removeRigidBody(body);
  }
  void removeCollisionObject(btCollisionObject* o) override {
    dropPredictedContacts(o);
    btDiscreteDynamicsWorld::removeCollisionObject(o);
  }

protected:
  // With no dynamic body awake there are no islands to build and nothing to solve: Bullet would
  // still walk every object of the map to find that out. Otherwise the islands are built and
  // solved over the bodies that can move, in the world's own order: Bullet leaves the static
  // ones out of its islands but would still stamp every one of them at every step. Static
  // bodies keep the island marks they were added with (see Impl::addToWorld).
  void calculateSimulationIslands() override {
    nothingToSolve_ = !dynamicAwake();
    if (nothingToSolve_) return;
    movers_.resize(0);
    for (Body* b : *moving) movers_.push_back(b->rb.get());
    movers_.quickSort([](const btCollisionObject* x, const btCollisionObject* y) {
      return x->getWorldArrayIndex() < y->getWorldArrayIndex();
    });
    swapArrays(m_collisionObjects, movers_);
    btDiscreteDynamicsWorld::calculateSimulationIslands();
  }
  // Runs right after the islands, on the same list of bodies; the world gets its full list back.
  void solveConstraints(btContactSolverInfo& info) override {
    if (nothingToSolve_) return;
    btDiscreteDynamicsWorld::solveConstraints(info);
    swapArrays(m_collisionObjects, movers_);
  }

  void saveKinematicState(btScalar dt) override {
    if (dt == 0) return;
    for (Body* b : *moving) {
      btRigidBody& rb = *b->rb;
      if (!rb.isKinematicObject() || rb.getActivationState() == ISLAND_SLEEPING) continue;
      if (b->changedFor + 1 < *step) {  // the last step already measured it standing
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        rb.setActivationState(ISLAND_SLEEPING);
        continue;
      }
      rb.saveKinematicState(dt);
    }
  }

private:
  bool nothingToSolve_ = false;
  btAlignedObjectArray<btCollisionObject*> movers_;  // while islands are built: the world's full list

  // Whether a dynamic body is awake, after waking the sleeping ones that a kinematic body on the
  // move touches (Bullet's islands would wake them).
  bool dynamicAwake() {
    bool asleep = false;
    for (const Body* b : *moving) {
      if (b->type != BodyType::Dynamic) continue;
      if (b->rb->isActive()) return true;
      asleep = true;
    }
    if (!asleep) return false;
    bool woke = false;
    for (int i = 0; i < m_dispatcher1->getNumManifolds(); ++i) {
      const btPersistentManifold* m = m_dispatcher1->getManifoldByIndexInternal(i);
      const btCollisionObject* pair[2] = {m->getBody0(), m->getBody1()};
      for (int k = 0; k < 2; ++k) {
        const btCollisionObject* mover = pair[k];
        btCollisionObject* other = const_cast<btCollisionObject*>(pair[1 - k]);
        if (!mover->isKinematicObject() || mover->getActivationState() == ISLAND_SLEEPING ||
            !mover->hasContactResponse() || other->isStaticOrKinematicObject() || other->isActive())
          continue;
        other->activate();
        woke = true;
      }
    }
    return woke;
  }

  void dropPredictedContacts(const btCollisionObject* o) {
    for (int i = m_predictiveManifolds.size() - 1; i >= 0; --i) {
      btPersistentManifold* m = m_predictiveManifolds[i];
      if (m->getBody0() != o && m->getBody1() != o) continue;
      m_dispatcher1->releaseManifold(m);
      m_predictiveManifolds.removeAtIndex(i);
    }
  }
};

}  // namespace physics_detail

struct PhysicsWorld::Impl {
  using Body = physics_detail::Body;
  struct PairFilter : btOverlapFilterCallback {
    const Impl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      const Body* a = physics_detail::bodyOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
      const Body* b = physics_detail::bodyOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
      return a && b && impl->pairAllowed(*a, *b) && impl->ownerAllows(*a, *b);
    }
  };

  // One side of a touching pair: body id and shape index packed, so pairs sort the same way
  // on every run.
  using ShapeKey = std::uint64_t;
  static ShapeKey keyOf(BodyId id, int shape) {
    return (ShapeKey{id} << 20) | static_cast<ShapeKey>(shape & 0xfffff);
  }
  static BodyId bodyIdOf(ShapeKey k) { return static_cast<BodyId>(k >> 20); }
  static int shapeOf(ShapeKey k) { return static_cast<int>(k & 0xfffff); }
  struct PairKey {
    ShapeKey lo, hi;
    auto operator<=>(const PairKey&) const = default;
  };
  struct Touch {
    bool trigger;
    ShapeKey first, second;  // for triggers, `first` is the trigger side
    const Body *firstBody, *secondBody;  // alive while the pair is tracked: leaving drops its pairs
    Vec3 point{0, 0, 0}, normal{0, 0, 0};  // normal points from second to first
  };

  btDefaultCollisionConfiguration config;
  physics_detail::RoundPairAlgorithm::CreateFunc roundPair, roundPairSwapped;
  physics_detail::Dispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  physics_detail::DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;

  std::array<LayerMask, kLayerCount> matrix;
  std::unordered_map<BodyId, std::unique_ptr<Body>> bodies;  // owns them
  physics_detail::BodyTable table;                           // finds them
  BodyId nextId = 1;
  // Pairs touching after the last step, sorted by key (a flat map: the step reuses its storage).
  struct Touching {
    PairKey key;
    Touch touch;
  };
  std::vector<Touching> touching;
  // Solid pairs about to touch, sorted by key, with their relative velocity when first seen: the
  // solver slows a body before its contact counts as touching, so that is the speed of the impact.
  struct Approaching {
    PairKey key;
    Vec3 velocity;
    std::uint32_t order = 0;  // while gathered: manifold order
  };
  std::vector<Approaching> approaching;
  std::vector<ContactEvent> events;
  // The dynamic and kinematic bodies in the world, whose velocities the step changes: the static
  // ones, most of a map, are not walked at every step.
  std::vector<Body*> moving;
  void addMoving(Body& b) {
    b.movingIndex = moving.size();
    moving.push_back(&b);
  }
  void removeMoving(Body& b) {
    if (b.movingIndex >= moving.size() || moving[b.movingIndex] != &b) return;  // not there (its type may have changed)
    moving[b.movingIndex] = moving.back();
    moving[b.movingIndex]->movingIndex = b.movingIndex;
    moving.pop_back();
  }
  // Scratch of trackContacts, kept between steps. A candidate names its manifold point rather
  // than copying it: the step's scratch stays a few lines long.
  struct Candidate {
    PairKey key;
    const btPersistentManifold* manifold;
    std::uint8_t point;
    bool entering;  // close enough for a pair that was not touching
  };
  std::vector<Candidate> found;  // in manifold order, which is deterministic
  struct KeyAt {
    PairKey key;
    std::uint32_t at;  // in `found`
  };
  std::vector<KeyAt> byKey;
  enum Pick : std::uint8_t { kNotPicked, kPickedNew, kPickedAgain };
  std::vector<Pick> picks;          // along `found`
  std::vector<const Touch*> exits;  // into `touching`
  std::vector<Touching> nextTouching;
  std::vector<Approaching> nextApproaching;

  Impl() {
    matrix.fill(kAllLayers);
    world.moving = &moving;
    world.step = &dispatcher.step;
    filter.impl = this;
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    // Kinematic bodies meeting static triggers are wanted pairs, not a warning.
    dispatcher.setDispatcherFlags(dispatcher.getDispatcherFlags() |
                                  btCollisionDispatcher::CD_STATIC_STATIC_REPORTED);
    dispatcher.setNearCallback(&nearCallback);
    roundPairSwapped.m_swapped = true;
    dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &roundPair);
    dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &roundPair);
    dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &roundPairSwapped);
    world.setForceUpdateAllAabbs(false);  // static bodies refresh their bounds when placed
    // A moving body's broad-phase box is stretched ahead of it by its own half size, so a
    // walking character re-files itself in the tree (and looks for new pairs) every few steps
    // rather than every step.
    broadphase.setVelocityPrediction(1.0f);
    world.setGravity(btVector3(0, -9.81f, 0));
  }
  ~Impl() {
    // Bullet must not outlive-reference any body: take them all out first.
    for (auto& [id, b] : bodies)
      if (b->inWorld) world.removeRigidBody(b->rb.get());
    bodies.clear();
    table = {};
  }

  // A body changed where it is, what it is made of or what it meets: its pairs are looked at
  // again in the next step. A kinematic one wakes: asleep, Bullet neither re-files it nor
  // measures its motion.
  void changed(Body& b) {
    b.changedFor = dispatcher.step + 1;
    if (b.type == BodyType::Kinematic && b.inWorld) b.rb->activate(true);
  }
  // Static and kinematic bodies stand where they were unless placed: a pair of them that was
  // looked at before and where neither changed since keeps its contact as it was (a parked car's
  // trigger on the ground, a bot's sensor around a bot standing still).
  static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
    const Body* a = physics_detail::bodyOf(static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject));
    const Body* b = physics_detail::bodyOf(static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject));
    if (pair.m_algorithm && a && b && a->type != BodyType::Dynamic && b->type != BodyType::Dynamic) {
      const std::uint64_t step = static_cast<physics_detail::Dispatcher&>(d).step;
      if (a->changedFor != step && b->changedFor != step) return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, d, info);
  }

  Body* find(BodyId id) const {
    return table.find(id);
  }

  bool pairAllowed(const Body& a, const Body& b) const {
    if (!(matrix[a.layer] & layerBit(b.layer))) return false;
    if (a.group != 0 && a.group == b.group) return false;
    if (a.type == BodyType::Dynamic || b.type == BodyType::Dynamic) return true;
    if (!a.trigger && !b.trigger) return false;
    return a.type != BodyType::Static || b.type != BodyType::Static;
  }

  PhysicsWorld::PairCheck pairCheck = nullptr, stayCheck = nullptr;
  void* pairCheckContext = nullptr;
  void* stayCheckContext = nullptr;
  bool ownerAllows(const Body& a, const Body& b) const {
    if (!pairCheck || a.shapes.empty() || b.shapes.empty()) return true;
    return pairCheck(pairCheckContext, refOf(a, 0), refOf(b, 0));
  }

  bool accepts(const btCollisionObject* o, const QueryFilter& f) const {
    const Body* b = physics_detail::bodyOf(o);
    if (!b || !b->inWorld || b->id == f.ignore) return false;
    if (f.ignoreGroup != 0 && b->group == f.ignoreGroup) return false;
    if (!(f.mask & b->queryLayers)) return false;
    return !b->trigger || f.triggers == QueryTriggers::Collide;
  }
  // The shape a query reached, when its own layer is in the mask.
  // Velocity of a body in the world as the last step began.
  static Vec3 velocityBefore(const Body& b) {
    return b.type == BodyType::Static ? physics_detail::toVec(b.rb->getLinearVelocity()) : b.velocityBeforeStep;
  }
  static bool acceptsShape(const Body& b, int shape, const QueryFilter& f) {
    return (f.mask & layerBit(b.layerOf(shape))) != 0;
  }

  ShapeRef refOf(const Body& b, int shape) const {
    ShapeRef r;
    r.body = b.id;
    r.shape = shape;
    r.bodyUser = b.user;
    r.shapeUser = shape >= 0 && shape < static_cast<int>(b.shapes.size()) ? b.shapes[shape].user : nullptr;
    return r;
  }
  BodyHit hit(const btCollisionObject* o, int reportedShape, const btVector3& point, const btVector3& normal,
              float distance) const {
    const Body& b = *physics_detail::bodyOf(o);
    BodyHit h;
    h.point = physics_detail::toVec(point);
    h.normal = physics_detail::toVec(normal.normalized());
    h.distance = distance;
    h.collider = refOf(b, shapeIndex(b, reportedShape));
    return h;
  }
  // Bullet reports a compound's child index with each contact or hit; other shapes are whole.
  static int shapeIndex(const Body& b, int reported) {
    if (!b.compound) return 0;
    return reported >= 0 && reported < static_cast<int>(b.shapes.size()) ? reported : 0;
  }

  // --- building ------------------------------------------------------------------------
  std::unique_ptr<btCollisionShape> makeShape(Body& b, const ShapeDesc& s);
  void buildShapes(Body& b, const std::vector<ShapeDesc>& in);
  void applyMassAndFlags(Body& b);
  void applyGravity(Body& b);
  void addToWorld(Body& b);
  void removeFromWorld(Body& b);

  // Re-creates the body's broad-phase entry, so pairs are filtered again after a change of
  // layer, trigger flag or matrix. Tracked pairs stay; the next step confirms or ends them.
  void refilter(Body& b);

  // Shape, type and mass changes: Bullet wants the body out of the world meanwhile.
  void rebuild(Body& b, const std::vector<ShapeDesc>& shapes);

  // Drops tracked pairs of a body (from shape `fromShape` on) without reporting exits.
  void forgetPairs(BodyId id, int fromShape = 0);

  // Bodies resting on one that goes away must fall, not sleep in the air.
  void wakeTouching(Body& b);
  // A body was placed: its bounds follow at once and a dynamic one wakes.
  void placed(Body& b);

  // --- contacts ------------------------------------------------------------------------
  void trackContacts();
  static Touch touchOf(const Candidate& c);
  ContactEvent event(ContactKind kind, const Touch& t) const;
};

}  // namespace rf
