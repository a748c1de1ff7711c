// The `ads_fail` cheat: makes one step of the advertising provider fail from now on.
#include "platform/ads/ads.hpp"
#include "platform/console/console.hpp"
#include "platform/core/world.hpp"

namespace rf {

void addAdsConsole(World& world) {
  world.service<Console>().add(
      {"ads_fail", "ads_fail init|load|show|none", "makes that advertising step fail from now on (cheat)", 1, 1, false,
       [&world](const ConsoleArgs& a) {
         if (world.setting("cheats") != "1") throw ConsoleError("ads_fail is a cheat: start with --cheats");
         Ads::Failure f;
         if (!Ads::parseFailure(a[0], f)) throw ConsoleError("expected init, load, show or none, not '" + a[0] + "'");
         world.service<Ads>().setFailure(f);
         world.service<Console>().print("ads: failing " + a[0]);
       }});
}

}  // namespace rf
