// Cost of the vehicles on the physics step: cars driving round on the map-sized terrain and
// helicopters flying over it, against the same step without them.
#include <benchmark/benchmark.h>

#include "bench_level.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/mesh_collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/vehicle/car_physics.hpp"
#include "platform/vehicle/helicopter_flight.hpp"
#include "platform/vehicle/rotor.hpp"

#include <memory>
#include <vector>

namespace {

using namespace rf;

// Drops log lines, so that writing them does not add to the measured step.
class NullSink : public LogSink {
public:
  void write(std::string_view) override {}
};

constexpr float kMap = 1000;

// The world creates the objects and the vectors only point at their components, so those pointers
// are good only while this Level lives.
struct Level {
  World world{WorldConfig{.logSink = std::make_shared<NullSink>()}};
  // Initialised from world, so it must stay declared after it: members are built in declaration
  // order.
  Physics& physics = world.service<Physics>();
  std::vector<CarPhysics*> cars;
  std::vector<HelicopterFlight*> helicopters;

  Level(int carCount, int helicopterCount) {
    GameObject* ground = world.createGameObject("terrain");
    // 250 cells over 1000 m give quads of 4 m, 125000 triangles in one collider.
    ground->addComponent<MeshCollider>()->setSharedMesh(std::make_shared<TriangleMesh>(bench::terrain(kMap, 250)));
    for (int i = 0; i < carCount; ++i) {
      // Cars stand in a row 6 m apart, wider than the 1.8 m hulls: eight of them take x from 480
      // to 522.
      const float x = 480 + 6.0f * static_cast<float>(i), z = 500;
      GameObject* car = world.createGameObject("car");
      car->transform().setPosition({x, bench::terrainHeight(x, z) + 1.0f, z});
      auto* hull = car->addComponent<BoxCollider>();
      hull->size = {1.8f, 0.6f, 4.2f};
      hull->center = {0, 0.2f, 0};
      car->addComponent<Rigidbody>()->mass = 1200;
      auto* physicsOfCar = car->addComponent<CarPhysics>();
      // Paired by index with the mounts below, so both lists must keep the same order: front left,
      // front right, rear left, rear right, with front at +z and left at -x.
      Ref<GameObject>* fields[4] = {&physicsOfCar->wheelFrontLeft, &physicsOfCar->wheelFrontRight,
                                    &physicsOfCar->wheelRearLeft, &physicsOfCar->wheelRearRight};
      const Vec3 mounts[4] = {{-0.8f, -0.3f, 1.3f}, {0.8f, -0.3f, 1.3f}, {-0.8f, -0.3f, -1.3f}, {0.8f, -0.3f, -1.3f}};
      for (int w = 0; w < 4; ++w) {
        // Created as a child of the car, so the mount is an offset from the car's origin and the
        // wheel travels with it.
        GameObject* wheel = world.createGameObject("wheel", &car->transform());
        wheel->transform().setLocalPosition(mounts[w]);
        *fields[w] = wheel;
      }
      // Each drives its own circle, so they never sleep.
      physicsOfCar->move(i % 2 ? 0.4f : -0.4f, 0.6f, 0, 0);
      cars.push_back(physicsOfCar);
    }
    for (int i = 0; i < helicopterCount; ++i) {
      // The row starts at z = 520, clear of the cars at z = 500, and each helicopter begins 20 m
      // above the terrain under it.
      const float x = 500, z = 520 + 15.0f * static_cast<float>(i);
      GameObject* h = world.createGameObject("helicopter");
      h->transform().setPosition({x, bench::terrainHeight(x, z) + 20, z});
      auto* hull = h->addComponent<BoxCollider>();
      hull->size = {2, 2, 5};
      hull->center = {0, 0.8f, 0};
      h->addComponent<Rigidbody>()->mass = 1500;
      auto* flight = h->addComponent<HelicopterFlight>();
      // Starts the engine at the component's own hover value instead of whatever engineForce
      // defaults to.
      flight->engineForce = flight->hoverForce;
      flight->setControls(0.3f, 0.2f);
      GameObject* rotor = world.createGameObject("rotor", &h->transform());
      rotor->addComponent<HelicopterRotor>()->speed = 900;
      helicopters.push_back(flight);
    }
    // Runs once everything is placed and before the first step.
    physics.syncTransforms();
    // 50 steps of 0.02 s are one simulated second, spent in the constructor and so outside the
    // timed loop.
    for (int i = 0; i < 50; ++i) world.step(0.02f);  // settled on their wheels, rotors up to speed
  }
};

// One fixed step (one frame of 0.02 s) with `cars` cars and `helicopters` helicopters.
void BM_StepWithVehicles(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) level.world.step(0.02f);
  // Read after the timed loop, it shows how many cars were above speed 5 at the end, a check that
  // the figure was taken with cars really driving.
  state.counters["moving_cars"] = static_cast<double>(
      std::count_if(level.cars.begin(), level.cars.end(), [](const CarPhysics* c) { return c->currentSpeed() > 5; }));
}
// Arguments are cars, then helicopters. {0, 0} is the bare level; subtracting its time from the
// other rows leaves the cost of the vehicles.
BENCHMARK(BM_StepWithVehicles)->Args({0, 0})->Args({8, 0})->Args({0, 2})->Args({8, 2})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
