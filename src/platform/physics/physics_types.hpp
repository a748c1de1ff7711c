// Plain data shared by the physics world, its queries and the character motor: shapes, bodies,
// layers and masks, hits and contact events. No Bullet type appears here.
#pragma once

#include "platform/math/math.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace rf {

// Layers are the game's own numbers, 0..31. A mask has bit N set for layer N.
inline constexpr int kLayerCount = 32;
inline constexpr int kIgnoreRaycastLayer = 2;
using LayerMask = std::uint32_t;
inline constexpr LayerMask kAllLayers = 0xffffffffu;
// What a ray or line cast sees when the caller gives no mask.
inline constexpr LayerMask kDefaultRaycastLayers = ~(LayerMask{1} << kIgnoreRaycastLayer);
constexpr LayerMask layerBit(int layer) {
  return layer >= 0 && layer < kLayerCount ? LayerMask{1} << layer : 0;
}

// Whether a query reports trigger volumes. Queries ignore them unless asked.
enum class QueryTriggers { Ignore, Collide };

// Static geometry for mesh shapes and navigation: triangles index `vertices`, three per triangle.
struct TriangleMesh {
  std::vector<Vec3> vertices;
  std::vector<std::uint32_t> indices;
  std::size_t triangleCount() const { return indices.size() / 3; }
};

enum class ShapeType { Box, Sphere, Capsule, Mesh };

// One collision shape of a body, placed relative to the body's pose. Sizes are final world
// sizes (whoever builds the shape has applied the object's scale already).
struct ShapeDesc {
  ShapeType type = ShapeType::Box;
  Vec3 center{0, 0, 0};        // offset in the body's frame
  Quat rotation{1, 0, 0, 0};   // orientation in the body's frame
  Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // box
  float radius = 0.5f;         // sphere, capsule
  float height = 2.0f;         // capsule: full height, end caps included
  int axis = 1;                // capsule: 0 = X, 1 = Y, 2 = Z
  std::shared_ptr<const TriangleMesh> mesh;  // mesh: static or kinematic bodies only
  // Layer of this shape for queries and contact events; -1 takes the body's. (Which bodies push
  // each other follows the bodies' layers.)
  int layer = -1;
  void* user = nullptr;        // handed back in hits and contacts (the owning collider)

  static ShapeDesc box(const Vec3& halfExtents, const Vec3& center = {0, 0, 0});
  static ShapeDesc sphere(float radius, const Vec3& center = {0, 0, 0});
  static ShapeDesc capsule(float radius, float height, int axis = 1, const Vec3& center = {0, 0, 0});
  static ShapeDesc triangles(std::shared_ptr<const TriangleMesh> mesh);
};

// Static bodies never move by themselves (they can be placed); kinematic bodies are moved by
// their owner and push dynamic ones; dynamic bodies are simulated.
enum class BodyType { Static, Kinematic, Dynamic };

struct BodyDesc {
  BodyType type = BodyType::Static;
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  std::vector<ShapeDesc> shapes;
  bool trigger = false;        // reports overlaps, never pushes or is pushed
  int layer = 0;
  // Bodies sharing a non-zero group never touch each other (a rigid body and the trigger
  // volumes that ride on it).
  std::uint32_t group = 0;
  float mass = 1.0f;           // dynamic bodies, kilograms
  bool useGravity = true;
  float linearDamping = 0.0f;  // per second
  float angularDamping = 0.05f;
  float friction = 0.6f;
  float restitution = 0.0f;
  bool freezeRotation = false;
  bool enabled = true;
  void* user = nullptr;        // handed back in hits and contacts (the owning rigid body)
};

// Handle of a body in one PhysicsWorld; 0 is "none". Never reused within a world.
using BodyId = std::uint32_t;

// How a force is applied: continuous force (newtons, over the next step), acceleration
// (ignores mass), impulse (newton-seconds, at once), velocity change (ignores mass, at once).
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

struct ShapeRef {
  BodyId body = 0;
  int shape = 0;               // index into the body's shapes
  void* bodyUser = nullptr;
  void* shapeUser = nullptr;
  friend bool operator==(const ShapeRef& a, const ShapeRef& b) {
    return a.body == b.body && a.shape == b.shape;
  }
};

struct BodyHit {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};
  float distance = 0;          // along the ray from its origin (or the swept sphere's travel)
  ShapeRef collider;
};

// What a query looks at. `ignore` skips one body (the caster's own), `ignoreGroup` every body
// of one non-zero group.
struct QueryFilter {
  LayerMask mask = kAllLayers;
  QueryTriggers triggers = QueryTriggers::Ignore;
  BodyId ignore = 0;
  std::uint32_t ignoreGroup = 0;
};

enum class ContactKind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };

// One contact change seen by a physics step. For triggers, `a` is the trigger volume when only
// one of the two is a trigger. Point and normal (pointing from b to a) are set for collisions.
struct ContactEvent {
  ContactKind kind = ContactKind::TriggerEnter;
  ShapeRef a, b;
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};
  Vec3 relativeVelocity{0, 0, 0};  // velocity of a relative to b at the start of contact
};

}  // namespace rf
