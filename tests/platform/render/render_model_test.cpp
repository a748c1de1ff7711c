// The rendering model headless: materials and scene data, the frame it describes, which
// renderers cameras see, particles and lines.
#include <gtest/gtest.h>

#include "platform/console/console.hpp"
#include "platform/core/component_type.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/environment.hpp"
#include "platform/render/light.hpp"
#include "platform/render/line_renderer.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/post_process_volume.hpp"
#include "platform/render/quality.hpp"
#include "platform/render/render_module.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/service_test_world.hpp"

#include <filesystem>
#include <fstream>

namespace rf {
namespace {

namespace fs = std::filesystem;
using testing_support::TestWorld;

// Writes down what its object's renderers tell it about cameras.
class Watcher : public Component {
public:
  static constexpr const char* kTypeName = "Watcher";
  void OnBecameVisible() override { events.push_back("visible"); }
  void OnBecameInvisible() override { events.push_back("invisible"); }
  // Kept in order of arrival, so a test can check both the sequence and that no notice is
  // repeated.
  std::vector<std::string> events;
};

// A game component holding a material field, as health colours do.
class Cuerpo : public Component {
public:
  // The name by which scene data asks for this component in its "type" key.
  static constexpr const char* kTypeName = "Cuerpo";
  // Describing the field lets scene data set it by this key; a material's name there becomes a
  // reference from the library.
  static void describe(TypeBuilder<Cuerpo>& b) { b.field("matSaludBuena", &Cuerpo::matSaludBuena); }
  MaterialRef matSaludBuena;
};

// Gives each test a temporary asset folder with a material file and a registry holding the render
// components plus the two above. Tests write any scene files they need, create one or more worlds
// with world(), and then step them, build frames or run console commands.
class RenderModelTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The folders are made first because an output stream does not create missing directories.
    fs::create_directories(tmp.path / "render");
    fs::create_directories(tmp.path / "scenes");
    registerRenderComponents(registry);
    registry.add<Cuerpo>().add<Watcher>();
    // Three usable entries and two faulty ones: "roto" has a colour that cannot be read and "raro"
    // a property that does not exist.
    write("render/materials.json", R"({"materials": {
      "rojo": {"color": [1, 0, 0]},
      "linea": {"color": [1, 1, 1, 0.5], "tint": [0, 1, 0]},
      "neon": {"color": "#00ffff", "unlit": true},
      "roto": {"color": "verde"},
      "raro": {"brillo": 3}}})");
  }
  // Replaces any earlier content. The stream is a temporary that closes at the end of the
  // statement, so the text is on disk before a world reads it.
  void write(const std::string& rel, const std::string& text) { std::ofstream(tmp.path / rel) << text; }
  // Each call builds a separate world over the same folder, so a changed materials file is seen by
  // a world created after the change.
  std::unique_ptr<TestWorld> world(std::map<std::string, std::string> settings = {}) {
    return std::make_unique<TestWorld>(settings, tmp.path.string(), &registry);
  }
  // Unrotated, the camera looks along +Z, so tests place what it should see at positive z.
  static Camera* camera(World& w, Vec3 at = {0, 0, 0}) {
    GameObject* go = w.createGameObject("cam");
    go->transform().setPosition(at);
    return go->addComponent<Camera>();
  }
  static MeshRenderer* mesh(World& w, const char* name, Vec3 at, render::MeshKind kind = render::MeshKind::Box) {
    GameObject* go = w.createGameObject(name);
    go->transform().setPosition(at);
    auto* m = go->addComponent<MeshRenderer>();
    m->mesh = kind;
    return m;
  }
  testing_support::TempDir tmp{"rf_render_model"};
  // Worlds receive a pointer to this registry. They are locals of the test body, so they are gone
  // before the fixture's members are destroyed.
  ComponentRegistry registry;
};

TEST_F(RenderModelTest, MaterialLibraryLoadsGoodEntriesAndNamesBadOnes) {
  auto t = world();
  MaterialLibrary& lib = t->world.service<RenderSystem>().materials();
  ASSERT_TRUE(lib.find("rojo"));
  EXPECT_EQ(lib.find("rojo")->color(), Color::red());
  // The drawn colour is colour times tint: (1, 1, 1, 0.5) times (0, 1, 0) gives (0, 1, 0, 0.5). A
  // tint of three numbers leaves the alpha as it was.
  EXPECT_EQ(lib.find("linea")->drawnColor(), (Color{0, 1, 0, 0.5f}));
  EXPECT_TRUE(lib.find("neon")->unlit);
  // A faulty entry is left out whole and does not stop the good ones from loading.
  EXPECT_FALSE(lib.find("roto"));
  EXPECT_FALSE(lib.find("raro"));
  EXPECT_TRUE(t->log->contains("material \"roto\""));
  EXPECT_TRUE(t->log->contains("unknown material property \"brillo\""));

  // With a file that does not parse, the world still starts; it has no "rojo", and the log names
  // the file.
  write("render/materials.json", "{ not json");
  auto broken = world();
  EXPECT_FALSE(broken->world.service<RenderSystem>().materials().find("rojo"));
  EXPECT_TRUE(broken->log->contains("materials.json"));
}

TEST_F(RenderModelTest, SceneDataSetsRendererFieldsAndRefusesUnknownNames) {
  // Covers the ways a field can be written: enum names, numbers, arrays, a material by name and a
  // material spelled out in place.
  write("scenes/prueba.json", R"({"objects": [
    {"name": "cam", "tag": "MainCamera", "position": [0, 1, -10],
     "components": [{"type": "Camera", "fieldOfView": 50, "clearFlags": "solidColor", "rect": [0, 0, 0.5, 1],
                     "cullingMask": 255}]},
    {"name": "caja", "components": [{"type": "MeshRenderer", "mesh": "ramp", "material": "rojo", "castShadows": false},
                                    {"type": "Cuerpo", "matSaludBuena": "rojo"}]},
    {"name": "suelta", "components": [{"type": "MeshRenderer", "material": {"color": [0, 0, 1], "unlit": true}}]},
    {"name": "sol", "rotation": [50, 30, 0], "components": [{"type": "Light", "lightType": "spot", "shadows": "hard"}]},
    {"name": "humo", "components": [{"type": "ParticleSystem", "looping": false, "startColor": [0.5, 0.5, 0.5, 1]}]},
    {"name": "linea", "components": [{"type": "LineRenderer", "positions": [[0, 0, 0], [1, 0, 0]], "material": "linea"}]},
    {"name": "cara", "components": [{"type": "SpriteRenderer", "sprite": "cara1", "billboard": true}]},
    {"name": "efectos", "components": [{"type": "PostProcessVolume"}, {"type": "Environment", "fog": false}]}
  ]})");
  auto t = world();
  // On failure the last log line is printed, as that is where the loader's reason would be.
  ASSERT_TRUE(t->world.loadSceneNow("prueba")) << (t->log->lines.empty() ? "" : t->log->lines.back());
  Camera* cam = Camera::main(t->world);
  ASSERT_TRUE(cam);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 50);
  EXPECT_EQ(cam->clearFlags, CameraClear::SolidColor);
  // The rect is given as x, y, width, height, so 0.5 is the third number.
  EXPECT_FLOAT_EQ(cam->rect.width, 0.5f);
  auto* caja = t->world.find("caja")->getComponent<MeshRenderer>();
  EXPECT_EQ(caja->mesh, render::MeshKind::Ramp);
  EXPECT_FALSE(caja->castShadows);
  // Compares the references, not the colours: both components asked for "rojo" and must hold the
  // same object, so that changing it changes both.
  EXPECT_EQ(caja->sharedMaterial(), t->world.find("caja")->getComponent<Cuerpo>()->matSaludBuena)
      << "one material by name is one object";
  EXPECT_EQ(t->world.find("suelta")->getComponent<MeshRenderer>()->sharedMaterial()->color(), Color::blue());
  EXPECT_EQ(t->world.find("sol")->getComponent<Light>()->shadows, LightShadows::Hard);
  EXPECT_EQ(t->world.find("sol")->getComponent<Light>()->type, LightType::Spot);
  EXPECT_FALSE(t->world.find("humo")->getComponent<ParticleSystem>()->looping);
  EXPECT_EQ(t->world.find("linea")->getComponent<LineRenderer>()->positionCount(), 2);
  EXPECT_TRUE(t->world.find("efectos")->getComponent<PostProcessVolume>());

  // One fault each: an unknown material, an unknown mesh name, a mesh number out of range, a rect
  // with three numbers and an unknown light type.
  for (const char* bad : {R"({"type": "MeshRenderer", "material": "inexistente"})",
                          R"({"type": "MeshRenderer", "mesh": "teapot"})",
                          R"({"type": "MeshRenderer", "mesh": 99})",
                          R"({"type": "Camera", "rect": [0, 0, 1]})",
                          R"({"type": "Light", "lightType": "laser"})"}) {
    // The faulty component is pasted into an otherwise valid scene, so it alone can make the load
    // fail.
    write("scenes/mala.json", std::string(R"({"objects": [{"name": "objeto", "components": [)") + bad + "]}]}");
    auto w = world();
    EXPECT_FALSE(w->world.loadSceneNow("mala")) << bad;
    EXPECT_TRUE(w->log->contains("mala")) << bad;
    // The log has to name the object as well as the scene, so that the bad entry can be found in a
    // large file.
    EXPECT_TRUE(w->log->contains("objeto")) << bad;
  }
}

TEST_F(RenderModelTest, RendererOwnMaterialCopyLeavesTheSharedOneAlone) {
  auto t = world();
  MaterialRef rojo = t->world.service<RenderSystem>().materials().find("rojo");
  MeshRenderer* a = mesh(t->world, "a", {});
  MeshRenderer* b = mesh(t->world, "b", {});
  a->setSharedMaterial(rojo);
  b->setSharedMaterial(rojo);
  // The first call to material() gives this renderer its own copy, and from then on
  // sharedMaterial() returns that copy too. Renderer b still holds the original, so it stays red.
  a->material()->setColor(Color::green());
  EXPECT_EQ(a->drawnMaterial().color(), Color::green());
  EXPECT_EQ(b->drawnMaterial().color(), Color::red());
  EXPECT_NE(a->sharedMaterial(), rojo);
  EXPECT_EQ(a->material(), a->material()) << "the copy is made once";
  // Assigning a shared material drops the private copy.
  a->setSharedMaterial(rojo);
  EXPECT_EQ(a->sharedMaterial(), rojo);
  // A change to the shared object itself reaches every renderer that still holds it, here b.
  rojo->setColor(Color::blue());
  EXPECT_EQ(b->drawnMaterial().color(), Color::blue());
  // With no material assigned, drawing falls back to one named "Default".
  MeshRenderer* bare = mesh(t->world, "bare", {});
  EXPECT_EQ(bare->drawnMaterial().name(), "Default");
}

TEST_F(RenderModelTest, FrameHoldsCamerasInDepthOrderAndTheVisibleDraws) {
  // The screen setting decides the size the frame reports below.
  auto t = world({{"screen", "1280x720"}});
  World& w = t->world;
  Camera* main = camera(w);
  main->depth = 0;
  Camera* overlay = camera(w);
  overlay->depth = 5;
  overlay->clearFlags = CameraClear::DepthOnly;
  overlay->cullingMask = 1 << 8;
  Camera* first = camera(w);
  // The lowest depth, so it would be the first view if it counted. Being disabled it is left out,
  // which makes two views and not three.
  first->depth = -2;
  first->setEnabled(false);

  MeshRenderer* red = mesh(w, "rojo", {0, 0, 5}, render::MeshKind::Sphere);
  red->setSharedMaterial(w.service<RenderSystem>().materials().find("rojo"));
  red->transform().setLocalScale({2, 2, 2});
  // Two ways to be left out of the frame: an inactive object here, and a disabled renderer on an
  // active object in the next line.
  mesh(w, "oculto", {0, 0, 5})->gameObject().setActive(false);
  mesh(w, "apagado", {0, 0, 5})->setEnabled(false);
  GameObject* sun = w.createGameObject("sol");
  sun->transform().setEulerAngles({90, 0, 0});
  sun->addComponent<Light>()->intensity = 0.5f;
  GameObject* brighter = w.createGameObject("sol2");
  // Two directional lights compete for the single sun slot, and the stronger one has to win
  // although it was created later.
  brighter->addComponent<Light>()->intensity = 2;
  w.createGameObject("bombilla")->addComponent<Light>()->type = LightType::Point;
  auto* line = w.createGameObject("linea")->addComponent<LineRenderer>();
  line->setPositions({{0, 0, 0}, {0, 1, 0}});
  line->setSharedMaterial(w.service<RenderSystem>().materials().find("linea"));
  w.service<Quality>().setLevel(0);

  render::Frame f;
  // Reads the world as it stands, so no step is needed between changing an object and building the
  // frame.
  w.service<RenderSystem>().buildFrame(f);
  EXPECT_EQ(f.width, 1280);
  EXPECT_EQ(f.height, 720);
  EXPECT_EQ(f.quality, 0);
  ASSERT_EQ(f.views.size(), 2u);
  EXPECT_EQ(f.views[0].clear, render::ClearMode::Sky);
  // The camera with depth 5 comes second and so draws over the first. Clearing depth alone keeps
  // the first picture behind it.
  EXPECT_EQ(f.views[1].clear, render::ClearMode::DepthOnly);
  EXPECT_EQ(f.views[1].cullingMask, 1u << 8);
  EXPECT_FALSE(f.views[1].shadows);
  ASSERT_EQ(f.meshes.size(), 1u);
  EXPECT_EQ(f.meshes[0].mesh, render::MeshKind::Sphere);
  EXPECT_EQ(f.meshes[0].color, Color::red());
  // The matrix is indexed by column first: [0][0] is the x scale and [3][2] the z position.
  EXPECT_FLOAT_EQ(f.meshes[0].model[0][0], 2);
  EXPECT_FLOAT_EQ(f.meshes[0].model[3][2], 5);
  EXPECT_FLOAT_EQ(f.light.intensity, 2) << "the brightest directional light is the sun";
  ASSERT_EQ(f.lines.size(), 1u);
  EXPECT_EQ(f.lines[0].startColor, (Color{0, 1, 0, 0.5f})) << "line colour times the material's tint";

  // The same Frame is filled again, so old contents must be replaced: the light falls back to the
  // weaker sun at 0.5.
  brighter->setActive(false);
  w.service<RenderSystem>().buildFrame(f);
  EXPECT_FLOAT_EQ(f.light.intensity, 0.5f);
  EXPECT_NEAR(f.light.direction.y, -1, 1e-5f) << "pitched 90 degrees the light points down";
  // Now just the point light is left, and it does not stand in for the sun.
  sun->getComponent<Light>()->setEnabled(false);
  w.service<RenderSystem>().buildFrame(f);
  EXPECT_FALSE(f.light.enabled);

  GameObject* env = w.createGameObject("ambiente");
  auto* e = env->addComponent<Environment>();
  e->fog = false;
  e->skyZenith = Color::blue();
  w.service<RenderSystem>().buildFrame(f);
  EXPECT_FALSE(f.fog.enabled);
  // The sky's zenith colour becomes the background of a view that clears to the sky.
  EXPECT_EQ(f.views[0].background, Color::blue());
}

TEST_F(RenderModelTest, RenderersHearWhenCamerasStartAndStopSeeingThem) {
  auto t = world();
  World& w = t->world;
  Camera* cam = camera(w);
  MeshRenderer* box = mesh(w, "caja", {0, 0, 10});
  // Placed on the same object as the renderer, since the notices go to the components beside it.
  auto* watcher = box->gameObject().addComponent<Watcher>();
  EXPECT_FALSE(box->isVisible()) << "unseen until a frame has been drawn";
  t->run(2);
  EXPECT_FALSE(box->isVisible()) << "headless, no camera draws";
  EXPECT_TRUE(watcher->events.empty());

  // From here cameras count as drawing, so the next step decides what they see.
  w.service<RenderSystem>().setDrawn(true);
  t->run(1);
  EXPECT_TRUE(box->isVisible());
  // Three more steps in view add no event: a notice is sent when the state changes, not once per
  // frame.
  t->run(3);
  EXPECT_EQ(watcher->events, (std::vector<std::string>{"visible"}));

  box->transform().setPosition({0, 0, -10});  // behind the camera
  t->run(1);
  EXPECT_EQ(watcher->events, (std::vector<std::string>{"visible", "invisible"}));
  box->transform().setPosition({0, 0, 10});
  box->gameObject().setLayer(9);
  // All bits set except bit 9, so every layer but the box's own is shown.
  cam->cullingMask = ~(std::int64_t(1) << 9);
  t->run(1);
  EXPECT_FALSE(box->isVisible()) << "a layer the camera does not show";
  // -1 has every bit set, which shows all layers again.
  cam->cullingMask = -1;
  t->run(1);
  EXPECT_TRUE(box->isVisible());
  // Large enough to reach into the view from the side.
  box->transform().setPosition({30, 0, 10});
  t->run(1);
  EXPECT_FALSE(box->isVisible());
  // At scale 45 the box reaches 22.5 to either side of x 30, so its near side is at x 7.5 and
  // inside the view. The test therefore has to use the box's extent and not just its centre.
  box->transform().setLocalScale({45, 1, 1});
  t->run(1);
  EXPECT_TRUE(box->isVisible());
  cam->setEnabled(false);
  t->run(1);
  EXPECT_FALSE(box->isVisible());
  cam->setEnabled(true);
  t->run(1);
  // Asserted so that the next check starts from a visible box and proves a real change.
  ASSERT_TRUE(box->isVisible());
  // Takes effect at once, with no step in between. Disabling the renderer further down does the
  // same.
  w.service<RenderSystem>().setDrawn(false);
  EXPECT_FALSE(box->isVisible()) << "the window has gone";
  EXPECT_EQ(watcher->events.back(), "invisible");
  w.service<RenderSystem>().setDrawn(true);
  t->run(1);
  box->setEnabled(false);
  EXPECT_EQ(watcher->events.back(), "invisible") << "a disabled renderer is seen by nobody";
}

TEST_F(RenderModelTest, ParticlesPlayStopAndEndOnTheirOwnClock) {
  auto t = world();
  World& w = t->world;
  GameObject* go = w.createGameObject("humo");
  auto* p = go->addComponent<ParticleSystem>();  // plays on enable
  EXPECT_TRUE(p->isPlaying());
  t->run(60);  // one second at ten a second, each living one second
  EXPECT_NEAR(p->particleCount(), 10, 1);
  // Without an argument, stop() ends emission but lets living particles age out, so the system is
  // no longer playing yet still alive.
  p->stop();
  EXPECT_FALSE(p->isPlaying());
  EXPECT_TRUE(p->isAlive());
  const int before = p->particleCount();
  // Half a second later roughly half the particles have passed their one second of life.
  t->run(30);
  EXPECT_LT(p->particleCount(), before);
  // 70 steps since the stop are about 1.17 s, longer than any particle lives, so none is left.
  t->run(40);
  EXPECT_EQ(p->particleCount(), 0);
  EXPECT_FALSE(p->isAlive());

  // Not looping: emits for `duration`, plays until the last particle dies.
  p->looping = false;
  p->duration = 0.5f;
  p->startLifetime = 0.4f;
  p->burstCount = 5;
  p->play();
  // The burst appears inside play() itself, before any step.
  EXPECT_EQ(p->particleCount(), 5);
  // Emission ended at 0.5 s, but a particle born near then lives until about 0.9 s. At 0.55 s the
  // system is therefore playing without emitting, and at 1.05 s it has ended.
  t->run(33);  // 0.55 s
  EXPECT_TRUE(p->isPlaying());
  EXPECT_FALSE(p->isEmitting());
  t->run(30);  // 1.05 s
  EXPECT_FALSE(p->isPlaying());
  EXPECT_EQ(p->particleCount(), 0);

  p->maxParticles = 3;
  p->play();
  EXPECT_EQ(p->particleCount(), 3) << "the burst is cut at the limit";
  // Deactivating the object stops the system and removes its particles at once.
  go->setActive(false);
  EXPECT_FALSE(p->isPlaying());
  EXPECT_EQ(p->particleCount(), 0);
  p->playOnAwake = false;
  go->setActive(true);
  EXPECT_FALSE(p->isPlaying());

  // The particles live 0.4 s, so 60 ordinary steps would have ended them. With a time scale of 0
  // they neither age nor die.
  w.setTimeScale(0);
  p->play();
  t->run(60);
  EXPECT_EQ(p->particleCount(), 3) << "paused game time, frozen particles";
}

// Only playing systems are stepped: one set playing while its object was away is stepped from
// the frame it is back, and one that ended is stepped again once it plays.
TEST_F(RenderModelTest, ParticlesPlayedWhileAwayRunOnceBack) {
  auto t = world();
  GameObject* go = t->world.createGameObject("humo");
  auto* p = go->addComponent<ParticleSystem>();
  // Passing true also removes the living particles, so the count starts from zero.
  p->stop(true);
  // Steps with nothing playing, so the system is no longer among those being stepped when play()
  // is called on the inactive object.
  t->run(5);
  go->setActive(false);
  p->play();
  go->setActive(true);
  t->run(60);
  EXPECT_NEAR(p->particleCount(), 10, 1);
  p->stop(true);
  t->run(5);
  p->play();
  // 30 steps are half a second, so at ten a second about five particles appear.
  t->run(30);
  EXPECT_NEAR(p->particleCount(), 5, 1);
}

// Where nothing draws, particles only age; what the game and the console see of them is the same
// frame by frame as where a window draws them.
TEST_F(RenderModelTest, UndrawnParticlesCountAndEndAsDrawnOnes) {
  // Durations and lifetimes are in seconds and the rate is in particles per second.
  struct Case {
    const char* name;
    bool looping;
    float duration, lifetime, rate;
    int burst, max;
  };
  // The flash has a rate of 0 and lives by its burst alone. The capped case starts with 10 of at
  // most 12, so emission at 100 a second hits the limit almost at once and has to wait for deaths.
  const Case cases[] = {{"smoke", true, 0.5f, 0.7f, 40, 3, 1000},
                        {"flash", false, 0.05f, 0.05f, 0, 4, 1000},
                        {"burst then trail", false, 0.4f, 0.3f, 25, 6, 1000},
                        {"capped", true, 0.3f, 2, 100, 10, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto drawn = world();
    auto headless = world();
    drawn->world.service<RenderSystem>().setDrawn(true);
    std::vector<ParticleSystem*> ps;
    for (TestWorld* t : {drawn.get(), headless.get()}) {
      auto* p = t->world.createGameObject(c.name)->addComponent<ParticleSystem>();
      // The system starts by itself when added. It is stopped and cleared before its fields are
      // set, so both worlds start from the same play() below.
      p->stop(true);
      p->looping = c.looping;
      p->duration = c.duration;
      p->startLifetime = c.lifetime;
      p->emissionRate = c.rate;
      p->burstCount = c.burst;
      p->maxParticles = c.max;
      p->gravityModifier = 1;
      p->play();
      // The order matters: ps[0] is in the drawn world and ps[1] in the headless one.
      ps.push_back(p);
    }
    for (int frame = 0; frame < 150; ++frame) {
      SCOPED_TRACE(frame);
      if (frame == 40) {
        for (ParticleSystem* p : ps) p->emit(5);
      }
      if (frame == 55 || frame == 100) {  // a window opens on the headless world, and closes
        // Turns drawing on at frame 55 and off at frame 100, so particles go from counted to drawn
        // and back in the middle of their lives.
        headless->world.service<RenderSystem>().setDrawn(frame == 55);
      }
      if (frame == 70) {
        // Shortens the life given to new particles while older, longer-lived ones are still
        // around.
        for (ParticleSystem* p : ps) p->startLifetime = 0.2f;
      }
      if (frame == 90) {
        for (ParticleSystem* p : ps) p->stop();
      }
      if (frame == 110) {
        for (ParticleSystem* p : ps) p->play();
      }
      // Frames 3, 10, 17 and so on last 0.05 s, as long as the flash lives, and the others a
      // sixtieth of a second. Both worlds get the same step.
      const float dt = frame % 7 == 3 ? 0.05f : 1.0f / 60;
      drawn->world.step(dt);
      headless->world.step(dt);
      // Asserted on every frame, so the test stops at the first difference and the trace names the
      // case and the frame.
      ASSERT_EQ(ps[1]->particleCount(), ps[0]->particleCount());
      ASSERT_EQ(ps[1]->isPlaying(), ps[0]->isPlaying());
      ASSERT_EQ(ps[1]->isEmitting(), ps[0]->isEmitting());
      ASSERT_EQ(ps[1]->isAlive(), ps[0]->isAlive());
    }
  }
}

// Asked for, unplaced particles get their ages and a place along their flight from the object,
// near where drawn ones are; from then on they fly on as drawn ones do.
TEST_F(RenderModelTest, UndrawnParticlesArePlacedWhenAskedFor) {
  auto drawn = world();
  auto headless = world();
  drawn->world.service<RenderSystem>().setDrawn(true);
  std::vector<ParticleSystem*> ps;
  for (TestWorld* t : {drawn.get(), headless.get()}) {
    GameObject* go = t->world.createGameObject("chispas");
    go->transform().setPosition({0, 10, 0});
    go->transform().setEulerAngles({0, 90, 0});  // forward is +X
    auto* p = go->addComponent<ParticleSystem>();
    p->stop(true);
    p->startSpeed = 2;
    // Longer than the 1.5 s the test runs in all, so no particle dies and the two lists can be
    // compared one by one.
    p->startLifetime = 5;
    p->emissionRate = 3;
    p->gravityModifier = 1;
    p->play();
    // Three at once plus three a second for one second make about six, enough for the minimum of
    // five checked below.
    p->emit(3);
    t->run(60);
    ps.push_back(p);
  }
  // Ages must match exactly, while positions and velocities may differ by the tolerance. The
  // assertions leave this lambda alone, not the whole test.
  auto same = [&](float tolerance) {
    const auto& a = ps[0]->particles();
    // Asking for the particles is what gives those in the headless world a place.
    const auto& b = ps[1]->particles();
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GE(a.size(), 5u);
    for (std::size_t i = 0; i < a.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(a[i].age, b[i].age);
      EXPECT_LT(math::distance(a[i].position, b[i].position), tolerance);
      EXPECT_LT(math::distance(a[i].velocity, b[i].velocity), tolerance);
    }
  };
  same(0.1f);
  // Half a second more after the first look, to check that placed particles move and fall like
  // drawn ones.
  drawn->run(30);
  headless->run(30);
  same(0.1f);
  render::Frame f;
  headless->world.service<RenderSystem>().buildFrame(f);
  // Building a frame also needs places, so the headless world has to supply every living particle
  // here.
  EXPECT_EQ(int(f.particles.size()), ps[1]->particleCount());
}

// A muzzle flash lives less than a slow frame: it is still drawn in the frame it was fired, and
// gone in the next.
TEST_F(RenderModelTest, ABurstShorterThanAFrameIsDrawnOnce) {
  auto t = world();
  auto* p = t->world.createGameObject("destello")->addComponent<ParticleSystem>();
  p->stop(true);
  p->looping = false;
  p->duration = 0.05f;
  p->startLifetime = 0.05f;
  // With no steady emission, the three particles of the burst are all there can be.
  p->emissionRate = 0;
  p->burstCount = 3;
  auto dibujadas = [&] {
    render::Frame f;
    t->world.service<RenderSystem>().buildFrame(f);
    return f.particles.size();
  };
  // The first step is shorter than the 0.05 s life and the second is twice as long. In both cases
  // the burst has to reach one frame, although in the second it would have expired within the
  // step.
  for (const float frame : {1.0f / 60, 0.1f}) {
    SCOPED_TRACE(frame);
    // Starts the burst again on each pass, after the previous one has ended.
    p->play();
    t->world.step(frame);
    EXPECT_EQ(dibujadas(), 3u);
    t->world.step(0.1f);
    EXPECT_EQ(dibujadas(), 0u);
    EXPECT_FALSE(p->isPlaying());
  }
}

TEST_F(RenderModelTest, ParticlesLeaveTheGameRandomSequenceAlone) {
  auto plain = world();
  // The two worlds differ just by this particle system, so any difference in the game's random
  // numbers comes from it.
  auto withSmoke = world();
  auto* p = withSmoke->world.createGameObject("humo")->addComponent<ParticleSystem>();
  // At 200 a second for half a second about 100 particles are born. The check for more than 50
  // makes sure the emitter really ran.
  p->emissionRate = 200;
  withSmoke->run(30);
  plain->run(30);
  EXPECT_GT(p->particleCount(), 50);
  // Takes the next number from each world's own sequence. They match only if emitting particles
  // has not moved the game's sequence on.
  EXPECT_EQ(plain->world.random().range(0, 1000000), withSmoke->world.random().range(0, 1000000));
}

TEST_F(RenderModelTest, ParticlesGoOutAlongTheForwardCone) {
  auto t = world();
  GameObject* go = t->world.createGameObject("chorro");
  go->transform().setEulerAngles({0, 90, 0});  // forward is +X
  auto* p = go->addComponent<ParticleSystem>();
  p->stop(true);
  p->coneAngle = 10;
  // No step is run after emit(), so the velocities are the ones the particles were born with,
  // before gravity could bend them out of the cone.
  p->speedVariation = 0;
  p->emit(50);
  // The extra 0.01 degree allows for rounding on the edge of the cone.
  for (const auto& particle : p->particles()) EXPECT_LE(math::angle(particle.velocity, {1, 0, 0}), 10.01f);
  render::Frame f;
  t->world.service<RenderSystem>().buildFrame(f);
  EXPECT_EQ(f.particles.size(), 50u);
}

TEST_F(RenderModelTest, LinePointsInWorldOrLocalSpaceAndBadIndicesRefused) {
  auto t = world();
  GameObject* go = t->world.createGameObject("torreta");
  go->transform().setPosition({10, 0, 0});
  go->transform().setLocalScale({13.33f, 13.33f, 13.33f});
  auto* line = go->addComponent<LineRenderer>();
  line->setPositionCount(2);
  line->setPosition(1, {0, 0, 1});
  // In world space, the default, the object's position and scale are ignored.
  EXPECT_EQ(line->worldPositions()[1], Vec3(0, 0, 1));
  line->useWorldSpace = false;
  // In local space the point (0, 0, 1) is scaled by 13.33 and moved by the object's position, and
  // the unset point 0 lands on the object itself at x 10.
  EXPECT_NEAR(line->worldPositions()[1].z, 13.33f, 1e-4f);
  EXPECT_NEAR(line->worldPositions()[0].x, 10, 1e-4f);
  // Writes outside the range are logged and dropped, and a read outside it gives the zero vector.
  line->setPosition(5, {1, 1, 1});
  line->setPosition(-1, {1, 1, 1});
  EXPECT_TRUE(t->log->contains("index 5 is outside its 2 points"));
  EXPECT_EQ(line->getPosition(7), Vec3(0));
  line->setPositionCount(4);
  EXPECT_EQ(line->getPosition(3), Vec3(0, 0, 1)) << "new points repeat the last";
}

TEST_F(RenderModelTest, ConsoleShowsRenderersAndTheFrame) {
  auto t = world();
  camera(t->world)->gameObject().setName("ojo");
  mesh(t->world, "caja", {0, 0, 5});
  t->world.service<RenderSystem>().setDrawn(true);  // as a window would
  t->run(1);
  Console& c = t->world.service<Console>();
  EXPECT_TRUE(c.execute("get caja"));
  EXPECT_TRUE(t->log->contains("MeshRenderer box enabled material=Default"));
  EXPECT_TRUE(t->log->contains("visible"));
  EXPECT_TRUE(c.execute("render"));
  // No screen or quality was set, so these are the defaults.
  EXPECT_TRUE(t->log->contains("render: 1920x1080 quality 3, 1 meshes"));
  EXPECT_TRUE(t->log->contains("render: camera ojo depth 0.00"));
}

TEST_F(RenderModelTest, FreeCameraLooksFromWhereItIsToldOverTheOthers) {
  auto t = world();
  Camera* player = camera(t->world);
  Console& c = t->world.service<Console>();
  // The arguments are the position, then pitch and yaw in degrees.
  EXPECT_TRUE(c.execute("freecam 1 2 3 10 90"));
  std::vector<Camera*> all = Camera::allCameras(t->world);
  // The list is in drawing order, so the free camera comes last and covers the player's view.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all.front(), player);
  Transform& free = all.back()->transform();
  EXPECT_EQ(free.position(), Vec3(1, 2, 3));
  // A pitch of 10 degrees tilts the view off the horizontal, which leaves cos(10°), about 0.985,
  // of its length along +X.
  EXPECT_NEAR(free.forward().x, std::cos(10 * math::kDeg2Rad), 1e-4f) << "yaw 90 looks along +X";
  EXPECT_TRUE(c.execute("freecam 0 0 0 0 0"));
  EXPECT_EQ(Camera::allCameras(t->world).size(), 2u) << "moved, not doubled";
  // Too few arguments and arguments that are not numbers are both refused.
  EXPECT_FALSE(c.execute("freecam 1 2"));
  EXPECT_FALSE(c.execute("freecam a b c d e"));
  EXPECT_TRUE(c.execute("freecam off"));
  // One step is run before the list is read again, which gives the removal time to take effect.
  t->run(1);
  EXPECT_EQ(Camera::allCameras(t->world), std::vector<Camera*>{player});
}

}  // namespace
}  // namespace rf
