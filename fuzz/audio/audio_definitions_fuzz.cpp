// Any bytes as the audio definitions file: clips and mixer settings are read or refused with
// messages, never a crash.
#include "platform/audio/audio_system.hpp"
#include "platform/core/world.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>

namespace {

class NullSink : public rf::LogSink {
public:
  void write(std::string_view) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return 0;
  rf::World world(rf::WorldConfig{.assetsDir = "/nonexistent", .logSink = std::make_shared<NullSink>()});
  auto& audio = world.service<rf::AudioSystem>();
  (void)audio.loadDefinitions(doc);
  std::vector<float> out(2 * 256);
  audio.mix(out.data(), 256, 48000);
  return 0;
}
