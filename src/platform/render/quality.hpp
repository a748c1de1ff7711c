// The device's quality level: 0 is the lowest (the game strips lights, post-processing and
// costly components there; the renderer drops shadows, and sharpens them from level 4), kLevels - 1
// the highest.
//
// Contract: starts at the "quality" setting when it is a level, else kDefault; setLevel()
// clamps into range and logs a change ("quality: 0 (Lowest)").
#pragma once

#include "platform/core/service.hpp"

#include <array>
#include <string_view>

namespace rf {

class Quality : public Service {
public:
  static constexpr int kLevels = 6;
  static constexpr int kDefault = 3;
  static constexpr std::array<std::string_view, kLevels> kNames = {"Lowest", "Low",  "Medium",
                                                                   "High",   "Higher", "Highest"};

  explicit Quality(World& world);
  int level() const { return level_; }
  void setLevel(int level);
  std::string_view name() const { return kNames[std::size_t(level_)]; }

private:
  int level_ = kDefault;
};

}  // namespace rf
