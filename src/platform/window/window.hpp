// A desktop window with an OpenGL 3.3 core context (SDL2). Works without a display under SDL's
// offscreen video driver. One per process: SDL's video state is the process's own.
#pragma once

#include "platform/window/input_event.hpp"

#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace rf {

struct WindowOptions {
  std::string title = "Refriega";
  int width = 1280;   // screen points
  int height = 720;
  bool fullscreen = false;  // desktop-sized, borderless
  bool resizable = true;
  bool vsync = true;
  bool hidden = false;
};

class Window {
public:
  // Opens the window and makes its context current; null with `error` set when SDL or GL
  // cannot (no display, no GL 3.3).
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  int width() const;           // screen points
  int height() const;
  int drawableWidth() const;   // pixels (differs from points on high-density displays)
  int drawableHeight() const;
  // The size of the desktop the window sits on, in pixels: the "physical" screen.
  int displayWidth() const;
  int displayHeight() const;

  void swap();
  // False when the driver refuses to change it (some X servers).
  bool setVSync(bool on);
  void setFullscreen(bool on);
  bool fullscreen() const;
  void setSize(int width, int height);
  void setTitle(const std::string& title);
  void setCursorVisible(bool visible);
  // Hides the pointer and reports only relative motion (mouse look inside a map).
  void setPointerCaptured(bool captured);
  bool pointerCaptured() const { return captured_; }
  // Starts or stops text events (the console's line editing).
  void setTextInput(bool on);

  // Takes every pending event, translated, positions mapped onto a render target of
  // renderWidth x renderHeight pixels shown letterboxed in the window.
  std::vector<InputEvent> pollEvents(int renderWidth, int renderHeight);

  std::string glRenderer() const;  // "llvmpipe (...)" and the like, for the log
  std::string glVersion() const;

private:
  Window(SDL_Window* window, void* context);
  SDL_Window* window_;
  void* context_;  // SDL_GLContext
  bool captured_ = false;
};

}  // namespace rf
