// Audio from data: the world's definitions file, and clip, mixer and snapshot fields in scenes.
#include <gtest/gtest.h>

#include "platform/audio/audio_fields.hpp"
#include "platform/audio/audio_listener.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/console/console.hpp"
#include "platform/core/component_type.hpp"
#include "platform/service_test_world.hpp"

#include <filesystem>
#include <fstream>


namespace rf {
namespace {

namespace fs = std::filesystem;
using testing_support::TestWorld;

// Holds the kinds of audio field a game component declares.
class Oido : public Component {
public:
  // A scene's "type" must match this string exactly; the scenes below ask for "Oido" to get this
  // component.
  static constexpr const char* kTypeName = "Oido";
  // Binds JSON keys to members. The scene tests write these same keys, so renaming one here means
  // changing the scene text as well.
  static void describe(TypeBuilder<Oido>& b) {
    b.field("audioMixer", &Oido::audioMixer)
        .field("normal", &Oido::normal)
        .field("sordo", &Oido::sordo)
        .field("sonidos", &Oido::sonidos);
  }
  // Filled from a mixer name in the scene, then used like a pointer to reach the mixer the
  // AudioSystem service holds.
  AudioMixerRef audioMixer;
  AudioMixerSnapshot normal, sordo;
  std::vector<ClipRef> sonidos;
};

// Good entries are mixed with three that must be rejected: clip "roto" has a negative length,
// parameter "malo" has text where a number belongs, and snapshot "raro" sets a parameter that is
// not defined. Only "value" is marked exposed, which is what lets the tests set it by hand.
const char* kDefinitions = R"({
  "comment": "the game's sounds",
  "clips": {
    "disparo": {"kind": "noise", "length": 0.3, "decay": 10},
    "paso": {"kind": "click"},
    "zumbido": {"kind": "tone", "frequency": 3000, "length": 3},
    "roto": {"kind": "noise", "length": -4}
  },
  "mixer": {
    "name": "Mezclador",
    "parameters": {
      "value": {"default": 0, "role": "volumeDb", "exposed": true},
      "nivel": {"default": 0, "role": "volumeDb"},
      "corte": {"default": 22000, "role": "lowpassHz"},
      "malo": {"default": "alto"}
    },
    "snapshots": {
      "normal": {"nivel": 0, "corte": 22000},
      "sordo": {"nivel": -12, "corte": 500},
      "raro": {"inexistente": 1}
    },
    "snapshot": "normal"
  }
})";

// SetUp writes the definitions but builds no world, so a test can still replace audio.json or add
// a scene file before it calls world(), which has loaded the definitions by the time it returns.
class AudioDataTest : public testing::Test {
protected:
  // The directories come first because an ofstream does not create missing parents. The component
  // types are registered before a world is handed the registry.
  void SetUp() override {
    fs::create_directories(assets_ / "audio");
    fs::create_directories(assets_ / "scenes");
    write("audio/audio.json", kDefinitions);
    registry_.add<AudioSource>().add<AudioListener>().add<Oido>();
  }
  // Opening the stream truncates the file, so a second write to the same path replaces the first.
  // The temporary stream closes at the end of the statement, so the text is on disk when write()
  // returns.
  void write(const std::string& rel, const std::string& text) { std::ofstream(assets_ / rel) << text; }
  // The world gets a pointer to registry_, not a registry of its own, so it must not outlive the
  // fixture. Tests keep it in a local, which is destroyed first.
  std::unique_ptr<TestWorld> world() {
    return std::make_unique<TestWorld>(std::map<std::string, std::string>{}, assets_.string(), &registry_);
  }
  testing_support::TempDir tmp_{"rf_audio_data"};
  // Initialised from tmp_, so it has to stay declared after it: members are initialised in
  // declaration order.
  const fs::path assets_ = tmp_.path;
  ComponentRegistry registry_;
};

TEST_F(AudioDataTest, DefinitionsLoadAndBadEntriesAreNamed) {
  auto t = world();
  AudioSystem& audio = t->world.service<AudioSystem>();
  // "roto" is missing from the list while its neighbours are kept: one bad clip does not cost the
  // others.
  EXPECT_EQ(audio.clips().names(), (std::vector<std::string>{"disparo", "paso", "zumbido"}));
  EXPECT_NEAR(audio.clips().find("zumbido")->length(), 3.0, 1e-4);
  EXPECT_EQ(audio.mixerName(), "Mezclador");
  EXPECT_EQ(audio.mixer().currentSnapshot(), "normal");
  // Accepted because "value" is declared exposed.
  EXPECT_TRUE(audio.mixer().setFloat("value", -30));
  EXPECT_FALSE(audio.mixer().hasParameter("malo"));
  EXPECT_FALSE(audio.mixer().hasSnapshot("raro"));
  // The log names both the kind of entry and the entry itself, so a typo in the data can be found
  // from the message alone.
  for (const char* bad : {"clip \"roto\"", "mixer parameter \"malo\"", "mixer snapshot \"raro\""})
    EXPECT_TRUE(t->log->contains(bad)) << bad;
  EXPECT_TRUE(t->log->contains("audio.json"));
}

TEST_F(AudioDataTest, ABrokenDefinitionsFileIsReportedAndTheWorldGoesOn) {
  // Cut off after the key, so the parser fails on the whole file and no clip at all is defined.
  write("audio/audio.json", "{\"clips\": ");
  auto t = world();
  EXPECT_TRUE(t->world.service<AudioSystem>().clips().names().empty());
  EXPECT_TRUE(t->log->contains("bad JSON"));
  // Two frames with no definitions loaded, to show that the world still steps.
  t->run(2);
}

TEST_F(AudioDataTest, ScenesNameClipsMixerAndSnapshots) {
  write("scenes/mapa.json", R"({"objects": [
    {"name": "arma", "components": [{"type": "AudioSource", "clip": "disparo", "volume": 0.7,
                                     "spatialBlend": 1, "playOnAwake": false, "maxDistance": 80}]},
    {"name": "jugador", "components": [{"type": "AudioListener"},
        {"type": "Oido", "audioMixer": "Mezclador", "normal": "normal", "sordo": "sordo",
         "sonidos": ["paso", "disparo"]}]}]})");
  auto t = world();
  ASSERT_TRUE(t->world.loadSceneNow("mapa"));
  AudioSource* arma = t->world.find("arma")->getComponent<AudioSource>();
  ASSERT_NE(arma, nullptr);
  // The scene gives only the clip's name; loading turns it into a reference to the shared clip.
  EXPECT_EQ(arma->clip()->name, "disparo");
  EXPECT_FLOAT_EQ(arma->volume, 0.7f);
  EXPECT_FLOAT_EQ(arma->maxDistance, 80);
  // The scene sets playOnAwake to false, so loading alone starts no sound.
  EXPECT_FALSE(arma->isPlaying());
  Oido* oido = t->world.find("jugador")->getComponent<Oido>();
  ASSERT_EQ(oido->sonidos.size(), 2u);
  EXPECT_EQ(oido->sonidos[0]->name, "paso");
  // Set through the component's reference, yet read back below from the service's mixer: both are
  // the same object.
  oido->audioMixer->setFloat("value", -29.6f);
  ASSERT_TRUE(oido->sordo.transitionTo(0.1f));
  // Ten frames of 1/60 s are about 0.167 s, past the 0.1 s transition, so "nivel" has arrived at
  // its target.
  t->run(10);
  float nivel = 0;
  t->world.service<AudioSystem>().mixer().getFloat("nivel", nivel);
  EXPECT_NEAR(nivel, -12, 1e-4f);
  // Volume parameters add up in decibels: -29.6 from "value" and -12 from "nivel" give -41.6.
  EXPECT_NEAR(t->world.service<AudioSystem>().mixer().outputDb(), -41.6f, 1e-3f);

  // Copies keep their clip.
  GameObject* copy = t->world.instantiate(*t->world.find("arma"));
  EXPECT_EQ(copy->getComponent<AudioSource>()->clip(), arma->clip());
}

TEST_F(AudioDataTest, UnknownNamesRefuseTheScene) {
  struct Case {
    const char* component;
    const char* message;
  };
  // List items are counted from zero in the messages: in ["paso", "nada"] the unknown name is item
  // 1.
  const Case cases[] = {
      {R"({"type": "AudioSource", "clip": "trueno"})", "unknown clip \"trueno\""},
      {R"({"type": "AudioSource", "clip": 3})", "expected a clip name"},
      {R"({"type": "Oido", "audioMixer": "Otro"})", "unknown mixer \"Otro\""},
      {R"({"type": "Oido", "sordo": "ensordecido"})", "unknown mixer snapshot \"ensordecido\""},
      {R"({"type": "Oido", "sonidos": ["paso", "nada"]})", "item 1: unknown clip \"nada\""},
  };
  for (const Case& c : cases) {
    // The component text is placed inside a one-object scene, and the tail closes the component
    // list, the object, the object list and the file in that order.
    write("scenes/malo.json", std::string(R"({"objects": [{"name": "cosa", "components": [)") + c.component + "]}]}");
    // A new world for every case, built after the scene file is rewritten, so a message from an
    // earlier case cannot satisfy this one.
    auto t = world();
    EXPECT_FALSE(t->world.loadSceneNow("malo")) << c.component;
    EXPECT_TRUE(t->log->contains(c.message)) << c.component;
    EXPECT_TRUE(t->log->contains("malo.json")) << c.component;
  }
}

TEST_F(AudioDataTest, TheConsoleShowsSoundsAndTheMixer) {
  write("scenes/mapa.json", R"({"objects": [
    {"name": "radio", "components": [{"type": "AudioSource", "clip": "zumbido", "loop": true}]}]})");
  auto t = world();
  ASSERT_TRUE(t->world.loadSceneNow("mapa"));
  // Thirty frames of 1/60 s give the 0.50 s expected in the output below. "zumbido" lasts 3 s, so
  // it has not looped yet.
  t->run(30);
  Console& console = t->world.service<Console>();
  ASSERT_TRUE(console.execute("get radio"));
  EXPECT_TRUE(t->log->contains("AudioSource clip=zumbido playing=yes time=0.50"));
  ASSERT_TRUE(console.execute("audio"));
  // The scene has no AudioListener, hence "no listener"; the source's time still moves.
  EXPECT_TRUE(t->log->contains("audio: device null, mixer Mezclador at snapshot normal, no listener"));
  EXPECT_TRUE(t->log->contains("audio: mixer corte = 22000.00"));
  EXPECT_TRUE(t->log->contains("audio: radio plays zumbido at 0.50"));
}

}  // namespace
}  // namespace rf
