/*
 * Runs the vehicle console commands as typed text and checks the returned success, the logged
 * lines and the effect on real vehicles. Listing works at once, while driving and flying need the
 * cheats setting first.
 */
#include "platform/console/console.hpp"
#include "platform/vehicle/vehicle_console.hpp"
#include "vehicle_fixture.hpp"

namespace rf::test {
namespace {

class VehicleConsoleTest : public VehicleTest {
protected:
  // The commands must be registered before a test calls execute(). The console belongs to the
  // world, so only a reference is kept.
  VehicleConsoleTest() : console(world.service<Console>()) { addVehicleCommands(world); }
  bool logged(const std::string& text) const { return tw_.log->contains(text); }
  Console& console;
};

TEST_F(VehicleConsoleTest, ListsEveryVehicleOnItsOwnLine) {
  EXPECT_TRUE(console.execute("vehiclephysics"));
  EXPECT_TRUE(logged("vehiclephysics: none"));
  car();
  helicopter({10, 0.2f, 0});
  seconds(1);
  EXPECT_TRUE(console.execute("vehiclephysics"));
  EXPECT_TRUE(logged("car: car speed=0.0 forward=0.0 wheels=4 steer=0.00 accel=0.00 brake=0.00 handbrake=0.00 "
                     "enabled=1 kinematic=0"));
  EXPECT_TRUE(logged("helicopter: helicopter engineForce=0.0 hoverForce=100.0 landed=1 turn=0.00 forward=0.00"));
  EXPECT_TRUE(console.execute("get car"));
  // "get car" prints the same line as the listing, so the car's line appears twice in all.
  EXPECT_EQ(std::count_if(tw_.log->lines.begin(), tw_.log->lines.end(),
                          [](const std::string& l) { return l.find("car: car speed=") != std::string::npos; }),
            2);
}

TEST_F(VehicleConsoleTest, DrivingCommandsAreCheatsAndCheckTheirTarget) {
  Car c = car();
  helicopter({10, 0.2f, 0});
  seconds(1);
  EXPECT_FALSE(console.execute("drivecar car 0 1 0 0"));
  EXPECT_TRUE(logged("a cheat: start with --cheats"));
  world.setSetting("cheats", "1");
  EXPECT_FALSE(console.execute("drivecar nowhere 0 1 0 0"));
  EXPECT_TRUE(logged("no object at 'nowhere'"));
  EXPECT_FALSE(console.execute("drivecar helicopter 0 1 0 0"));
  EXPECT_TRUE(logged("'helicopter' has no CarPhysics"));
  // A word where a number belongs makes the whole command fail.
  EXPECT_FALSE(console.execute("drivecar car 0 fast 0 0"));
  EXPECT_TRUE(console.execute("drivecar car 0 1 0 0"));
  EXPECT_TRUE(console.execute("flyhelicopter helicopter 1000 0 0"));
  seconds(2);
  EXPECT_GT(c.physics->currentSpeed(), 10);
  EXPECT_TRUE(console.execute("vehiclephysics"));
  // The 1000 asked for was cut to the helicopter's maximum of 150, still above its hover force of
  // 100, so it has left the ground.
  EXPECT_TRUE(logged("engineForce=150.0"));
  EXPECT_TRUE(logged("landed=0"));
}

}  // namespace
}  // namespace rf::test
