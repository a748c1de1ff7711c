// refriega: the game, headless or in a window.
#include "game_components.hpp"
#include "platform/app/app.hpp"
#include "platform/app/platform_modules.hpp"
#include "platform/core/component_type.hpp"
#include "platform/core/world.hpp"
#include "platform/window/window_client.hpp"

int main(int argc, char** argv) {
  rf::AppModules modules;
  modules.registerComponents = [](rf::ComponentRegistry& r) {
    rf::registerPlatformComponents(r);
    rf::registerGameComponents(r);
  };
  // The platform's services are set up before the game's commands, so setupGame receives a world
  // that already has them.
  modules.setupWorld = [](rf::World& w) {
    rf::setupPlatformServices(w);
    rf::setupGame(w);
  };
  // Handed over as a function without being called; runApp gets it along with both hooks.
  modules.createFrontend = rf::openWindowFrontend;
  return rf::runApp(argc, argv, modules);
}
