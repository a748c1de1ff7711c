// A capsule moved by its owner through the physics world: sweeps and slides along what it meets,
// climbs steps and walkable slopes, and reports ground, sides and ceiling. It is a kinematic
// body of the world, so triggers see it and rays hit it, but nothing pushes it.
//
// Contract:
// - position() is the owner's origin; the capsule is upright, centred at position() + center,
//   `height` tall end caps included, and keeps `skinWidth` away from what it touches.
// - move(d, dt) goes as far along d as it can: horizontal motion slides along walls and steep
//   slopes and steps up ledges up to stepOffset when it started on the ground; vertical motion
//   stops on walkable ground (angle to up within slopeLimit) and slides down steeper ground.
//   Afterwards flags() tell what it touched, grounded() is (flags & Below), velocity() is the
//   actual displacement over dt (zero when dt is 0) and hits() lists every contact of that move.
// - A grounded motor walking down a slope or step keeps to the ground when the ground is within
//   stepOffset below.
// - setHeight keeps the capsule's bottom where it was by moving position().
// - While disabled it is out of the world and move() does nothing.
#pragma once

#include "platform/physics/physics_world.hpp"

#include <cstdint>
#include <vector>

namespace rf {

enum CollisionFlags : std::uint32_t {
  kCollidedNone = 0,
  kCollidedSides = 1,
  kCollidedAbove = 2,
  kCollidedBelow = 4,
};

struct CharacterDesc {
  Vec3 position{0, 0, 0};
  Vec3 center{0, 0, 0};   // capsule centre relative to position, world axes
  float height = 2.0f;
  float radius = 0.5f;
  float stepOffset = 0.3f;
  float slopeLimit = 45.0f;  // degrees
  float skinWidth = 0.01f;
  int layer = 0;
  std::uint32_t group = 0;  // its sweeps pass through bodies of the same group (its own parts)
  void* user = nullptr;     // body and shape user, handed back in hits and contacts
};

struct CharacterHit {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};
  Vec3 moveDirection{0, 0, 0};  // unit direction of the motion that met it
  float moveLength = 0;         // length of that motion
  ShapeRef collider;
};

class CharacterMotor {
public:
  CharacterMotor(PhysicsWorld& world, const CharacterDesc& desc);
  ~CharacterMotor();
  CharacterMotor(const CharacterMotor&) = delete;
  CharacterMotor& operator=(const CharacterMotor&) = delete;

  std::uint32_t move(const Vec3& displacement, float dt);

  const Vec3& position() const { return position_; }
  // Places the motor at once (a teleport): no sweep, velocity unchanged.
  void setPosition(const Vec3& p);
  const Vec3& center() const { return center_; }
  void setCenter(const Vec3& c);
  float height() const { return height_; }
  void setHeight(float h);
  float radius() const { return radius_; }
  void setRadius(float r);
  float stepOffset() const { return stepOffset_; }
  void setStepOffset(float s);
  float slopeLimit() const { return slopeLimit_; }
  void setSlopeLimit(float degrees);
  float skinWidth() const { return skinWidth_; }
  void setSkinWidth(float s);
  int layer() const;
  void setLayer(int layer);
  std::uint32_t group() const { return group_; }
  void setGroup(std::uint32_t group);
  bool enabled() const { return enabled_; }
  void setEnabled(bool e);

  bool grounded() const { return (flags_ & kCollidedBelow) != 0; }
  std::uint32_t flags() const { return flags_; }
  const Vec3& velocity() const { return velocity_; }
  const std::vector<CharacterHit>& hits() const { return hits_; }
  BodyId body() const { return body_; }

private:
  Vec3 capsuleCenter(const Vec3& at) const { return at + center_; }
  float halfSegment() const;
  bool walkable(const Vec3& normal) const;
  QueryFilter filter() const;
  void syncBody();
  void syncShape();
  void recover();
  // Collide-and-slide from `at` along `motion`; returns where it ends.
  Vec3 slide(Vec3 at, Vec3 motion, bool horizontal, std::uint32_t& flags, bool record);
  struct Probe {
    bool hit = false;
    float distance = 0;
    Vec3 normal{0, 0, 0};
    Vec3 point{0, 0, 0};
    ShapeRef collider;
  };
  Probe sweep(const Vec3& at, const Vec3& dir, float distance) const;
  // The slope of the surface under a contact: a capsule meets a ledge at its edge, where the
  // contact normal is tilted although the ledge's top is flat.
  Vec3 surfaceNormal(const Vec3& at, const Probe& p) const;
  bool onGround(const Vec3& at, const Probe& p) const;
  // Horizontal motion meets walls, steps and ceilings, except a slope it can walk up; downward
  // motion meets ground when the surface under the contact is walkable.
  std::uint32_t classify(const Vec3& at, const Probe& p, bool horizontal) const;
  void record(const Probe& p, const Vec3& dir, float length);

  PhysicsWorld& world_;
  BodyId body_ = 0;
  Vec3 position_{0, 0, 0};
  Vec3 center_{0, 0, 0};
  float height_ = 2, radius_ = 0.5f, stepOffset_ = 0.3f, slopeLimit_ = 45, skinWidth_ = 0.01f;
  bool enabled_ = true;
  std::uint32_t group_ = 0;
  void* user_ = nullptr;
  std::uint32_t flags_ = kCollidedNone;
  bool wasGrounded_ = false;  // ground at the end of the previous move: steps and snapping
  Vec3 velocity_{0, 0, 0};
  std::vector<CharacterHit> hits_;
};

}  // namespace rf
