// CarPhysics: drives its object's Rigidbody as a car on a raycast vehicle: four suspension rays,
// steering on the front wheels, engine force on all four, brakes, and a handbrake on the rear.
//
// Setting up a car object (our frame: +Z forward, +Y up, +X right):
// - The root carries a Rigidbody (non-kinematic; about 1000-1500 kg, the defaults assume 1200)
//   and the body's colliders, which should stop a little above the wheels' bottoms so the
//   wheels, not the box, carry the car. Put the Rigidbody's layer and the colliders' layers as
//   the car's: the wheel rays see only the layers the car's layer collides with, never the
//   car's own colliders nor any trigger.
// - Four wheel mesh objects, children of the car (directly or deeper), named in the fields
//   "wheelFrontLeft" ... "wheelRearRight". Place each at its wheel's centre as it sits with the
//   car standing at rest, with its mesh's axle along its local X. Their positions are read when
//   the car is first simulated (and again after the Rigidbody comes back); they are never moved.
// - Each frame the component sets the wheels' local rotations: their rotation at set-up, then
//   the steering angle about Y (front only), then the rolling spin about X.
// - Drive it with move() from FixedUpdate. Disabled, it applies no force and turns no wheel;
//   while the Rigidbody is kinematic (a peer whose pose comes from the network) it leaves the
//   body and the wheels alone and only reports the speed, measured from how far the object moved
//   between steps.
#pragma once

#include "platform/core/component.hpp"

#include <array>
#include <memory>

namespace rf {

class Rigidbody;

class CarPhysics : public Component {
public:
  static constexpr const char* kTypeName = "CarPhysics";
  static void describe(TypeBuilder<CarPhysics>& b);

  CarPhysics();
  ~CarPhysics() override;

  // steering -1..1 (+1 = right), accel -1..1 (below 0: brakes while rolling forward, then
  // reverses), footBrake and handBrake 0..1. Held until the next call.
  void move(float steering, float accel, float footBrake, float handBrake);
  // km/h along the car's forward axis, unsigned.
  float currentSpeed() const;
  // The same, signed: negative while reversing.
  float forwardSpeed() const;
  // Wheels whose ray reached the ground at the last step.
  int wheelsOnGround() const;
  // The held inputs: steering, accel, footBrake, handBrake.
  std::array<float, 4> inputs() const { return {steering_, accel_, footBrake_, handBrake_}; }

  float maxSpeed = 90;            // km/h; the engine stops pushing there
  float maxReverseSpeed = 25;     // km/h
  Ref<GameObject> wheelFrontLeft, wheelFrontRight, wheelRearLeft, wheelRearRight;
  float wheelRadius = 0.35f;            // metres
  float suspensionRestLength = 0.3f;    // metres of travel below the wheel's mount
  float suspensionStiffness = 30;       // per unit of the car's mass
  float suspensionDamping = 4.4f;       // when extending
  float suspensionCompression = 2.3f;   // damping when compressing
  float wheelFriction = 1.6f;           // grip: how much of a wheel's load it can push sideways
  float rollInfluence = 0.1f;           // 0: cornering forces at the body's centre (no roll)
  float engineForce = 5200;       // newtons, shared by the four wheels
  float brakeForce = 2200;        // newtons per wheel at full pedal
  float handBrakeForce = 3500;    // newtons on each rear wheel: enough to lock them
  float rollingBrake = 150;       // newtons per wheel with no pedal at all, so a car left alone stops
  float maxSteerAngle = 32;       // degrees
  float steerAtMaxSpeed = 0.4f;   // share of maxSteerAngle left at maxSpeed, so fast turns hold
  float steerSpeed = 180;         // degrees per second the front wheels turn towards the input
  Vec3 centerOfMassOffset{0, -0.3f, 0};  // local; low keeps it on its wheels in turns

  void Update() override;
  void FixedUpdate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  struct Vehicle;  // Bullet's side, in the .cpp

private:
  // The vehicle for the Rigidbody's current body, made or remade as needed; null when there is
  // nothing to drive.
  Vehicle* vehicle(Rigidbody& rb);
  void setInputs(Vehicle& v, float dt);
  void turnWheels();

  float steering_ = 0, accel_ = 0, footBrake_ = 0, handBrake_ = 0;
  float steerAngle_ = 0;                      // degrees, the front wheels' now
  float speed_ = 0;                           // km/h signed, as of the last step
  Vec3 last_{0, 0, 0};                        // the object's position at the last step
  bool hasLast_ = false;
  std::array<float, 4> spin_{};               // degrees each wheel has rolled
  std::array<Quat, 4> wheelRest_{};           // local rotations at set-up
  std::array<Ref<GameObject>, 4> wheelSet_{};  // which objects those belong to
  std::unique_ptr<Vehicle> vehicle_;
  bool warned_ = false;  // the missing-wheel warning was logged
};

}  // namespace rf
