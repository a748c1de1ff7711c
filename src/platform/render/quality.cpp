// The quality level and its console command.
#include "platform/render/quality.hpp"

#include "platform/console/console.hpp"
#include "platform/core/world.hpp"

#include <algorithm>
#include <string>

namespace rf {

// Keeps one level that the setting, setLevel() and the console command all feed. The constructor
// reads the setting first and then registers the command, which changes the level through
// setLevel().
Quality::Quality(World& world) : Service(world) {
  const std::string s = world.setting("quality");
  // Takes a single digit from 0 to 5: "4" is used, while "6", "12" or an empty setting leave
  // kDefault.
  if (s.size() == 1 && s[0] >= '0' && s[0] < char('0' + kLevels)) level_ = s[0] - '0';
  world.service<Console>().add({"quality", "quality [LEVEL]", "prints the quality level, or sets it (0 lowest)",
                                0, 1, false, [this](const ConsoleArgs& args) {
                                  if (!args.empty()) setLevel(args.integer(0));
                                  this->world().service<Console>().print(
                                      "quality: " + std::to_string(level_) + " (" + std::string(name()) + ")");
                                }});
}

void Quality::setLevel(int level) {
  // Clamping keeps name() inside kNames: 9 becomes 5 and -2 becomes 0.
  level = std::clamp(level, 0, kLevels - 1);
  if (level == level_) return;
  level_ = level;
  world().log().info("quality: " + std::to_string(level_) + " (" + std::string(name()) + ")");
}

}  // namespace rf
