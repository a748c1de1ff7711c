// What the game's benchmarks share: a log that drops every line, and the registry of the
// platform's and the game's components.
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
