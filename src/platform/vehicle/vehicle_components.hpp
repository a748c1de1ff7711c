// Everything the vehicle area offers to data: its components.
#pragma once

#include "platform/core/component_type.hpp"
#include "platform/vehicle/car_physics.hpp"
#include "platform/vehicle/engine_sound.hpp"
#include "platform/vehicle/helicopter_flight.hpp"
#include "platform/vehicle/rotor.hpp"

namespace rf {

inline void registerVehicleComponents(ComponentRegistry& r) {
  r.add<CarPhysics>().add<EngineSound>().add<HelicopterFlight>().add<HelicopterRotor>();
}

}  // namespace rf
