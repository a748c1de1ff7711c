// Console commands of the vehicle physics:
//   vehiclephysics                          one line per car and helicopter:
//     "PATH: car speed=42.0 forward=42.0 wheels=4 steer=0.00 accel=1.00 brake=0.00 handbrake=0.00 enabled=1 kinematic=0"
//     "PATH: helicopter engineForce=100.0 hoverForce=100.0 landed=0 turn=0.00 forward=0.00 height=12.3 enabled=1 kinematic=0"
//   drivecar PATH STEER ACCEL BRAKE HANDBRAKE  (cheat) holds those inputs on the car at PATH
//   flyhelicopter PATH ENGINE TURN FORWARD      (cheat) sets the engine force and stick
// and the same line under `get PATH` for a vehicle's object.
#pragma once

#include <string>

namespace rf {

class World;
class CarPhysics;
class HelicopterFlight;

void addVehicleCommands(World& world);

std::string vehicleLine(const CarPhysics& car);
std::string vehicleLine(const HelicopterFlight& helicopter);

}  // namespace rf
