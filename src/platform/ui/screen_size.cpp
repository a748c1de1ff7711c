// Reading the screen size setting.
#include "platform/ui/screen_size.hpp"

#include "platform/core/world.hpp"

#include <cstdlib>
#include <string>

namespace rf {

bool parseScreenSize(const char* text, ScreenSize& out) {
  if (*text < '0' || *text > '9') return false;
  char* end = nullptr;
  const long w = std::strtol(text, &end, 10);
  if (end == text || *end != 'x') return false;
  const char* rest = end + 1;
  if (*rest < '0' || *rest > '9') return false;
  const long h = std::strtol(rest, &end, 10);
  if (end == rest || *end != '\0') return false;
  if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
  out = {static_cast<int>(w), static_cast<int>(h)};
  return true;
}

ScreenSize screenSize(const World& world) {
  ScreenSize s;
  const std::string setting = world.setting("screen");
  if (!setting.empty()) parseScreenSize(setting.c_str(), s);
  return s;
}

}  // namespace rf
