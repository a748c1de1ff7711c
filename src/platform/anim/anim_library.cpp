/*
 * Loads animation controllers by name, caches the outcome, and gives the console a way to inspect
 * and drive the live animators. A lookup goes from the cache to a name check, a size check, JSON
 * parsing and then parseAnimController; a failure at any of these steps is logged and yields null.
 * The list of animators is separate from that cache: attach and detach maintain it, and the two
 * commands registered by the constructor walk it.
 */
#include "platform/anim/anim_library.hpp"

#include "platform/anim/anim_controller.hpp"
#include "platform/anim/animator.hpp"
#include "platform/console/console.hpp"
#include "platform/core/asset_name.hpp"
#include "platform/core/world.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace rf {

namespace {
// One MiB; a file of exactly this size still passes.
constexpr std::uintmax_t kMaxControllerBytes = 1u << 20;
}

AnimLibrary::AnimLibrary(World& world) : Service(world) { addConsole(); }

std::shared_ptr<const AnimController> AnimLibrary::controller(const std::string& name) {
  if (auto it = controllers_.find(name); it != controllers_.end()) return it->second;
  std::shared_ptr<const AnimController> result;
  const std::string file = "anim/" + name + ".json";
  auto refuse = [&](const std::string& why) {
    world().log().error("animation controller " + file + ": " + why + "; the object goes on without animation");
  };
  // The name is checked before a path is built from it, so a refused name never reaches the file
  // system.
  if (!validAssetName(name)) {
    world().log().error("animation controller '" + name + "': not a valid asset name");
  } else {
    const std::filesystem::path path = std::filesystem::path(world().config().assetsDir) / file;
    std::error_code ec;
    // With an error_code, a missing file is reported through ec instead of an exception.
    const auto size = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (ec || !in) {
      refuse("cannot read " + path.string());
    } else if (size > kMaxControllerBytes) {
      refuse("file too large");
    } else {
      // Exceptions are switched off here, so malformed text comes back as a discarded value, which
      // has to be tested before the data is used.
      nlohmann::json data = nlohmann::json::parse(in, nullptr, false);
      std::string error;
      if (data.is_discarded())
        refuse("not valid JSON");
      else if (!(result = parseAnimController(data, name, error)))
        refuse(error);
    }
  }
  // Null is stored too, so later requests for a refused controller return at once, with no second
  // read or log line. A file corrected meanwhile is not picked up by this library.
  controllers_.emplace(name, result);
  return result;
}

// Attaching twice keeps one entry. The pointers are not owned and the commands dereference them,
// so an Animator must be detached before it is destroyed.
void AnimLibrary::attach(Animator& a) {
  if (std::find(animators_.begin(), animators_.end(), &a) == animators_.end()) animators_.push_back(&a);
}

void AnimLibrary::detach(Animator& a) { std::erase(animators_, &a); }

void AnimLibrary::addConsole() {
  Console& console = world().service<Console>();
  console.add({"animators", "animators", "lists every animator and the state it plays", 0, 0, false,
               [this](const ConsoleArgs&) {
                 Console& c = world().service<Console>();
                 for (Animator* a : animators_) {
                   const std::string_view s = a->currentState();
                   c.print("animator: " + a->gameObject().path() + " state=" + (s.empty() ? "none" : std::string(s)));
                 }
               }});
  console.add(
      {"anim", "anim OBJECT PARAM [VALUE]",
       "cheat: sets a bool or float parameter, or fires a trigger (no value), on the animators of OBJECT (its path, "
       "its name or its root's name)",
       2, 3, false, [this](const ConsoleArgs& a) {
         if (world().setting("cheats") != "1") throw ConsoleError("a cheat: start this world with --cheats");
         Console& c = world().service<Console>();
         // Gathered first so that finding none can be reported as an error. One word may match
         // several: a root's name selects the animators on that root and everywhere below it.
         std::vector<Animator*> matches;
         for (Animator* an : animators_) {
           GameObject& go = an->gameObject();
           const Transform* root = &go.transform();
           while (root->parent()) root = root->parent();
           if (go.path() == a[0] || go.name() == a[0] || root->gameObject().name() == a[0]) matches.push_back(an);
         }
         if (matches.empty()) throw ConsoleError("no animator on an object called '" + a[0] + "'");
         for (Animator* an : matches) {
           if (!an->running()) throw ConsoleError("'" + an->gameObject().path() + "' plays no controller");
           // The cases read the kind as 0 for bool, 1 for float and 2 for trigger; any other
           // number is reported as an unknown parameter.
           switch (an->parameterKind(a[1])) {
             case 0:
               if (a.size() < 3) throw ConsoleError("'" + a[1] + "' is a bool: give true or false");
               an->setBool(a[1], a.boolean(2));
               break;
             case 1:
               if (a.size() < 3) throw ConsoleError("'" + a[1] + "' is a float: give a number");
               an->setFloat(a[1], a.number(2));
               break;
             case 2:
               // For a trigger, the word reset as third argument calls resetTrigger instead of
               // firing it.
               if (a.size() > 2 && a[2] == "reset")
                 an->resetTrigger(a[1]);
               else
                 an->setTrigger(a[1]);
               break;
             default: throw ConsoleError("the controller has no parameter '" + a[1] + "'");
           }
           c.print("anim: " + an->gameObject().path() + " " + a[1] + (a.size() > 2 ? "=" + a[2] : " fired"));
         }
       }});
}

}  // namespace rf
