// AnimLibrary: the per-world service of the animation area. It reads each controller file once
// (a refused file is logged once and stays refused), keeps the live Animators for the console,
// and adds the commands `animators` (one line per animator) and, with --cheats,
// `anim OBJECT PARAM [VALUE]` (sets a bool or float, or fires a trigger, on matching animators).
#pragma once

#include "platform/core/service.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rf {

struct AnimController;
class Animator;

class AnimLibrary : public Service {
public:
  explicit AnimLibrary(World& world);

  // assets/anim/NAME.json; null (logged once, naming the file and the field) when refused.
  std::shared_ptr<const AnimController> controller(const std::string& name);

  void attach(Animator& a);
  void detach(Animator& a);
  const std::vector<Animator*>& animators() const { return animators_; }

private:
  void addConsole();
  std::map<std::string, std::shared_ptr<const AnimController>, std::less<>> controllers_;
  std::vector<Animator*> animators_;
};

}  // namespace rf
