// The physics of one game world: bodies made of shapes, a layer collision matrix, a fixed step
// that reports trigger and collision contacts, and scene queries. One instance per World; it
// shares nothing with other instances.
//
// Contract:
// - step(dt) advances exactly dt (no sub-steps, no interpolation); afterwards pose() is what a
//   transform should show and contactEvents() lists that step's contact changes.
// - A body pair touches only when the layer matrix lets their layers collide, they are not in the
//   same group, and at least one of them is dynamic, or one is a trigger and the other not static,
//   and the pair check (when set) lets them.
// - Trigger pairs produce Enter once, Stay on every step while they overlap, Exit once when they
//   part. Solid pairs produce CollisionEnter once per start of contact. A body that is disabled
//   or removed leaves its pairs silently: no Exit is reported for it.
// - Queries never see disabled bodies, see triggers only with QueryTriggers::Collide, and see
//   only layers in their mask.
// - Unknown body ids are ignored by setters and read as defaults by getters.
#pragma once

#include "platform/physics/physics_types.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace rf {

class PhysicsWorld {
public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void setGravity(const Vec3& g);
  Vec3 gravity() const;

  // Layer matrix: all pairs collide until switched off.
  void setLayerCollision(int layerA, int layerB, bool collide);
  bool layersCollide(int layerA, int layerB) const;
  LayerMask collisionMask(int layer) const;  // layers that collide with `layer`

  // Bodies.
  BodyId createBody(const BodyDesc& desc);
  void destroyBody(BodyId id);
  bool exists(BodyId id) const;
  std::size_t bodyCount() const;
  // Pairs touching after the last step, and moving bodies asleep (the step passes them by).
  std::size_t touchingCount() const;
  std::size_t asleepCount() const;

  void setEnabled(BodyId id, bool enabled);
  bool enabled(BodyId id) const;
  void setShapes(BodyId id, std::vector<ShapeDesc> shapes);
  int shapeCount(BodyId id) const;
  void setShapeUser(BodyId id, int shape, void* user);
  void setShapeLayer(BodyId id, int shape, int layer);  // -1: the body's layer
  int shapeLayer(BodyId id, int shape) const;          // the layer in effect
  void setLayer(BodyId id, int layer);
  int layer(BodyId id) const;
  void setTrigger(BodyId id, bool trigger);
  bool isTrigger(BodyId id) const;
  void setType(BodyId id, BodyType type);
  BodyType type(BodyId id) const;
  void setGroup(BodyId id, std::uint32_t group);
  std::uint32_t group(BodyId id) const;
  void setUser(BodyId id, void* user);
  void* user(BodyId id) const;

  // The owner's say on pairs the rules above allow, given each body's first shape: asked when
  // their bounds start to overlap, and again only after recheckPairs on either body. A pair it
  // refuses costs no contact test at all.
  using PairCheck = bool (*)(void* context, const ShapeRef& a, const ShapeRef& b);
  void setPairCheck(PairCheck check, void* context);
  void recheckPairs(BodyId id);
  // The owner's say on whether a trigger pair that stays touching is worth an event this step
  // (the volume first); unset, every one is listed. Entering and leaving are always listed.
  void setStayCheck(PairCheck check, void* context);

  // Pose of the body's origin (not its centre of mass). Setting it teleports the body.
  void setPose(BodyId id, const Vec3& position, const Quat& rotation);
  // For kinematic bodies: a move that the next step turns into velocity, so it pushes what is
  // in the way. Other bodies are teleported.
  void movePose(BodyId id, const Vec3& position, const Quat& rotation);
  Vec3 position(BodyId id) const;
  Quat rotation(BodyId id) const;
  // True when the body moved during the last step (dynamic bodies that are awake).
  bool movedLastStep(BodyId id) const;

  void setMass(BodyId id, float mass);
  float mass(BodyId id) const;
  void setUseGravity(BodyId id, bool use);
  bool useGravity(BodyId id) const;
  void setDamping(BodyId id, float linear, float angular);
  void setFreezeRotation(BodyId id, bool freeze);
  void setLinearVelocity(BodyId id, const Vec3& v);
  Vec3 linearVelocity(BodyId id) const;
  void setAngularVelocity(BodyId id, const Vec3& radiansPerSecond);
  Vec3 angularVelocity(BodyId id) const;
  Vec3 centerOfMass(BodyId id) const;  // world position
  bool sleeping(BodyId id) const;
  void wakeUp(BodyId id);

  // Forces act on dynamic bodies only; continuous forces apply during the next step.
  void addForce(BodyId id, const Vec3& force, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(BodyId id, const Vec3& force, const Vec3& worldPoint,
                          ForceMode mode = ForceMode::Force);
  void addTorque(BodyId id, const Vec3& torque, ForceMode mode = ForceMode::Force);
  // A push away from `center` of `force` scaled down linearly with the distance from `center`
  // to the nearest point of the body (none beyond `radius`; full force when radius is 0). The
  // direction is taken as if the centre were `upwardsModifier` lower, which lifts bodies.
  void addExplosionForce(BodyId id, float force, const Vec3& center, float radius,
                         float upwardsModifier = 0, ForceMode mode = ForceMode::Force);
  // The point of the body's shapes nearest to `point` (the point itself when inside).
  Vec3 closestPoint(BodyId id, const Vec3& point) const;

  // One fixed step of `dt` seconds, then the contact events of that step.
  void step(float dt);
  const std::vector<ContactEvent>& contactEvents() const;

  // Queries. `direction` need not be normalised; a zero direction hits nothing.
  std::optional<BodyHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                    const QueryFilter& filter = {kDefaultRaycastLayers}) const;
  // Every hit along the ray, nearest first, at most one per shape.
  std::vector<BodyHit> raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                     const QueryFilter& filter = {kDefaultRaycastLayers}) const;
  std::optional<BodyHit> linecast(const Vec3& from, const Vec3& to,
                                     const QueryFilter& filter = {kDefaultRaycastLayers}) const;
  // A sphere swept along the ray; shapes it overlaps at the start are not reported.
  std::optional<BodyHit> sphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                       float maxDistance,
                                       const QueryFilter& filter = {kDefaultRaycastLayers}) const;
  // An upright capsule (centre, radius, full height) swept along the ray. Unlike sphereCast, a
  // shape it already touches is reported at distance 0 when the motion goes into it.
  std::optional<BodyHit> capsuleCast(const Vec3& center, float radius, float height,
                                        const Vec3& direction, float maxDistance,
                                        const QueryFilter& filter = {kDefaultRaycastLayers}) const;
  // Shapes touching the sphere, in the order the broad phase finds them.
  std::vector<ShapeRef> overlapSphere(const Vec3& center, float radius,
                                      const QueryFilter& filter = {kAllLayers}) const;

  // Separation of an upright capsule from what it overlaps: for each overlapping shape, the
  // direction to push the capsule and how deep it is in.
  struct Penetration {
    Vec3 normal;
    float depth;
    ShapeRef other;
  };
  std::vector<Penetration> capsulePenetrations(const Vec3& center, float radius, float height,
                                               const QueryFilter& filter) const;
  // True when every body the filter lets through is at least `clearance` away from the capsule:
  // capsulePenetrations there would find nothing. False when it cannot tell cheaply (a mesh or
  // compound near it) as well.
  bool capsuleClear(const Vec3& center, float radius, float height, float clearance, const QueryFilter& filter) const;

  struct Impl;  // Bullet's side, in the .cpp
  // For engine code that drives Bullet itself (the vehicles); game code never needs it.
  Impl& impl() { return *impl_; }

private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace rf
