// The windowed client's frame: input in, picture and sound out.
#include "platform/window/window_client.hpp"

#include "platform/audio/audio_system.hpp"
#include "platform/console/console.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/screen.hpp"
#include "platform/render/sprite_pictures.hpp"
#include "platform/ui/ui_service.hpp"
#include "platform/window/sdl_audio_device.hpp"
#include "platform/window/ui_painter.hpp"

#include <cstdlib>
#include <filesystem>

namespace rf {

// Acquires the window, then the renderer, then the audio device. The renderer needs the GL context
// that Window::open makes current; the audio device comes last, so an earlier failure leaves the
// audio system as it was.
std::unique_ptr<WindowClient> WindowClient::open(World& world, const WindowClientOptions& options,
                                                 std::string& error) {
  world.service<RenderSystem>();
  Screen& screen = world.service<Screen>();
  const bool sized = !world.setting("screen").empty();
  WindowOptions wo;
  wo.title = "Refriega";
  wo.width = sized ? screen.width() : 1280;
  wo.height = sized ? screen.height() : 720;
  wo.hidden = options.hidden;
  wo.vsync = screen.vSyncCount() > 0;
  std::unique_ptr<Window> window = Window::open(wo, error);
  if (!window) return nullptr;
  LineSink log = [&world](const std::string& line) { world.log().info(line); };
  std::unique_ptr<GlRenderer> renderer;
  try {
    renderer = std::make_unique<GlRenderer>(RendererOptions{}, log);
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
  world.log().info("window: " + std::to_string(window->drawableWidth()) + "x" +
                   std::to_string(window->drawableHeight()) + ", " + window->glRenderer() + ", OpenGL " +
                   window->glVersion());
  // Takes pixels, not the points in wo.width: a 1280 x 720 window at two pixels per point gives
  // 2560 x 1440.
  if (!sized) screen.setResolution(window->drawableWidth(), window->drawableHeight(), screen.fullScreen());
  // Set even when a size was asked for, since resized() compares the resolution with it.
  screen.setDisplaySize(window->drawableWidth(), window->drawableHeight());

  AudioOptions ao;
  ao.driver = options.audioDriver;
  world.service<AudioSystem>().setDevice(std::make_unique<SdlAudioDevice>(ao, log));
  return std::unique_ptr<WindowClient>(new WindowClient(world, std::move(window), std::move(renderer)));
}

// Members are destroyed in reverse order of declaration, so renderer_ goes before window_, while
// the GL context still exists.
WindowClient::WindowClient(World& world, std::unique_ptr<Window> window, std::unique_ptr<GlRenderer> renderer)
    : world_(world),
      window_(std::move(window)),
      renderer_(std::move(renderer)),
      console_(world),
      input_(world.service<Input>()) {
  const std::string after = world.setting("screenshot-after");
  if (!after.empty()) {
    // Text that is not a number parses as 0; without the setting shotAfter_ stays -1, which
    // present() takes as no shot.
    shotAfter_ = std::strtod(after.c_str(), nullptr);
    shotFile_ = world.setting("screenshot-file");
  }
  window_->setTextInput(true);
  world.service<RenderSystem>().setDrawn(true);
  renderer_->textures().setResolver([this](std::string_view name) {
    std::string error;
    render::Image image = render::spritePicture(world_.config().assetsDir, name, &error);
    if (!error.empty()) world_.log().error("sprite: " + error);
    return image;
  });
  world.service<Console>().add({"screenshot", "screenshot FILE", "writes a PNG of the window", 1, 1, true,
                                [this](const ConsoleArgs& args) { requestScreenshot(args[0]); }});
}

// The body runs before the members are destroyed, so the services are told while the window and
// renderer still exist. The world must outlive the client.
WindowClient::~WindowClient() {
  world_.service<RenderSystem>().setDrawn(false);
  world_.service<AudioSystem>().setDevice(nullptr);
  world_.service<RenderSystem>().addHeadlessCommands();
}

int WindowClient::targetFrameRate() const {
  const int fps = world_.service<Screen>().targetFrameRate();
  return fps > 0 ? fps : 60;
}

bool WindowClient::beginFrame() {
  applyScreen();
  const Screen& screen = world_.service<Screen>();
  // The whole batch is polled before its first event is handled, so a resize in it changes the
  // Screen only after the batch's positions were mapped at the old size.
  for (const InputEvent& e : window_->pollEvents(screen.width(), screen.height())) handle(e);
  return !quit_;
}

// An event stops at its first taker: window events, console, F11, focused text field, game input.
// A repeated F11 does not toggle again but falls through to the later takers.
void WindowClient::handle(const InputEvent& e) {
  using T = InputEvent::Type;
  switch (e.type) {
    case T::Quit: quit_ = true; return;
    case T::WindowResized: resized(window_->drawableWidth(), window_->drawableHeight()); return;
    default: break;
  }
  if (console_.handle(e)) return;
  if (e.type == T::KeyDown && e.key == "F11" && !e.repeat) {
    window_->setFullscreen(!window_->fullscreen());
    return;
  }
  if (typedIntoField(e)) return;
  input_.feed(e, window_->pointerCaptured());
}

bool WindowClient::typedIntoField(const InputEvent& e) {
  using T = InputEvent::Type;
  UiService& ui = world_.service<UiService>();
  if (!ui.focusedField()) return false;
  if (e.type == T::Text) return ui.typeText(e.text);
  // While a field has the keyboard, keys type; they do not also press the game's buttons.
  if (e.type == T::KeyDown) {
    ui.pressKey(e.key);
    return true;
  }
  // Key releases and pointer events still go on to the game, so a button held when the field took
  // focus can be let go.
  return false;
}

void WindowClient::resized(int w, int h) {
  Screen& screen = world_.service<Screen>();
  if (w < 1 || h < 1) return;
  // Must be read before setDisplaySize below replaces the old display size.
  const bool native = screen.width() == screen.displayWidth() && screen.height() == screen.displayHeight();
  if (native) {
    screen.setResolution(w, h, screen.fullScreen());
  } else {
    const int width = screen.width();
    // Keeps the width and takes the window's shape: 1280 x 720 in a window resized to 1600 x 1200
    // becomes 1280 x 960. The floor of 1 covers very flat windows, where rounding gives 0.
    screen.setResolution(width, std::max(1, int(std::lround(double(width) * h / w))), screen.fullScreen());
  }
  screen.setDisplaySize(w, h);
}

void WindowClient::applyScreen() {
  const Screen& screen = world_.service<Screen>();
  if (screen.vSyncCount() != vSync_) {
    // Stored before the attempt, so a refusal is logged once per change and not every frame.
    vSync_ = screen.vSyncCount();
    if (!window_->setVSync(vSync_ > 0)) world_.log().info("window: vertical sync cannot be changed here");
  }
  const int cursor = screen.cursorVisible() ? 1 : 0;
  if (cursor != cursor_) {
    cursor_ = cursor;
    window_->setCursorVisible(cursor == 1);
    window_->setPointerCaptured(cursor == 0);
  }
}

void WindowClient::present() {
  world_.service<RenderSystem>().buildFrame(frame_);
  paintUi(world_, frame_.ui);
  console_.paint(frame_.ui, frame_.width, frame_.height);
  const int w = window_->drawableWidth(), h = window_->drawableHeight();
  try {
    renderer_->render(frame_, w, h);
  } catch (const std::exception& e) {
    // A resolution the driver cannot hold: say so once, keep the game going.
    if (!renderFailed_) world_.log().error(std::string("window: ") + e.what());
    renderFailed_ = true;
    // Leaves before the swap with shots_ untouched, so requested screenshots wait for the next
    // frame that renders.
    return;
  }
  renderFailed_ = false;

  // The tolerance covers summed frame times: ten steps of 0.1 add up to just under 1 and still
  // count as 1.
  if (shotAfter_ >= 0 && world_.time().unscaledTime + 1e-9 >= shotAfter_) {
    shots_.push_back(shotFile_);
    shotAfter_ = -1;
  }
  if (!shots_.empty()) {
    // Read before the swap, after which the back buffer's contents are undefined.
    const render::Image image = renderer_->readWindow();
    for (const std::string& path : shots_) writeShot(image, path);
    shots_.clear();
  }
  window_->swap();
}

void WindowClient::writeShot(const render::Image& image, const std::string& path) {
  const std::string error = render::writePng(image, path);
  if (!error.empty()) {
    world_.log().error("screenshot: " + error);
    return;
  }
  world_.log().info("screenshot: wrote " + path + " (" + std::to_string(image.width) + "x" +
                    std::to_string(image.height) + ")");
}

// Ignores the app options; the defaults give a visible window and SDL's choice of audio driver.
std::unique_ptr<Frontend> openWindowFrontend(World& shown, const AppOptions&, std::string& error) {
  return WindowClient::open(shown, {}, error);
}

}  // namespace rf
