// A flat world for the vehicle components: a ground box, and builders for a four-wheeled car and
// a helicopter standing on it.
#pragma once

#include "platform/core/world.hpp"
#include "platform/physics/physics_components.hpp"
#include "platform/service_test_world.hpp"
#include "platform/vehicle/vehicle_components.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace rf::test {

class VehicleTest : public ::testing::Test {
protected:
  static constexpr float kStep = 0.02f;  // one fixed step per frame

  VehicleTest() : registry_(makeRegistry()), tw_({}, "assets", &registry_), world(tw_.world) {
    physics = &world.service<Physics>();
    ground = world.createGameObject("ground");
    ground->transform().setPosition({0, -0.5f, 0});
    ground->addComponent<BoxCollider>()->size = {600, 1, 600};
  }

  static ComponentRegistry makeRegistry() {
    ComponentRegistry r;
    registerPhysicsComponents(r);
    registerVehicleComponents(r);
    return r;
  }

  void seconds(float s) {
    for (int i = 0, n = static_cast<int>(std::lround(s / kStep)); i < n; ++i) world.step(kStep);
  }

  struct Car {
    GameObject* root;
    Rigidbody* body;
    CarPhysics* physics;
    GameObject* wheels[4];  // front left, front right, rear left, rear right
  };
  // A 1200 kg car with its origin 0.65 m above the ground at rest, facing +Z, a boarding
  // trigger around it that reaches below its wheels, and a roof rack collider of its own.
  Car car(const Vec3& at = {0, 0.8f, 0}) {
    Car c{};
    c.root = world.createGameObject("car");
    c.root->transform().setPosition(at);
    auto* hull = c.root->addComponent<BoxCollider>();
    hull->size = {1.8f, 0.6f, 4.2f};
    hull->center = {0, 0.2f, 0};
    GameObject* rack = world.createGameObject("rack", &c.root->transform());
    rack->transform().setLocalPosition({0, 0.6f, 0});
    rack->addComponent<BoxCollider>()->size = {1.2f, 0.2f, 1.6f};
    GameObject* door = world.createGameObject("door", &c.root->transform());
    auto* trigger = door->addComponent<BoxCollider>();
    trigger->size = {4, 1, 7};
    trigger->center = {0, -1, 0};
    trigger->isTrigger = true;
    c.body = c.root->addComponent<Rigidbody>();
    c.body->mass = 1200;
    const Vec3 mounts[4] = {{-0.8f, -0.3f, 1.3f}, {0.8f, -0.3f, 1.3f}, {-0.8f, -0.3f, -1.3f}, {0.8f, -0.3f, -1.3f}};
    const char* names[4] = {"wheelFL", "wheelFR", "wheelRL", "wheelRR"};
    for (int i = 0; i < 4; ++i) {
      c.wheels[i] = world.createGameObject(names[i], &c.root->transform());
      c.wheels[i]->transform().setLocalPosition(mounts[i]);
    }
    c.physics = c.root->addComponent<CarPhysics>();
    c.physics->wheelFrontLeft = c.wheels[0];
    c.physics->wheelFrontRight = c.wheels[1];
    c.physics->wheelRearLeft = c.wheels[2];
    c.physics->wheelRearRight = c.wheels[3];
    physics->syncTransforms();
    return c;
  }

  struct Heli {
    GameObject* root;
    Rigidbody* body;
    HelicopterFlight* flight;
  };
  // A 1500 kg helicopter whose skids' bottom is 0.2 m below its origin.
  Heli helicopter(const Vec3& at = {0, 0.2f, 0}) {
    Heli h{};
    h.root = world.createGameObject("helicopter");
    h.root->transform().setPosition(at);
    auto* hull = h.root->addComponent<BoxCollider>();
    hull->size = {2, 2, 5};
    hull->center = {0, 0.8f, 0};
    h.body = h.root->addComponent<Rigidbody>();
    h.body->mass = 1500;
    h.flight = h.root->addComponent<HelicopterFlight>();
    physics->syncTransforms();
    return h;
  }

  // Degrees the object's forward has turned about the world's up (+: to the right).
  static float heading(const GameObject& go) {
    const Vec3 f = go.transform().forward();
    return std::atan2(f.x, f.z) * math::kRad2Deg;
  }
  static float tilt(const GameObject& go) {
    return std::acos(math::clamp(glm::dot(go.transform().up(), vec3::up), -1, 1)) * math::kRad2Deg;
  }

  ComponentRegistry registry_;
  testing_support::TestWorld tw_;
  World& world;
  Physics* physics = nullptr;
  GameObject* ground = nullptr;
};

}  // namespace rf::test
