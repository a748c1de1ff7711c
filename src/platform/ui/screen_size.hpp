// The screen size the UI lays out against and touches are measured in (pixels, bottom-left
// origin). One function so the UI and input read it from a single place.
#pragma once

namespace rf {

class World;

struct ScreenSize {
  int width = 1920;
  int height = 1080;
  friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

// The world's screen: the "screen" setting ("WxH", from --screen), else 1920x1080. A malformed
// setting reads as the default.
ScreenSize screenSize(const World& world);

// Parses "WxH" (each side 1 to 16384); false for anything else.
bool parseScreenSize(const char* text, ScreenSize& out);

}  // namespace rf
