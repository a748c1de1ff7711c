// A small level for physics tests: a floor whose top is y = 0, a wall, a low step, a high block,
// a walkable ramp, a steep ramp and a trigger box, each at a known place.
#pragma once

#include "platform/physics/physics_world.hpp"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace rf::test {

struct PhysicsScene {
  static constexpr float kDt = 0.02f;
  PhysicsWorld world;
  BodyId floor = 0, wall = 0, lowStep = 0, highBlock = 0, ramp = 0, steepRamp = 0, trigger = 0;

  // Wall face at x = 4.5 (z in [-10, 10]); low step 0.25 high and high block 0.6 high along -z;
  // ramps start at x = -10 on the floor and rise towards -x; trigger box around (0, 1, 10).
  PhysicsScene() {
    floor = staticBox({0, -0.5f, 0}, {60, 0.5f, 60});
    wall = staticBox({5, 2, 0}, {0.5f, 2, 10});
    lowStep = staticBox({0, 0.125f, -6}, {3, 0.125f, 2});
    highBlock = staticBox({0, 0.3f, -14}, {3, 0.3f, 2});
    ramp = rampAt(-10, 30, 20);
    steepRamp = rampAt(-10, 60, -20);
    BodyDesc t;
    t.position = {0, 1, 10};
    t.shapes = {ShapeDesc::box({1, 1, 1})};
    t.trigger = true;
    trigger = world.createBody(t);
  }

  BodyId staticBox(const Vec3& center, const Vec3& half, const Quat& rot = Quat(1, 0, 0, 0)) {
    BodyDesc d;
    d.position = center;
    d.rotation = rot;
    d.shapes = {ShapeDesc::box(half)};
    return world.createBody(d);
  }

  // A ramp 10 m long (along x) and 4 m wide (along z, centred on z), whose top surface leaves
  // the floor at x = x0 and climbs towards -x at `degrees`.
  BodyId rampAt(float x0, float degrees, float z) {
    const float a = glm::radians(degrees);
    const Quat r = glm::angleAxis(-a, Vec3(0, 0, 1));  // +x end down, -x end up
    // Top surface point for box-local t along x: c + (t cos a + 0.5 sin a, -t sin a + 0.5 cos a).
    const Vec3 c(x0 - 5 * std::cos(a) - 0.5f * std::sin(a), 5 * std::sin(a) - 0.5f * std::cos(a), z);
    return staticBox(c, {5, 0.5f, 2}, r);
  }

  BodyId dynamicSphere(const Vec3& at, float radius = 0.5f, float mass = 1) {
    BodyDesc d;
    d.type = BodyType::Dynamic;
    d.position = at;
    d.mass = mass;
    d.shapes = {ShapeDesc::sphere(radius)};
    return world.createBody(d);
  }

  void run(float seconds) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kDt)); i < n; ++i) world.step(kDt);
  }
};

}  // namespace rf::test
