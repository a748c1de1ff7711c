// What benchmarks of the whole game share: the game's component registry and a silent log.
#pragma once

#include "game_components.hpp"
#include "platform/app/platform_modules.hpp"
#include "platform/core/component_type.hpp"
#include "platform/core/log.hpp"

namespace rf::bench {

class NullSink : public LogSink {
public:
  void write(std::string_view) override {}
};

inline const ComponentRegistry& registro() {
  static const ComponentRegistry r = [] {
    ComponentRegistry c;
    registerPlatformComponents(c);
    registerGameComponents(c);
    return c;
  }();
  return r;
}

}  // namespace rf::bench
