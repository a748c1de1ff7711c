/*
 * Lets the console print and drive the vehicles of one world. The listing command, the two cheats
 * and the object inspector share the same formatter for each vehicle kind, so their output stays
 * identical. A cheat checks permission first, then finds its component by object path, changes it
 * and prints the result. Refusals and failed lookups leave as ConsoleError before anything on the
 * vehicle has changed.
 */
#include "platform/vehicle/vehicle_console.hpp"

#include "platform/console/console.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/vehicle/car_physics.hpp"
#include "platform/vehicle/helicopter_flight.hpp"

#include <cstdio>

namespace rf {

namespace {

// Only the exact text "1" turns cheats on; any other value counts as off.
bool cheatsOn(const World& world) { return world.setting("cheats") == "1"; }

// An object without a Rigidbody reports false, so kinematic=0 does not prove that there is a body.
bool kinematic(const Component& c) {
  const Rigidbody* rb = c.getComponent<Rigidbody>();
  return rb && rb->isKinematic;
}

// Throws rather than returning null, with separate messages for a wrong path and a missing
// component, so callers can use the reference unchecked.
template <class T>
T& vehicleAt(World& world, const std::string& path, const char* what) {
  GameObject* go = world.findByPath(path);
  if (!go) throw ConsoleError("no object at '" + path + "'");
  T* v = go->getComponent<T>();
  if (!v) throw ConsoleError("'" + path + "' has no " + what);
  return *v;
}

void requireCheats(const World& world) {
  if (!cheatsOn(world)) throw ConsoleError("a cheat: start with --cheats");
}

}  // namespace

// The path is joined outside the buffer, so a long one is not cut off by the 256 bytes; snprintf
// limits only the numbers.
std::string vehicleLine(const CarPhysics& car) {
  char buf[256];
  const auto in = car.inputs();
  std::snprintf(buf, sizeof buf,
                ": car speed=%.1f forward=%.1f wheels=%d steer=%.2f accel=%.2f brake=%.2f handbrake=%.2f enabled=%d "
                "kinematic=%d",
                car.currentSpeed(), car.forwardSpeed(), car.wheelsOnGround(), in[0], in[1], in[2], in[3],
                car.enabled() ? 1 : 0, kinematic(car) ? 1 : 0);
  return car.gameObject().path() + buf;
}

// height is the origin's world Y, not the clearance above the ground.
std::string vehicleLine(const HelicopterFlight& h) {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                ": helicopter engineForce=%.1f hoverForce=%.1f landed=%d turn=%.2f forward=%.2f height=%.1f enabled=%d "
                "kinematic=%d",
                h.engineForce, h.hoverForce, h.landed() ? 1 : 0, h.turn(), h.forward(), h.transform().position().y,
                h.enabled() ? 1 : 0, kinematic(h) ? 1 : 0);
  return h.gameObject().path() + buf;
}

// The commands hold the world by reference, so it must outlive them.
void addVehicleCommands(World& world) {
  Console& console = world.service<Console>();
  console.add({"vehiclephysics", "vehiclephysics", "prints every car's and helicopter's physics state", 0, 0, false,
               [&world](const ConsoleArgs&) {
                 Console& c = world.service<Console>();
                 const auto cars = world.findObjectsOfType<CarPhysics>(true);
                 const auto helicopters = world.findObjectsOfType<HelicopterFlight>(true);
                 if (cars.empty() && helicopters.empty()) c.print("vehiclephysics: none");
                 for (const CarPhysics* car : cars) c.print(vehicleLine(*car));
                 for (const HelicopterFlight* h : helicopters) c.print(vehicleLine(*h));
               }});
  console.add({"drivecar", "drivecar PATH STEER ACCEL BRAKE HANDBRAKE",
               "cheat: holds driving inputs on a car (steer and accel -1..1, brakes 0..1)", 5, 5, false,
               [&world](const ConsoleArgs& a) {
                 requireCheats(world);
                 auto& car = vehicleAt<CarPhysics>(world, a[0], "CarPhysics");
                 car.move(a.number(1), a.number(2), a.number(3), a.number(4));
                 // Shows the new inputs beside the speed and wheel contacts of the last physics
                 // step, since move() only stores the inputs.
                 world.service<Console>().print(vehicleLine(car));
               }});
  console.add({"flyhelicopter", "flyhelicopter PATH ENGINE TURN FORWARD",
               "cheat: sets a helicopter's engine force and stick (-1..1)", 4, 4, false,
               [&world](const ConsoleArgs& a) {
                 requireCheats(world);
                 auto& h = vehicleAt<HelicopterFlight>(world, a[0], "HelicopterFlight");
                 // Clamped here as well as in FixedUpdate, so the printed line already shows the
                 // usable force: with the default maximum, 200 becomes 150.
                 h.engineForce = math::clamp(a.number(1), 0, h.maxEngineForce);
                 h.setControls(a.number(2), a.number(3));
                 world.service<Console>().print(vehicleLine(h));
               }});
  // Needs no cheats as it only reads; an object with neither component adds no line, one with both
  // adds two.
  console.addInspector([](GameObject& go, std::vector<std::string>& lines) {
    if (const auto* car = go.getComponent<CarPhysics>()) lines.push_back(vehicleLine(*car));
    if (const auto* h = go.getComponent<HelicopterFlight>()) lines.push_back(vehicleLine(*h));
  });
}

}  // namespace rf
