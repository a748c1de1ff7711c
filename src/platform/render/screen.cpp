// The screen's state and its console command.
#include "platform/render/screen.hpp"

#include "platform/console/console.hpp"
#include "platform/core/world.hpp"

#include <cstdlib>
#include <string>

namespace rf {

// Holds the window's size and mode and the display's size. Changes to size or mode meet in
// apply(), which stores them, updates the setting and logs. The constructor writes the fields
// directly, so the starting size is not logged as a change.
Screen::Screen(World& world) : Service(world) {
  const std::string setting = world.setting("screen");
  int w = 0, h = 0;
  if (!setting.empty() && parseSize(setting, w, h)) {
    width_ = displayWidth_ = w;
    height_ = displayHeight_ = h;
  } else if (!setting.empty()) {
    world.log().warning("screen: \"" + setting + "\" is not WxH; using 1920x1080");
  }
  addConsole();
}

bool Screen::parseSize(const std::string& text, int& width, int& height) {
  const char* s = text.c_str();
  // strtol would skip leading spaces and accept a sign, so the first character of each side must
  // be a digit.
  if (*s < '0' || *s > '9') return false;
  char* end = nullptr;
  const long w = std::strtol(s, &end, 10);
  // For "1280x720" the first number stops at the x and the second at the end of the text; "1280x"
  // and "1280x720p" are refused.
  if (*end != 'x' || end[1] < '0' || end[1] > '9') return false;
  const char* rest = end + 1;
  const long h = std::strtol(rest, &end, 10);
  // strtol caps an overflowing number at the largest long, which the kMaxSide test then refuses.
  // The outputs are written only on success.
  if (*end != '\0' || w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return false;
  width = int(w);
  height = int(h);
  return true;
}

bool Screen::setResolution(int width, int height, bool fullScreen) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
    world().log().warning("screen: refused resolution " + std::to_string(width) + "x" +
                          std::to_string(height));
    return false;
  }
  apply(width, height, fullScreen);
  return true;
}

// The current size is already in range, so this can skip the check in setResolution().
void Screen::setFullScreen(bool on) { apply(width_, height_, on); }

void Screen::apply(int width, int height, bool fullScreen) {
  // Asking for the present state neither logs nor touches the setting.
  if (width == width_ && height == height_ && fullScreen == fullScreen_) return;
  width_ = width;
  height_ = height;
  fullScreen_ = fullScreen;
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  world().setSetting("screen", size);
  world().log().info("screen: " + size + (fullScreen ? " full screen" : " windowed"));
}

void Screen::setDisplaySize(int width, int height) {
  // An impossible size is ignored without a log line, and the last good one stays.
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return;
  displayWidth_ = width;
  displayHeight_ = height;
}

void Screen::addConsole() {
  world().service<Console>().add(
      {"screen", "screen [WxH]", "prints the screen size, or sets it", 0, 1, false,
       [this](const ConsoleArgs& args) {
         Console& c = world().service<Console>();
         if (!args.empty()) {
           int w = 0, h = 0;
           if (!parseSize(args[0], w, h)) throw ConsoleError("expected WxH, e.g. 1280x720");
           // Only the size changes; the full-screen mode is passed on as it is.
           setResolution(w, h, fullScreen_);
         }
         c.print("screen: " + std::to_string(width_) + "x" + std::to_string(height_) +
                 (fullScreen_ ? " full screen" : " windowed") + ", display " +
                 std::to_string(displayWidth_) + "x" + std::to_string(displayHeight_) +
                 ", target " + std::to_string(targetFrameRate_) + " fps, vsync " +
                 std::to_string(vSyncCount_) + ", cursor " + (cursorVisible_ ? "shown" : "hidden"));
       }});
}

}  // namespace rf
