// The windowed client on SDL's offscreen driver: what the world's cameras see reaches the
// window at the screen's resolution, screenshots on request and on time, the in-window console,
// resizing, and sound time kept by the SDL device.
#include "gl_fixture.hpp"

#include "platform/audio/audio_source.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/console/console.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/quality.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/screen.hpp"
#include "platform/service_test_world.hpp"
#include "platform/window/window_client.hpp"

#include <filesystem>

namespace rf {
namespace {

namespace fs = std::filesystem;
using testing_support::TestWorld;

// Runs a world and its window client in lockstep and checks what comes out: pixels in screenshot
// files, the Screen service's sizes, console state and the playing of a sound. Each test makes the
// world first and then opens the client on it, so the client is destroyed before the world it
// refers to. A frame is always begin, world step, present, and requests such as screenshots are
// looked at only after such a frame.
class WindowClientTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The final 0 keeps a driver already set in the environment, so the tests can be run on
    // another one. It has to be set before the client opens its window.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
  }
  std::unique_ptr<WindowClient> open(TestWorld& t) {
    std::string error;
    auto client = WindowClient::open(t.world, {.hidden = true, .audioDriver = "dummy"}, error);
    // A fatal assertion cannot be used in a function that returns a value, so a failure is only
    // recorded here and callers must test the pointer before using it.
    EXPECT_TRUE(client) << error;
    return client;
  }
  // A camera at the origin looking at a red box ahead, on a grey background.
  static void scene(World& w) {
    auto* cam = w.createGameObject("cam")->addComponent<Camera>();
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0.2f, 0.2f, 0.2f, 1};
    GameObject* box = w.createGameObject("caja");
    box->transform().setPosition({0, 0, 4});
    auto* m = box->addComponent<MeshRenderer>();
    m->setSharedMaterial(w.service<RenderSystem>().materials().add("rojo", Color::red()));
    // Unlit, so the drawn pixel is the material's colour and can be compared with pure red within
    // 0.02.
    m->material()->unlit = true;
  }
  static void frame(TestWorld& t, WindowClient& c) {
    // On failure this leaves only the helper, skipping the step and the present; the calling test
    // goes on.
    ASSERT_TRUE(c.beginFrame());
    t.run(1);
    c.present();
  }
  fs::path path(const std::string& name) const { return tmp.path / name; }
  testing_support::TempDir tmp{"rf_window_client"};
};

TEST_F(WindowClientTest, DrawsTheWorldAndWritesScreenshotsOnRequest) {
  TestWorld t;
  scene(t.world);
  auto client = open(t);
  ASSERT_TRUE(client);
  // With no screen setting a world alone starts at 1920x1080, so 1280 shows that opening the
  // client changed it.
  EXPECT_EQ(t.world.service<Screen>().width(), 1280) << "the screen takes the window's size";
  EXPECT_EQ(t.world.service<Screen>().displayHeight(), 720);

  // The space in the name checks that the command takes the rest of the line as one path.
  EXPECT_TRUE(t.world.service<Console>().execute("screenshot " + path("a b.png").string()));
  frame(t, *client);
  render::Image img = render::readPng(path("a b.png").string());
  ASSERT_EQ(img.width, 1280);
  EXPECT_COLOR_NEAR(img.pixel(640, 360), Color::red(), 0.02f);
  EXPECT_COLOR_NEAR(img.pixel(10, 10), (Color{0.2f, 0.2f, 0.2f, 1}), 0.02f);
  EXPECT_TRUE(t.log->contains("screenshot: wrote"));

  // A lower resolution is drawn scaled up to the same window.
  t.world.service<Screen>().setResolution(640, 360, true);
  client->requestScreenshot(path("low.png").string());
  frame(t, *client);
  render::Image low = render::readPng(path("low.png").string());
  ASSERT_EQ(low.width, 1280);
  EXPECT_COLOR_NEAR(low.pixel(640, 360), Color::red(), 0.02f);

  t.log->lines.clear();
  client->requestScreenshot("/nonexistent-dir/shot.png");
  frame(t, *client);
  EXPECT_TRUE(t.log->contains("screenshot: cannot write /nonexistent-dir/shot.png"));
}

TEST_F(WindowClientTest, ScreenshotAfterSecondsIsTakenOnceOnTheWorldsClock) {
  // At 1/60 s a frame, 0.25 s falls at about frame 15: after 10 frames (0.17 s) there must be no
  // file, after 20 (0.33 s) there must be one.
  TestWorld t({{"screenshot-after", "0.25"}, {"screenshot-file", path("late.png").string()}, {"screen", "320x180"}});
  scene(t.world);
  auto client = open(t);
  ASSERT_TRUE(client);
  EXPECT_EQ(client->window().drawableWidth(), 320) << "--screen sizes the window";
  for (int i = 0; i < 10; ++i) frame(t, *client);  // 10 frames of 1/60 s
  EXPECT_FALSE(fs::exists(path("late.png")));
  for (int i = 0; i < 10; ++i) frame(t, *client);
  EXPECT_TRUE(fs::exists(path("late.png")));
  // Removing the file makes a second shot visible, since it would have to create the file again.
  fs::remove(path("late.png"));
  for (int i = 0; i < 10; ++i) frame(t, *client);
  EXPECT_FALSE(fs::exists(path("late.png"))) << "once only";
}

TEST_F(WindowClientTest, ConsoleOpensWithTheKeyUnderEscAndRunsLines) {
  TestWorld t;
  auto client = open(t);
  ASSERT_TRUE(client);
  ConsoleOverlay& console = client->console();
  // Events go straight to the overlay. A true result means the console used the event up, false
  // that it is left for the game.
  auto key = [&](const char* k) { return console.handle({.type = InputEvent::Type::KeyDown, .key = k}); };
  auto text = [&](const char* s) { return console.handle({.type = InputEvent::Type::Text, .text = s}); };
  EXPECT_FALSE(key("W")) << "closed: keys belong to the game";
  EXPECT_TRUE(key("`"));
  EXPECT_TRUE(console.open());
  EXPECT_TRUE(text("`")) << "the toggle's own character is not typed";
  EXPECT_EQ(console.line(), "");
  // Backspace takes the 1 off and the 0 replaces it, so Return runs "quality 0".
  text("quality 1");
  key("Backspace");
  text("0");
  key("Return");
  EXPECT_EQ(t.world.service<Quality>().level(), 0);
  EXPECT_TRUE(t.log->contains("> quality 0"));
  key("Up");
  EXPECT_EQ(console.line(), "quality 0");
  // Running the recalled line also empties it, which the check after the next Backspace relies on.
  key("Return");
  text("ñ");
  key("Backspace");
  EXPECT_EQ(console.line(), "") << "a character of two bytes goes at once";
  text("nonsense here");
  key("Return");
  EXPECT_TRUE(client->beginFrame()) << "a bad command leaves the game running";
  EXPECT_FALSE(console.handle({.type = InputEvent::Type::KeyUp, .key = "W"})) << "releases still reach the game";
  key("Escape");
  EXPECT_FALSE(console.open());

  std::vector<render::UiCommand> ui;
  console.paint(ui, 1280, 720);
  EXPECT_TRUE(ui.empty());
  key("`");
  console.paint(ui, 1280, 720);
  EXPECT_GT(ui.size(), 3u);
}

TEST_F(WindowClientTest, ResizingMovesTheDisplayAndANativeResolutionWithIt) {
  TestWorld t;
  auto client = open(t);
  ASSERT_TRUE(client);
  Screen& screen = t.world.service<Screen>();
  client->window().setSize(800, 600);
  frame(t, *client);
  if (client->window().drawableWidth() != 800) GTEST_SKIP() << "this video driver keeps its size";
  EXPECT_EQ(screen.displayWidth(), 800);
  // The resolution equalled the window's size before, so it follows the window to 800x600.
  EXPECT_EQ(screen.width(), 800);
  EXPECT_EQ(screen.height(), 600);
  screen.setResolution(400, 300, true);
  // The new window is 2:1, so a width of 400 gives a height of 400 / 2 = 200.
  client->window().setSize(1000, 500);
  frame(t, *client);
  EXPECT_EQ(screen.width(), 400) << "a lower resolution keeps its width";
  EXPECT_EQ(screen.height(), 200) << "and takes the window's shape";
}

TEST_F(WindowClientTest, SoundTimeIsKeptByTheSdlDevice) {
  TestWorld t;
  AudioSystem& audio = t.world.service<AudioSystem>();
  audio.clips().add(clips::tone("pitido", 440, 0.25f));
  auto client = open(t);
  ASSERT_TRUE(client);
  EXPECT_STREQ(audio.device().name(), "sdl");
  auto* source = t.world.createGameObject("fuente")->addComponent<AudioSource>();
  source->setClip(audio.clips().find("pitido"));
  source->play();
  // The two loops bracket the end of the 0.25 s clip: still playing after 12 frames, finished
  // after 18.
  for (int i = 0; i < 12; ++i) frame(t, *client);  // 0.2 s
  EXPECT_TRUE(source->isPlaying());
  for (int i = 0; i < 6; ++i) frame(t, *client);  // 0.3 s
  EXPECT_FALSE(source->isPlaying());
  // The world outlives its client, so the audio system and the console can still be used after
  // this.
  client.reset();
  EXPECT_STREQ(audio.device().name(), "null") << "closing the window hands sound back to the null device";
  EXPECT_TRUE(t.world.service<Console>().execute("screenshot x.png"));
  EXPECT_TRUE(t.log->contains("screenshot: no window"));
}

}  // namespace
}  // namespace rf
