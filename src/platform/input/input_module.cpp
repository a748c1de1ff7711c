// Registration of the input components and service.
#include "platform/input/input_module.hpp"

#include "platform/core/component_type.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/input/input_console.hpp"
#include "platform/input/virtual_button.hpp"
#include "platform/input/virtual_joystick.hpp"

namespace rf {

// Makes the two on-screen input components known to the registry, and sets up a world by asking it
// for the Input service and then adding the console commands.
void registerInputComponents(ComponentRegistry& r) { r.add<VirtualButton>().add<VirtualJoystick>(); }

void setupInput(World& world) {
  world.service<Input>();
  addInputConsole(world);
}

}  // namespace rf
