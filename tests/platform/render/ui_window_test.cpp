// The UI model and the 3D view together in a window (SDL's offscreen driver): the menu shows
// its widgets in their colours where they are, a map shows more than one colour, clicks and
// touches pushed into the window reach the buttons, and keys and the mouse reach the input model.
#include "gl_fixture.hpp"

#include "platform/app/platform_modules.hpp"
#include "platform/console/console.hpp"
#include "platform/core/component_type.hpp"
#include "platform/input/input.hpp"
#include "platform/render/screen.hpp"
#include "platform/service_test_world.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/window/input_bridge.hpp"
#include "platform/window/window_client.hpp"

#include <SDL.h>

#include <filesystem>
#include <set>

namespace rf {
namespace {

namespace fs = std::filesystem;
using testing_support::CapturedLog;

const fs::path kAssets = RENDER_TEST_ASSETS;

class UiWindowTest : public ::testing::Test {
protected:
  void SetUp() override { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
  // A world like the program's, on the test assets, with a window of the given size.
  void open(const std::string& scene, const char* screen = "1280x720") {
    registerPlatformComponents(registry);
    log = std::make_shared<CapturedLog>();
    world = std::make_unique<World>(
        WorldConfig{.assetsDir = kAssets.string(), .registry = &registry, .logSink = log, .settings = {{"screen", screen}}});
    setupPlatformServices(*world);
    ASSERT_TRUE(world->loadSceneNow(scene)) << log->lines.back();
    std::string error;
    client = WindowClient::open(*world, {.hidden = true, .audioDriver = "dummy"}, error);
    ASSERT_TRUE(client) << error;
    frames(2);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(client->beginFrame());
      world->step(1.0f / 60);
      client->present();
    }
  }
  render::Image shot(const std::string& name) {
    const fs::path p = fs::path(::testing::TempDir()) / name;
    client->requestScreenshot(p.string());
    frames(1);
    return render::readPng(p.string());
  }
  GameObject& object(const char* path) {
    GameObject* go = world->findByPath(path);
    EXPECT_TRUE(go) << path;
    return *go;
  }
  // A point inside an object's rectangle, in the window's coordinates (top-left origin).
  Vec2 windowPoint(const char* path, Vec2 fraction = {0.1f, 0.5f}) {
    const Rect r = object(path).getComponent<RectTransform>()->screenRect();
    const float x = r.x + r.width * fraction.x, y = r.y + r.height * fraction.y;
    return {x, float(world->service<Screen>().height()) - y};
  }
  Color pixelAt(const render::Image& img, const char* path, Vec2 fraction = {0.1f, 0.5f}) {
    const Rect r = object(path).getComponent<RectTransform>()->screenRect();
    return img.pixel(int(r.x + r.width * fraction.x), int(r.y + r.height * fraction.y));
  }
  static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
  static SDL_Event mouse(Uint32 type, Uint8 button, Vec2 at) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = int(at.x);
    e.button.y = int(at.y);
    return e;
  }

  ComponentRegistry registry;
  std::shared_ptr<CapturedLog> log;
  std::unique_ptr<World> world;
  std::unique_ptr<WindowClient> client;
};

TEST_F(UiWindowTest, MenuShowsItsWidgetsInTheirColoursWhereTheyAre) {
  for (const char* screen : {"1280x720", "2400x1080"}) {
    SCOPED_TRACE(screen);
    client.reset();
    world.reset();
    open("menu_demo", screen);
    render::Image img = shot(std::string("menu_") + screen + ".png");
    ASSERT_FALSE(img.empty());
    const char* const buttons[] = {"Canvas - MasterCanvas/View - principal/Button - jugar",
                                   "Canvas - MasterCanvas/View - principal/Button - buscar"};
    for (const char* b : buttons) {
      const Color want = object(b).getComponent<Image>()->color;
      EXPECT_COLOR_NEAR(pixelAt(img, b, {0.03f, 0.5f}), want, 0.02f) << b;
    }
    // The label is drawn on its button: the button's middle is not all button colour.
    const char* jugar = buttons[0];
    const Rect r = object(jugar).getComponent<RectTransform>()->screenRect();
    int other = 0;
    for (int x = int(r.x); x < int(r.x + r.width); ++x)
      other += colorDistance(img.pixel(x, int(r.y + r.height / 2)), Color{0.95f, 0.55f, 0.15f, 1}) > 0.3f;
    EXPECT_GT(other, 10);
    // The side panel is see-through over the 3D view, not the letterbox or a flat clear.
    const Color panel = pixelAt(img, "Canvas - MasterCanvas/Panel", {0.5f, 0.05f});
    EXPECT_LT(panel.r, 0.3f);
    EXPECT_GT(colorDistance(img.pixel(img.width - 20, img.height / 3), Color::black()), 0.2f) << "the sky";
  }
}

TEST_F(UiWindowTest, AMapShowsMoreThanOneColourAndItsHud) {
  open("map_demo");
  frames(30);  // the smoke rises
  render::Image img = shot("map.png");
  std::set<std::uint32_t> colours;
  for (int y = 0; y < img.height; y += 7)
    for (int x = 0; x < img.width; x += 7) {
      Color c = img.pixel(x, y);
      colours.insert(std::uint32_t(c.r * 15) << 8 | std::uint32_t(c.g * 15) << 4 | std::uint32_t(c.b * 15));
    }
  EXPECT_GT(colours.size(), 40u);
  EXPECT_COLOR_NEAR(pixelAt(img, "Canvas - HUD/Vida/Barra", {0.9f, 0.2f}), (Color{0.3f, 0.85f, 0.35f, 1}), 0.02f);
  // The round fire button: red in the middle, not in its corners (the circle picture).
  const Color middle = pixelAt(img, "Canvas - HUD/Boton - Disparar", {0.5f, 0.85f});
  EXPECT_GT(middle.r, middle.g + 0.3f);
  const Color corner = pixelAt(img, "Canvas - HUD/Boton - Disparar", {0.03f, 0.03f});
  EXPECT_LT(corner.r, corner.g + 0.2f);
}

TEST_F(UiWindowTest, AClickOrATouchOnAMenuButtonChangesTheView) {
  open("menu_demo");
  GameObject& principal = object("Canvas - MasterCanvas/View - principal");
  GameObject& jugar = object("Canvas - MasterCanvas/View - jugar");
  const Vec2 at = windowPoint("Canvas - MasterCanvas/View - principal/Button - jugar");
  push(mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, at));
  frames(1);
  push(mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, at));
  frames(2);
  EXPECT_TRUE(jugar.activeSelf());
  EXPECT_FALSE(principal.activeSelf());
  render::Image img = shot("after_click.png");
  EXPECT_COLOR_NEAR(pixelAt(img, "Canvas - MasterCanvas/View - jugar/Ventana", {0.05f, 0.5f}),
                    (Color{0.13f, 0.7f, 0.45f, 1}), 0.02f);

  // Back, then a real touch (fractions of the window) on the same button.
  EXPECT_TRUE(world->service<Console>().execute("uievent volver"));
  frames(1);
  ASSERT_TRUE(principal.activeSelf());
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.fingerId = 123456789;
  f.tfinger.x = at.x / 1280.0f;
  f.tfinger.y = at.y / 720.0f;
  push(f);
  frames(1);
  f.type = SDL_FINGERUP;
  push(f);
  frames(2);
  EXPECT_TRUE(jugar.activeSelf());
}

TEST_F(UiWindowTest, KeysAndTheCapturedMouseDriveTheInputModel) {
  open("map_demo");
  Input& input = world->service<Input>();
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.keysym.scancode = SDL_SCANCODE_W;
  push(k);
  frames(1);
  EXPECT_TRUE(input.getButton("Adelante"));
  EXPECT_GT(input.stick().y, 0.5f);
  k.type = SDL_KEYUP;
  push(k);
  frames(1);
  EXPECT_FALSE(input.getButton("Adelante"));

  world->service<Screen>().setCursorVisible(false);  // inside a map: the pointer is captured
  frames(1);
  EXPECT_TRUE(client->window().pointerCaptured());
  SDL_Event m{};
  m.type = SDL_MOUSEMOTION;
  m.motion.xrel = 12;
  m.motion.yrel = -4;
  push(m);
  frames(2);  // the look finger lands, then moves
  EXPECT_FLOAT_EQ(input.lookDelta().x, 12 * InputBridge::kMouseLookScale);
  EXPECT_FLOAT_EQ(input.lookDelta().y, 4 * InputBridge::kMouseLookScale) << "up the window is up the screen";
  // A wheel notch swaps the weapons: down in one frame, up in the next.
  SDL_Event rueda{};
  rueda.type = SDL_MOUSEWHEEL;
  rueda.wheel.y = -1;
  rueda.wheel.preciseY = -1;
  push(rueda);
  frames(1);
  EXPECT_TRUE(input.getButtonDown("CambiarArma"));
  frames(1);
  EXPECT_TRUE(input.getButtonUp("CambiarArma"));
  push(mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, {640, 360}));
  frames(1);
  EXPECT_TRUE(input.getButton("Disparar"));
  world->service<Screen>().setCursorVisible(true);  // the menu comes up while the button is held
  frames(1);
  push(mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, {640, 360}));
  frames(1);
  EXPECT_FALSE(input.getButton("Disparar")) << "let go the way it was pressed";
}

}  // namespace
}  // namespace rf
