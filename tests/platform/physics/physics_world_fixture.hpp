// A world with the physics and navigation components registered, a component that writes down
// every contact callback it gets, and helpers to make the test level's objects.
#pragma once

#include "platform/core/component_type.hpp"
#include "platform/core/world.hpp"
#include "platform/nav/nav_components.hpp"
#include "platform/physics/physics_components.hpp"
#include "platform/service_test_world.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace rf::test {

// Writes "<callback> <other collider's object>" lines, "fixed" for FixedUpdate when asked.
class ContactLog : public Component {
public:
  static constexpr const char* kTypeName = "ContactLog";
  bool noteFixed = false;
  bool throwOnEnter = false;
  std::vector<std::string> lines;
  std::vector<Collision> collisions;
  std::vector<ControllerColliderHit> controllerHits;

  void OnTriggerEnter(Collider& o) override {
    lines.push_back("enter " + o.gameObject().name());
    if (throwOnEnter) throw std::runtime_error("boom");
  }
  void OnTriggerStay(Collider& o) override { lines.push_back("stay " + o.gameObject().name()); }
  void OnTriggerExit(Collider& o) override { lines.push_back("exit " + o.gameObject().name()); }
  void OnCollisionEnter(const Collision& c) override {
    lines.push_back("collision " + c.collider->gameObject().name());
    collisions.push_back(c);
  }
  void OnControllerColliderHit(const ControllerColliderHit& h) override {
    lines.push_back("hit " + h.collider->gameObject().name());
    controllerHits.push_back(h);
  }
  void FixedUpdate() override {
    if (noteFixed) lines.push_back("fixed");
  }
  int count(const std::string& line) const {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  // The lines without the stays, which come every step.
  std::vector<std::string> changes() const {
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (l.rfind("stay ", 0) != 0) out.push_back(l);
    return out;
  }
};

inline ComponentRegistry physicsRegistry() {
  ComponentRegistry reg;
  registerPhysicsComponents(reg);
  registerNavigationComponents(reg);
  reg.add<ContactLog>();
  return reg;
}

class PhysicsWorldTest : public ::testing::Test {
protected:
  static constexpr float kFrame = 0.02f;  // one fixed step per frame

  PhysicsWorldTest()
      : registry_(physicsRegistry()), dir_("rf_phys"), tw_({}, dir_.path.string(), &registry_), world(tw_.world) {
    std::filesystem::create_directories(dir_.path / "scenes");
    std::filesystem::create_directories(dir_.path / "meshes");
    physics = &world.service<Physics>();
    navigation = &world.service<Navigation>();
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) world.step(kFrame);
  }

  GameObject* box(const std::string& name, const Vec3& at, const Vec3& size, bool trigger = false,
                  Transform* parent = nullptr) {
    GameObject* go = world.createGameObject(name, parent);
    go->transform().setPosition(at);
    auto* c = go->addComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    physics->syncTransforms();
    return go;
  }
  // The floor's top is y = 0; it spans x and z from -30 to 30.
  GameObject* floor() { return box("floor", {0, -0.5f, 0}, {60, 1, 60}); }

  void writeFile(const std::string& relative, const std::string& text) {
    std::ofstream(dir_.path / relative, std::ios::binary) << text;
  }
  const testing_support::CapturedLog& log() const { return *tw_.log; }

  ComponentRegistry registry_;
  testing_support::TempDir dir_;
  testing_support::TestWorld tw_;
  World& world;
  Physics* physics = nullptr;
  Navigation* navigation = nullptr;
};

}  // namespace rf::test
