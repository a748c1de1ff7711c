// Physics: the per-world physics service. It keeps the colliders, rigid bodies and character
// controllers of its world in a PhysicsWorld, steps it at every fixed step, writes moving bodies
// back to their objects, calls the contact callbacks, and answers scene queries.
//
// Contract:
// - fixedStep(dt): take over what changed on the objects (poses, scales, layers, sizes, flags),
//   step the simulation, write dynamic bodies' poses to their objects, then call OnTriggerEnter /
//   OnTriggerStay / OnTriggerExit / OnCollisionEnter. The world then runs FixedUpdate.
// - A contact callback goes to every component of each collider's object and, when the collider
//   belongs to a rigid body on another object, to that object's components too; disabled
//   components get them as well. Callbacks for a collider that was taken out earlier in the same
//   delivery are not made.
// - Queries see the objects as of the last step (or syncTransforms()); ray and line casts skip
//   layer 2 unless given a mask; overlaps see every layer; none sees triggers unless asked.
// - Layer names: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI", others as
//   the game names them.
#pragma once

#include "platform/core/object.hpp"
#include "platform/core/service.hpp"
#include "platform/core/transform.hpp"
#include "platform/physics/contact.hpp"
#include "platform/physics/character_motor.hpp"
#include "platform/physics/physics_world.hpp"

#include <array>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rf {

class Collider;
class Component;
class Rigidbody;
class CharacterController;
class GameObject;
class TriggerSensor;
class Transform;

inline constexpr float kUnlimited = std::numeric_limits<float>::infinity();

class Physics : public Service {
public:
  explicit Physics(World& world);
  ~Physics() override;

  PhysicsWorld& bodies() { return bodies_; }
  const PhysicsWorld& bodies() const { return bodies_; }

  Vec3 gravity() const { return bodies_.gravity(); }
  void setGravity(const Vec3& g) { bodies_.setGravity(g); }

  // Layers.
  void ignoreLayerCollision(int a, int b, bool ignore = true) { bodies_.setLayerCollision(a, b, !ignore); }
  bool getIgnoreLayerCollision(int a, int b) const { return !bodies_.layersCollide(a, b); }
  int nameToLayer(std::string_view name) const;  // -1 when unknown
  std::string layerToName(int layer) const;      // "" when unnamed
  void setLayerName(int layer, std::string name);
  LayerMask getMask(std::initializer_list<std::string_view> names) const;

  // Queries.
  std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kUnlimited,
                                    LayerMask mask = kDefaultRaycastLayers,
                                    QueryTriggers triggers = QueryTriggers::Ignore) const;
  std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = kUnlimited,
                                     LayerMask mask = kDefaultRaycastLayers,
                                     QueryTriggers triggers = QueryTriggers::Ignore) const;
  std::optional<RaycastHit> linecast(const Vec3& from, const Vec3& to, LayerMask mask = kDefaultRaycastLayers,
                                     QueryTriggers triggers = QueryTriggers::Ignore) const;
  std::optional<RaycastHit> sphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                       float maxDistance = kUnlimited, LayerMask mask = kDefaultRaycastLayers,
                                       QueryTriggers triggers = QueryTriggers::Ignore) const;
  std::vector<Collider*> overlapSphere(const Vec3& center, float radius, LayerMask mask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Ignore) const;
  // Takes over object changes now instead of at the next step.
  void syncTransforms();

  // The solid static colliders (those that never move by themselves) as world triangles, for
  // building navigation meshes.
  TriangleMesh staticGeometry(LayerMask layers = kAllLayers) const;

  // Triangles of assets/meshes/NAME.obj, read once per world; null (logged) when the name or
  // the file is refused.
  std::shared_ptr<const TriangleMesh> mesh(const std::string& name);

  std::size_t colliderCount() const { return colliders_.size(); }

  void fixedStep(float dt) override;

  // For the components.
  void add(Collider& c);
  void remove(Collider& c);
  void add(Rigidbody& rb);
  void remove(Rigidbody& rb);
  Collider* colliderOf(const ShapeRef& ref) const;
  // A collider to look at in the next sync (a field of it changed).
  void queue(Collider& c);
  // Hands a rigid body's fields to its body (its setters call it for an immediate effect).
  void applySettings(Rigidbody& rb);
  // Trigger sensors hear of their volumes' enters and exits before the contact callbacks, and
  // of every collider leaving the physics before it goes.
  void add(TriggerSensor& s);
  void remove(TriggerSensor& s);
  const std::vector<TriggerSensor*>& sensors() const { return sensors_; }
  // Contact callbacks of a controller's move.
  void deliverControllerHits(CharacterController& cc, const std::vector<CharacterHit>& hits);

private:
  // Lists for delivering one controller's hits, kept between moves; a callback that moves
  // another controller delivers with the next depth's.
  struct HitScratch {
    std::vector<CharacterHit> hits;
    std::vector<std::pair<Ref<Collider>, ControllerColliderHit>> calls;
    std::vector<Ref<Component>> components;
  };
  std::deque<HitScratch> hitScratch_;
  // The step's contacts and one receiver's components while they hear of them.
  struct PendingContact {
    ContactKind kind;
    Ref<Collider> a, b;
    Vec3 point, normal, relativeVelocity;
  };
  std::vector<PendingContact> pendingContacts_;
  std::vector<Ref<Component>> contactComponents_;
  std::size_t hitDepth_ = 0;

  void addConsole();
  void sync();
  // Flags the colliders and rigid bodies whose transform chain changed since the last sync.
  void noteMoved();
  void follow(Transform& t, Collider* c, Rigidbody* rb);
  void unfollow(Transform& t, Collider* c, Rigidbody* rb);
  void syncRigidbody(Rigidbody& rb);
  void syncCollider(Collider& c, bool moved);
  void syncController(CharacterController& cc);
  void writeBack();
  void deliver();
  // Whether a component of the collider's object, or of its rigid body's, has that callback.
  bool heardBy(const Collider& c, ContactKind kind) const;
  void noteSensorContacts();
  // Whether `volume` (a sensor's trigger) and `other` are kept from ever pairing.
  bool ownPair(const Collider& volume, const Collider& other) const;
  void recheckVolumes(GameObject& go);
  // Puts a collider where it belongs (own body, a rigid body's shape, a controller's motor).
  void bind(Collider& c);
  void unbind(Collider& c);
  void rebind(Collider& c) {
    unbind(c);
    bind(c);
  }
  // Colliders at or below `go` find their owners again (a rigid body came or went).
  void rebindBelow(GameObject& go);
  void rebuildShapes(Rigidbody& rb);
  // The nearest registered rigid body or controller at or above a collider (a controller does
  // not own itself; a rigid body wins over a controller on the same object).
  struct Owners {
    Rigidbody* rigidbody = nullptr;
    CharacterController* controller = nullptr;
  };
  Owners ownersOf(const Collider& c) const;
  // Bumped whenever a rigid body or a controller comes or goes: owners found before may be stale.
  std::uint64_t ownersEpoch_ = 1;
  std::uint32_t newGroup() { return nextGroup_++; }
  RaycastHit toHit(const BodyHit& h) const;

  PhysicsWorld bodies_;
  std::vector<Collider*> colliders_;
  std::vector<Rigidbody*> rigidbodies_;
  std::vector<CharacterController*> controllers_;
  std::vector<TriggerSensor*> sensors_;
  // Transform changes of the registered colliders and rigid bodies (controllers sync every
  // step on their own), so a step visits the chains of what moved only.
  struct Followers {
    std::vector<Collider*> colliders;
    std::vector<Rigidbody*> rigidbodies;
  };
  TransformChanges changes_;
  std::unordered_map<Transform*, Followers> followed_;
  std::vector<Transform*> changed_, walk_;
  // Colliders to look at in the next sync, and the list being worked through.
  std::vector<Collider*> queued_, syncing_;
  // The layers the colliders' objects had, in colliders_ order, looked at again only when the
  // world counted a layer change.
  struct LayerSeen {
    const GameObject* object;
    int layer;
    bool controller;
  };
  std::vector<LayerSeen> layersSeen_;
  std::uint64_t layerChangesSeen_ = 0;
  std::size_t lastSynced_ = 0;  // colliders the last sync looked at, for the `physics` command
  std::uint32_t nextGroup_ = 1;
  std::array<std::string, kLayerCount> layerNames_;
  std::map<std::string, std::shared_ptr<const TriangleMesh>, std::less<>> meshes_;
};

// A transform chain's identity and versions: it changes whenever the object or any ancestor is
// moved, rotated, scaled or reparented.
std::uint64_t transformSignature(const Transform& t);
// The identity of a transform chain alone: it changes when the object or an ancestor is
// reparented, not when one moves.
std::uint64_t transformLineage(const Transform& t);

}  // namespace rf
