// HelicopterFlight: our flight model for a helicopter on its object's Rigidbody. At every fixed
// step it pushes the body along its own up by the engine force (hoverForce holds it level in
// the air against gravity, more climbs, less sinks, none falls), turns it towards the attitude
// the stick asks for, and lets it come level again when the stick is centred.
//
// Setting up a helicopter object (our frame: +Z forward, +Y up, +X right):
// - The root carries a Rigidbody (non-kinematic, useGravity on; any mass: the forces scale with
//   it) and the colliders of the hull and skids.
// - groundDistance is how far below the object's origin the ground is while it stands on its
//   skids, plus a little: landed() is true while the ground is within it.
// - The caller raises and lowers engineForce (clamped 0..maxEngineForce at every step) and calls
//   setControls(turn, forward) with the stick: forward tilts the nose down and flies forward,
//   turn yaws it right (and banks it a little) for +1.
// - Disabled, it applies nothing; while the Rigidbody is kinematic it leaves the body alone and
//   landed() still answers from the ground under it.
#pragma once

#include "platform/core/component.hpp"

namespace rf {

class Rigidbody;

class HelicopterFlight : public Component {
public:
  static constexpr const char* kTypeName = "HelicopterFlight";
  static void describe(TypeBuilder<HelicopterFlight>& b);

  float engineForce = 0;        // 0..maxEngineForce, the caller's to raise and lower
  float maxEngineForce = 150;
  float hoverForce = 100;       // engine force that holds the helicopter still in the air
  float lift = 1;               // how strongly the engine force lifts (1: as above)
  float tiltAngle = 20;         // degrees of nose-down tilt at full forward stick
  float bankAngle = 10;         // degrees of roll at full turn
  float turnSpeed = 70;         // degrees per second of yaw at full turn
  float tiltSpeed = 3;          // how fast it follows the stick and levels (per second)
  float linearDamping = 0.4f;   // air drag per second, horizontal and vertical
  float groundDistance = 0.3f;  // metres below the origin that count as standing

  // turn -1..1 (+1: yaw right), forward -1..1 (+1: nose down, fly forward). Held until changed.
  void setControls(float turn, float forward);
  float turn() const { return turn_; }
  float forward() const { return forward_; }
  // Ground within groundDistance under the origin, as of the last step.
  bool landed() const { return landed_; }

  void FixedUpdate() override;
  void OnEnable() override;

private:
  bool probeGround(const Rigidbody& rb);

  float turn_ = 0, forward_ = 0;
  bool landed_ = false;
  bool probed_ = false;  // landed_ answers for probedAt_
  Vec3 probedAt_{0, 0, 0};
};

}  // namespace rf
