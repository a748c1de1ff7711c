// The windowed client: shows one world in an SDL2 window. Each frame it feeds the window's
// input to the world, then draws what the world's cameras see with the 2D layer over it, plays
// the world's sound, and takes the screenshots asked for (`screenshot FILE`,
// --screenshot-after SECONDS FILE).
//
// Contract:
// - The window opens at the --screen size, else 1280 x 720; the world's Screen then takes the
//   window's size as both its resolution and its display, unless --screen set them.
// - The frame is rendered at the Screen's resolution and scaled into the window, keeping its
//   shape. When the window is resized, a resolution that matched the display follows it; a
//   lower one keeps its width and takes the window's shape.
// - The Screen's vertical sync, cursor and frame-rate cap are applied every frame; a hidden
//   cursor captures the pointer (mouse look). Its full-screen flag is left to the player (F11):
//   a desktop window does not jump to full screen because the game asks a phone to.
// - Closing the window ends the run.
#pragma once

#include "platform/app/frontend.hpp"
#include "platform/window/console_overlay.hpp"
#include "platform/window/gl_renderer.hpp"
#include "platform/window/input_bridge.hpp"
#include "platform/window/window.hpp"

#include <functional>
#include <memory>
#include <string>

namespace rf {

class World;

struct WindowClientOptions {
  bool hidden = false;       // tests
  std::string audioDriver;   // empty: SDL's choice
};

class WindowClient : public Frontend {
public:
  static std::unique_ptr<WindowClient> open(World& world, const WindowClientOptions& options,
                                            std::string& error);
  ~WindowClient() override;

  bool beginFrame() override;
  void present() override;
  int targetFrameRate() const override;

  // Writes a PNG of the window as the next present() shows it (logged either way).
  void requestScreenshot(const std::string& path) { shots_.push_back(path); }

  Window& window() { return *window_; }
  GlRenderer& renderer() { return *renderer_; }
  ConsoleOverlay& console() { return console_; }

private:
  WindowClient(World& world, std::unique_ptr<Window> window, std::unique_ptr<GlRenderer> renderer);
  void handle(const InputEvent& e);
  // What the player types goes to a focused text field, if there is one.
  bool typedIntoField(const InputEvent& e);
  void resized(int drawableWidth, int drawableHeight);
  void applyScreen();
  void writeShot(const render::Image& image, const std::string& path);

  World& world_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<GlRenderer> renderer_;
  ConsoleOverlay console_;
  InputBridge input_;
  render::Frame frame_;
  std::vector<std::string> shots_;    // asked for since the last frame
  double shotAfter_ = -1;             // --screenshot-after, seconds of the world's real time
  std::string shotFile_;
  bool quit_ = false;
  bool renderFailed_ = false;         // the last frame could not be drawn (logged once)
  int vSync_ = -1;
  int cursor_ = -1;                   // -1 unknown, 0 hidden, 1 shown
};

// The app's frontend factory: the window client for `shown`, or null with `error` set.
std::unique_ptr<Frontend> openWindowFrontend(World& shown, const AppOptions& options, std::string& error);

}  // namespace rf
