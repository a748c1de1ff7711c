// The world's screen: the resolution the game renders and lays out at (pixels, bottom-left
// origin), full screen, frame-rate cap, vertical sync, the cursor, and the physical display.
//
// Contract:
// - Headless worlds start at the "screen" setting (--screen WxH) or 1920 x 1080; the window
//   sets its own size at start-up unless --screen was given. The display size starts equal.
// - setResolution() takes sizes from 1 to 16384 pixels a side; anything else is refused with a
//   log line and changes nothing. Every change is logged ("screen: 1280x720 full screen") and
//   mirrored into the world's "screen" setting, which the UI measures against.
// - The rest are plain values the window applies at its next frame; headless they are kept
//   for whoever asks.
#pragma once

#include "platform/core/service.hpp"

namespace rf {

class Screen : public Service {
public:
  static constexpr int kMaxSide = 16384;

  explicit Screen(World& world);

  int width() const { return width_; }
  int height() const { return height_; }
  bool setResolution(int width, int height, bool fullScreen);
  bool fullScreen() const { return fullScreen_; }
  void setFullScreen(bool on);

  // Frames per second the game asks for; 0 or less: as the device likes (60 on the desktop).
  int targetFrameRate() const { return targetFrameRate_; }
  void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  // 0: no vertical sync; 1 and more: wait for that many refreshes.
  int vSyncCount() const { return vSyncCount_; }
  void setVSyncCount(int count) { vSyncCount_ = count < 0 ? 0 : count; }
  bool cursorVisible() const { return cursorVisible_; }
  void setCursorVisible(bool visible) { cursorVisible_ = visible; }

  // The physical display in pixels (a phone's panel; the desktop's monitor).
  int displayWidth() const { return displayWidth_; }
  int displayHeight() const { return displayHeight_; }
  void setDisplaySize(int width, int height);

  // Parses "WxH" with both sides in 1..kMaxSide; false for anything else.
  static bool parseSize(const std::string& text, int& width, int& height);

private:
  void addConsole();
  void apply(int width, int height, bool fullScreen);

  int width_ = 1920, height_ = 1080;
  bool fullScreen_ = true;
  int targetFrameRate_ = -1;
  int vSyncCount_ = 0;
  bool cursorVisible_ = true;
  int displayWidth_ = 1920, displayHeight_ = 1080;
};

}  // namespace rf
