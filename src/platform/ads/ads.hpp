// Advertising: initialise once with a game id, load a placement, show it. Every step is
// reported to a listener later, on the game thread, as an advertising network would; the
// provider behind it is the house one (house_ads.hpp): nothing goes over a network.
//
// Contract:
// - Reports come at the input stage of a later frame, never inside the call that asked.
// - A listener is told only while the component that registered it is alive.
// - load() before initialisation has completed fails to load (NotInitialized); show() of a
//   placement that is not loaded fails to show (NotReady). A shown placement is no longer
//   loaded: each show needs a load of its own.
// - The "ads-fail" setting (init, load or show; --ads-fail on the command line) makes that step
//   fail every time, so that the game's failure paths can be driven.
#pragma once

#include "platform/core/object.hpp"
#include "platform/core/service.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

class Component;
class HouseAds;

enum class AdError { NotInitialized, InitializationFailed, InvalidArgument, NoFill, NotReady, AlreadyShowing, ShowFailed };
const char* adErrorName(AdError e);

enum class AdCompletion { Watched, Skipped };
const char* adCompletionName(AdCompletion c);

class AdInitListener {
public:
  virtual ~AdInitListener() = default;
  virtual void onAdsInitialized() = 0;
  virtual void onAdsInitFailed(AdError error, const std::string& message) = 0;
};

class AdLoadListener {
public:
  virtual ~AdLoadListener() = default;
  virtual void onAdLoaded(const std::string& placement) = 0;
  virtual void onAdLoadFailed(const std::string& placement, AdError error, const std::string& message) = 0;
};

class AdShowListener {
public:
  virtual ~AdShowListener() = default;
  virtual void onAdShowStarted(const std::string& placement) = 0;
  virtual void onAdClicked(const std::string& placement) = 0;
  virtual void onAdShowFailed(const std::string& placement, AdError error, const std::string& message) = 0;
  virtual void onAdShowCompleted(const std::string& placement, AdCompletion completion) = 0;
};

// The `ads_fail` cheat command (added with the service).
void addAdsConsole(World& world);

class Ads : public Service {
public:
  enum class Failure { None, Init, Load, Show };
  enum class State { Idle, Loading, Ready, Showing, Failed };
  static const char* stateName(State s);
  // "init", "load", "show" or "none"/""; false for anything else.
  static bool parseFailure(std::string_view text, Failure& out);

  explicit Ads(World& world);
  ~Ads() override;

  bool initialized() const { return initialized_; }
  void initialize(const std::string& gameId, bool testMode, Component& owner, AdInitListener& listener);
  void load(const std::string& placement, Component& owner, AdLoadListener& listener);
  void show(const std::string& placement, Component& owner, AdShowListener& listener);

  State state(const std::string& placement) const;
  Failure failure() const { return failure_; }
  void setFailure(Failure f) { failure_ = f; }

  HouseAds& house() { return *house_; }

  void input() override;      // due reports
  void lateFrame() override;  // the card's countdown

private:
  struct Report {
    double due = 0;  // real time
    Ref<Component> owner;
    std::function<void()> deliver;
  };
  void later(Component& owner, std::function<void()> deliver, double delay = 0);

  std::unique_ptr<HouseAds> house_;
  Failure failure_ = Failure::None;
  bool initializing_ = false, initialized_ = false;
  std::map<std::string, State, std::less<>> states_;
  std::vector<Report> reports_;
};

}  // namespace rf
