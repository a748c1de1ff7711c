// SDL2 window and GL context.
#include "platform/window/window.hpp"

#include "platform/window/gl.hpp"
#include "platform/window/sdl_input.hpp"

#include <SDL.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
// This toolchain's leak checker sizes a run-time-loaded library's thread-local block from a header
// old C libraries put before it; ours puts none, so when llvmpipe's block starts 16 bytes into a
// page the size is garbage and the checker crashes scanning it at exit. It stops tracking those
// blocks; leak checking stays on.
extern "C" const char* __lsan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

namespace rf {

namespace {

// Mesa unloads its driver at exit with allocations still held, which LeakSanitizer then reports
// as leaks of an unknown module; under the sanitizers the driver stays loaded, so they stay
// reachable and out of the report.
void keepGlDriverLoaded() {
#if defined(__SANITIZE_ADDRESS__)
  for (const char* lib : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                          "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so", "libEGL_mesa.so.0",
                          "libGLX_mesa.so.0"})
    dlopen(lib, RTLD_NOW | RTLD_NODELETE);
#endif
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& o, std::string& error) {
  keepGlDriverLoaded();
  // Touches arrive as touches; mouse events made up from them would press twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C and SIGTERM belong to the app's clean quit
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("video: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  SDL_Window* w = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   o.width, o.height, flags);
  if (!w) {
    error = std::string("window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  SDL_GLContext ctx = SDL_GL_CreateContext(w);
  if (!ctx) {
    error = std::string("OpenGL 3.3: ") + SDL_GetError();
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  SDL_GL_MakeCurrent(w, ctx);
  std::unique_ptr<Window> window(new Window(w, ctx));
  window->setVSync(o.vsync);
  return window;
}

Window::Window(SDL_Window* window, void* context) : window_(window), context_(context) {}

Window::~Window() {
  if (captured_) SDL_SetRelativeMouseMode(SDL_FALSE);
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int Window::width() const {
  int w = 0;
  SDL_GetWindowSize(window_, &w, nullptr);
  return w;
}

int Window::height() const {
  int h = 0;
  SDL_GetWindowSize(window_, nullptr, &h);
  return h;
}

int Window::drawableWidth() const {
  int w = 0;
  SDL_GL_GetDrawableSize(window_, &w, nullptr);
  return w;
}

int Window::drawableHeight() const {
  int h = 0;
  SDL_GL_GetDrawableSize(window_, nullptr, &h);
  return h;
}

int Window::displayWidth() const {
  SDL_DisplayMode mode;
  int index = SDL_GetWindowDisplayIndex(window_);
  if (index < 0 || SDL_GetDesktopDisplayMode(index, &mode) != 0 || mode.w <= 0) return drawableWidth();
  return mode.w;
}

int Window::displayHeight() const {
  SDL_DisplayMode mode;
  int index = SDL_GetWindowDisplayIndex(window_);
  if (index < 0 || SDL_GetDesktopDisplayMode(index, &mode) != 0 || mode.h <= 0) return drawableHeight();
  return mode.h;
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

bool Window::setVSync(bool on) { return SDL_GL_SetSwapInterval(on ? 1 : 0) == 0; }

void Window::setFullscreen(bool on) {
  SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool Window::fullscreen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::setSize(int width, int height) { SDL_SetWindowSize(window_, width, height); }

void Window::setTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void Window::setCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void Window::setPointerCaptured(bool captured) {
  if (captured == captured_) return;
  captured_ = captured;
  SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE);
}

void Window::setTextInput(bool on) {
  if (on) SDL_StartTextInput();
  else SDL_StopTextInput();
}

std::vector<InputEvent> Window::pollEvents(int renderWidth, int renderHeight) {
  PointerMap map{float(width()),        float(height()),       float(drawableWidth()),
                 float(drawableHeight()), float(renderWidth), float(renderHeight)};
  std::vector<InputEvent> out;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (auto t = translateEvent(e, map)) out.push_back(std::move(*t));
  }
  return out;
}

std::string Window::glRenderer() const {
  const auto* s = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return s ? s : "";
}

std::string Window::glVersion() const {
  const auto* s = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return s ? s : "";
}

}  // namespace rf
