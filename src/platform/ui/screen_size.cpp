// Reading the screen size setting.
#include "platform/ui/screen_size.hpp"

#include "platform/core/world.hpp"

#include <charconv>
#include <cstring>
#include <string>

namespace rf {

bool parseScreenSize(const char* text, ScreenSize& out) {
  // Read by every canvas every frame: from_chars keeps it cheap (no locale, no copies).
  const char* end = text + std::strlen(text);
  auto number = [&](const char*& p, long& v) {
    if (p == end || *p < '0' || *p > '9') return false;
    const auto r = std::from_chars(p, end, v);
    if (r.ec != std::errc()) return false;
    p = r.ptr;
    return true;
  };
  const char* p = text;
  long w = 0, h = 0;
  if (!number(p, w) || p == end || *p != 'x') return false;
  ++p;
  if (!number(p, h) || p != end) return false;
  if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
  out = {static_cast<int>(w), static_cast<int>(h)};
  return true;
}

ScreenSize screenSize(const World& world) {
  ScreenSize s;
  if (const std::string* setting = world.findSetting("screen")) parseScreenSize(setting->c_str(), s);
  return s;
}

}  // namespace rf
