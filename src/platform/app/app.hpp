// The `refriega` program: parses the command line, makes one world per peer, steps them in
// turn on one thread, runs scripts and standard input through their consoles, and shows
// world 1 in a window when there is a display.
#pragma once

#include "platform/app/frontend.hpp"
#include "platform/app/options.hpp"

#include <functional>

namespace rf {

class ComponentRegistry;
class World;

struct AppModules {
  std::function<void(ComponentRegistry&)> registerComponents;
  std::function<void(World&)> setupWorld;  // services and console commands of a new world
  FrontendFactory createFrontend;          // null: headless only
};

int runApp(int argc, char** argv, const AppModules& modules);

// The world settings a run gets from its options (one per peer).
struct WorldConfig;
WorldConfig worldConfigFor(const AppOptions& options, int peer, const ComponentRegistry* registry);

}  // namespace rf
