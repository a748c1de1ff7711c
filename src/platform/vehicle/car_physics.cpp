#include "platform/vehicle/car_physics.hpp"

#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/physics_world_impl.hpp"
#include "platform/physics/rigidbody.hpp"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <cmath>

namespace rf {

using physics_detail::bt;
using physics_detail::toVec;

namespace {

constexpr float kMsToKmh = 3.6f;
const char* const kWheelNames[4] = {"wheelFrontLeft", "wheelFrontRight", "wheelRearLeft", "wheelRearRight"};

float unitInput(float v, float lo) { return std::isfinite(v) ? math::clamp(v, lo, 1) : 0.0f; }

}  // namespace

// Bullet's raycast vehicle on the car's body. Its wheel rays go through our own queries, so they
// see only what the car's layer collides with and never the car itself or a trigger.
struct CarPhysics::Vehicle : btVehicleRaycaster {
  PhysicsWorld* world = nullptr;
  BodyId body = 0;
  btRigidBody* chassis = nullptr;
  QueryFilter filter;
  float reachBack = 0;  // metres each ray starts above its mount
  btRaycastVehicle::btVehicleTuning tuning;
  std::unique_ptr<btRaycastVehicle> car;

  // A ray starts a little above its mount, so a car that sank onto its belly (dropped, or left
  // with the component off) still finds the ground and rises back onto its wheels.
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& out) override {
    const Vec3 a = toVec(from), d = toVec(to) - a;
    const float length = glm::length(d);
    if (!(length > 1e-6f)) return nullptr;
    const Vec3 dir = d / length;
    const auto hit = world->raycast(a - dir * reachBack, dir, length + reachBack, filter);
    if (!hit) return nullptr;
    out.m_hitPointInWorld = bt(hit->point);
    out.m_hitNormalInWorld = bt(hit->normal);
    out.m_distFraction = (hit->distance - reachBack) / length;
    // Only "hit or not" counts: the vehicle treats every ground as fixed.
    return chassis;
  }
};

void CarPhysics::describe(TypeBuilder<CarPhysics>& b) {
  b.field("maxSpeed", &CarPhysics::maxSpeed)
      .field("maxReverseSpeed", &CarPhysics::maxReverseSpeed)
      .field("wheelFrontLeft", &CarPhysics::wheelFrontLeft)
      .field("wheelFrontRight", &CarPhysics::wheelFrontRight)
      .field("wheelRearLeft", &CarPhysics::wheelRearLeft)
      .field("wheelRearRight", &CarPhysics::wheelRearRight)
      .field("wheelRadius", &CarPhysics::wheelRadius)
      .field("suspensionRestLength", &CarPhysics::suspensionRestLength)
      .field("suspensionStiffness", &CarPhysics::suspensionStiffness)
      .field("suspensionDamping", &CarPhysics::suspensionDamping)
      .field("suspensionCompression", &CarPhysics::suspensionCompression)
      .field("wheelFriction", &CarPhysics::wheelFriction)
      .field("rollInfluence", &CarPhysics::rollInfluence)
      .field("engineForce", &CarPhysics::engineForce)
      .field("brakeForce", &CarPhysics::brakeForce)
      .field("handBrakeForce", &CarPhysics::handBrakeForce)
      .field("rollingBrake", &CarPhysics::rollingBrake)
      .field("maxSteerAngle", &CarPhysics::maxSteerAngle)
      .field("steerAtMaxSpeed", &CarPhysics::steerAtMaxSpeed)
      .field("steerSpeed", &CarPhysics::steerSpeed)
      .field("centerOfMassOffset", &CarPhysics::centerOfMassOffset)
      .order(1000);  // after the drivers' FixedUpdate, so their input counts this step
}

CarPhysics::CarPhysics() = default;
CarPhysics::~CarPhysics() = default;

void CarPhysics::move(float steering, float accel, float footBrake, float handBrake) {
  steering_ = unitInput(steering, -1);
  accel_ = unitInput(accel, -1);
  footBrake_ = unitInput(footBrake, 0);
  handBrake_ = unitInput(handBrake, 0);
}

float CarPhysics::currentSpeed() const { return std::fabs(speed_); }
float CarPhysics::forwardSpeed() const { return speed_; }

int CarPhysics::wheelsOnGround() const {
  if (!vehicle_) return 0;
  int n = 0;
  for (int i = 0; i < vehicle_->car->getNumWheels(); ++i)
    if (vehicle_->car->getWheelInfo(i).m_raycastInfo.m_isInContact) ++n;
  return n;
}

void CarPhysics::OnEnable() {
  vehicle_.reset();
  hasLast_ = false;
}
void CarPhysics::OnDisable() { vehicle_.reset(); }
void CarPhysics::OnDestroy() { vehicle_.reset(); }

CarPhysics::Vehicle* CarPhysics::vehicle(Rigidbody& rb) {
  PhysicsWorld* w = rb.physicsWorld();
  const BodyId id = rb.bodyId();
  const physics_detail::Body* body = w && id ? w->impl().find(id) : nullptr;
  if (!body || !body->rb || !body->inWorld) {
    vehicle_.reset();
    return nullptr;
  }
  if (vehicle_ && vehicle_->world == w && vehicle_->body == id && vehicle_->chassis == body->rb.get())
    return vehicle_.get();
  vehicle_.reset();

  const std::array<GameObject*, 4> wheels = {wheelFrontLeft.get(), wheelFrontRight.get(), wheelRearLeft.get(),
                                             wheelRearRight.get()};
  for (int i = 0; i < 4; ++i) {
    if (wheels[i]) continue;
    if (!warned_)
      world().log().warning("CarPhysics on '" + gameObject().name() + "': no " + kWheelNames[i] +
                            " object; the car is not driven");
    warned_ = true;
    return nullptr;
  }

  auto v = std::make_unique<Vehicle>();
  v->world = w;
  v->body = id;
  v->chassis = body->rb.get();
  v->filter = QueryFilter{w->collisionMask(w->layer(id)), QueryTriggers::Ignore, id, rb.bodyGroup()};
  const float mass = w->mass(id);
  const float g = glm::length(w->gravity());
  const float stiffness = std::max(suspensionStiffness, 0.1f);
  v->tuning.m_suspensionStiffness = stiffness;
  v->tuning.m_suspensionDamping = std::max(suspensionDamping, 0.0f);
  v->tuning.m_suspensionCompression = std::max(suspensionCompression, 0.0f);
  v->tuning.m_frictionSlip = std::max(wheelFriction, 0.0f);
  v->tuning.m_maxSuspensionTravelCm = std::max(suspensionRestLength, 0.01f) * 100.0f;
  v->tuning.m_maxSuspensionForce = mass * std::max(g, 1.0f) * 4.0f;  // a wheel may catch a landing car alone
  v->car = std::make_unique<btRaycastVehicle>(v->tuning, v->chassis, v.get());
  v->car->setCoordinateSystem(0, 1, 2);

  // Mounts in the body's frame, lifted so that each wheel sits where its object is when the car
  // stands at rest (the springs then carry a quarter of it each).
  const btTransform chassisPose = v->chassis->getCenterOfMassTransform();
  const btTransform toChassis = chassisPose.inverse();
  // The car's own axes in the body's frame (they differ when its lone collider is turned).
  const btMatrix3x3 toChassisAxes = chassisPose.getBasis().transpose();
  const btVector3 upCS = toChassisAxes * bt(transform().up());
  const btVector3 axleCS = toChassisAxes * bt(-transform().right());
  const float rest = std::max(suspensionRestLength, 0.01f);
  const float sag = std::min(g / (4.0f * stiffness), rest * 0.9f);
  const float radius = std::max(wheelRadius, 0.01f);
  v->reachBack = radius;
  for (int i = 0; i < 4; ++i) {
    const btVector3 mount = toChassis * bt(wheels[i]->transform().position()) + upCS * (rest - sag);
    btWheelInfo& info = v->car->addWheel(mount, -upCS, axleCS, rest, radius, v->tuning,
                                         i < 2);
    info.m_rollInfluence = rollInfluence;
    if (wheelSet_[i].get() != wheels[i]) {
      wheelSet_[i] = wheels[i];
      wheelRest_[i] = wheels[i]->transform().localRotation();
      spin_[i] = 0;
    }
  }
  v->car->resetSuspension();
  vehicle_ = std::move(v);
  return vehicle_.get();
}

void CarPhysics::setInputs(Vehicle& v, float dt) {
  // Less lock at speed: a full turn at the top speed would only spin the car.
  const float top = std::max(maxSpeed, 1.0f);
  const float lock = maxSteerAngle * math::lerp(1.0f, math::clamp01(steerAtMaxSpeed), std::fabs(speed_) / top);
  steerAngle_ = math::moveTowards(steerAngle_, steering_ * lock, std::max(steerSpeed, 0.0f) * dt);

  float drive = 0, brake = 0;
  if (accel_ > 0) {
    if (speed_ < -1) brake = brakeForce * accel_;  // rolling back: stop first
    else drive = engineForce * accel_ * math::clamp01((top - speed_) / (0.1f * top));
  } else if (accel_ < 0) {
    const float back = std::max(maxReverseSpeed, 1.0f);
    if (speed_ > 1) brake = brakeForce * -accel_;
    else drive = engineForce * 0.6f * accel_ * math::clamp01((back + speed_) / (0.1f * back));
  }
  if (footBrake_ > 0) {
    brake = std::max(brake, brakeForce * footBrake_);
    drive = 0;  // the pedal wins over the throttle
  }
  if (drive == 0 && brake == 0) brake = rollingBrake;

  btRaycastVehicle& car = *v.car;
  for (int i = 0; i < 4; ++i) {
    const bool rear = i >= 2;
    float wheelDrive = drive / 4, wheelBrake = brake;
    if (rear && handBrake_ > 0) {
      wheelDrive = 0;
      wheelBrake = std::max(wheelBrake, handBrakeForce * handBrake_);
    }
    car.applyEngineForce(wheelDrive, i);
    // The vehicle takes its brake as an impulse per step.
    car.setBrake(wheelDrive != 0 ? 0.0f : std::max(wheelBrake, 0.0f) * dt, i);
    car.setSteeringValue(rear ? 0.0f : steerAngle_ * math::kDeg2Rad, i);
  }
}

void CarPhysics::FixedUpdate() {
  const float dt = world().time().deltaTime;
  Rigidbody* rb = getComponent<Rigidbody>();
  const Vec3 at = transform().position();
  const bool moved = hasLast_ && dt > 0;
  const Vec3 travelled = moved ? (at - last_) / dt : Vec3(0);
  last_ = at;
  hasLast_ = true;
  const bool dynamic = rb && rb->physicsWorld() && rb->physicsWorld()->type(rb->bodyId()) == BodyType::Dynamic;
  // A kinematic car is placed from outside (the network): its speed is how far it went.
  speed_ = glm::dot(dynamic ? rb->velocity() : travelled, transform().forward()) * kMsToKmh;
  if (!rb) {
    vehicle_.reset();
    return;
  }
  Vehicle* v = vehicle(*rb);
  if (!v || !dynamic || !(dt > 0)) return;

  setInputs(*v, dt);
  btRigidBody& chassis = *v->chassis;
  const bool driven = accel_ != 0 || footBrake_ != 0 || handBrake_ != 0 || steering_ != 0;
  if (driven) chassis.activate(true);
  if (!chassis.isActive()) return;  // parked and asleep: nothing to hold up until something wakes it

  const btVector3 before = chassis.getLinearVelocity();
  v->car->updateVehicle(dt);
  // The wheels' pushes as if the centre of mass sat at the offset: a low one keeps the car
  // from rolling over in turns.
  const btVector3 impulse = (chassis.getLinearVelocity() - before) / chassis.getInvMass();
  const btVector3 lowering = chassis.getWorldTransform().getBasis() * bt(centerOfMassOffset);
  if (std::isfinite(impulse.length2())) chassis.applyTorqueImpulse((-lowering).cross(impulse));

  for (int i = 0; i < 4; ++i) {
    const btWheelInfo& w = v->car->getWheelInfo(i);
    const bool locked = i >= 2 && handBrake_ > 0.5f && w.m_raycastInfo.m_isInContact;
    if (!locked) spin_[i] = std::fmod(spin_[i] + w.m_deltaRotation * math::kRad2Deg, 360.0f);
  }
}

void CarPhysics::Update() { turnWheels(); }

void CarPhysics::turnWheels() {
  if (!vehicle_ || vehicle_->world->type(vehicle_->body) != BodyType::Dynamic) return;
  const Ref<GameObject>* fields[4] = {&wheelFrontLeft, &wheelFrontRight, &wheelRearLeft, &wheelRearRight};
  for (int i = 0; i < 4; ++i) {
    GameObject* wheel = fields[i]->get();
    if (!wheel || wheel != wheelSet_[i].get()) continue;  // changed since set-up: the next one takes it
    const Quat steer = i < 2 ? math::angleAxis(steerAngle_, vec3::up) : math::identity();
    wheel->transform().setLocalRotation(wheelRest_[i] * steer * math::angleAxis(spin_[i], vec3::right));
  }
}

}  // namespace rf
