// Any bytes as a scene file, read with every platform component class: the file loads or is
// refused with a message, the world goes on, and a later good scene still loads.
#include "platform/app/platform_modules.hpp"
#include "platform/core/component_type.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class QuietSink : public rf::LogSink {
public:
  void write(std::string_view) override {}
};

struct Fixture {
  fs::path assets = fs::temp_directory_path() / ("rf_fuzz_scene_" + std::to_string(::getpid()));
  rf::ComponentRegistry registry;
  std::unique_ptr<rf::World> world;

  Fixture() {
    fs::remove_all(assets);
    fs::create_directories(assets / "scenes");
    // The real templates, materials and sounds, so references to them resolve.
    for (const char* dir : {"templates", "render", "audio", "meshes", "sprites"}) {
      const fs::path from = fs::path(REFRIEGA_ASSETS) / dir;
      if (fs::exists(from)) fs::copy(from, assets / dir, fs::copy_options::recursive);
    }
    std::ofstream(assets / "scenes" / "bueno.json") << R"({"objects": [{"name": "suelo"}]})";
    rf::registerPlatformComponents(registry);
    rf::WorldConfig config;
    config.assetsDir = assets.string();
    config.registry = &registry;
    config.logSink = std::make_shared<QuietSink>();
    world = std::make_unique<rf::World>(config);
    rf::setupPlatformServices(*world);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture f;
  {
    std::ofstream out(f.assets / "scenes" / "fuzz.json", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  f.world->loadSceneNow("fuzz");
  f.world->step(1.0f / 60.0f);
  if (!f.world->loadSceneNow("bueno")) std::abort();
  if (!f.world->find("suelo")) std::abort();
  return 0;
}
