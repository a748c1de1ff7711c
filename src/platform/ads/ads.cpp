// Advertising service: the steps of each request, reported a moment later as a network would.
#include "platform/ads/ads.hpp"

#include "platform/ads/house_ads.hpp"
#include "platform/core/component.hpp"
#include "platform/core/world.hpp"

#include <algorithm>

namespace rf {

namespace {

// How long each step "takes"; short, so that a menu never waits on the house provider.
constexpr double kInitDelay = 0.1;
constexpr double kLoadDelay = 0.3;

}  // namespace

const char* adErrorName(AdError e) {
  switch (e) {
    case AdError::NotInitialized: return "NOT_INITIALIZED";
    case AdError::InitializationFailed: return "INITIALIZATION_FAILED";
    case AdError::InvalidArgument: return "INVALID_ARGUMENT";
    case AdError::NoFill: return "NO_FILL";
    case AdError::NotReady: return "NOT_READY";
    case AdError::AlreadyShowing: return "ALREADY_SHOWING";
    case AdError::ShowFailed: return "SHOW_FAILED";
  }
  return "UNKNOWN";
}

const char* adCompletionName(AdCompletion c) { return c == AdCompletion::Watched ? "WATCHED" : "SKIPPED"; }

const char* Ads::stateName(State s) {
  switch (s) {
    case State::Idle: return "idle";
    case State::Loading: return "loading";
    case State::Ready: return "ready";
    case State::Showing: return "showing";
    case State::Failed: return "failed";
  }
  return "?";
}

// Unknown text leaves out untouched, which is why the constructor can report the bad setting and
// carry on with failure_ still at None.
bool Ads::parseFailure(std::string_view text, Failure& out) {
  if (text.empty() || text == "none") out = Failure::None;
  else if (text == "init") out = Failure::Init;
  else if (text == "load") out = Failure::Load;
  else if (text == "show") out = Failure::Show;
  else return false;
  return true;
}

Ads::Ads(World& world) : Service(world), house_(std::make_unique<HouseAds>(world)) {
  const std::string fail = world.setting("ads-fail");
  if (!parseFailure(fail, failure_))
    world.log().error("ads: unknown failure '" + fail + "' (init, load or show); ads work normally");
  addAdsConsole(world);
}

Ads::~Ads() = default;

// Queues a report instead of calling the listener. The owner is held as a Ref, so input() can tell
// that the component has gone and drop the report. Even with no delay, delivery waits for a pass
// of input().
void Ads::later(Component& owner, std::function<void()> deliver, double delay) {
  reports_.push_back({world().time().realtimeSinceStartup() + delay, Ref<Component>(&owner), std::move(deliver)});
}

// Once an attempt is pending or has succeeded, another call just logs a warning and its listener
// hears nothing. The two failing paths leave both flags unset, so the game may try again.
void Ads::initialize(const std::string& gameId, bool testMode, Component& owner, AdInitListener& listener) {
  if (initialized_ || initializing_) {
    world().log().warning("ads: already initialised");
    return;
  }
  // The id is the advertising account's: not written to the log.
  world().log().info(std::string("ads: initialising") + (testMode ? " (test mode)" : ""));
  if (gameId.empty()) {
    later(owner, [&listener] { listener.onAdsInitFailed(AdError::InvalidArgument, "no game id"); }, kInitDelay);
    return;
  }
  if (failure_ == Failure::Init) {
    later(owner, [&listener] {
      listener.onAdsInitFailed(AdError::InitializationFailed, "initialisation made to fail (ads-fail init)");
    }, kInitDelay);
    return;
  }
  initializing_ = true;
  // initialized_ turns true when the report is delivered, not when it is queued; a load() made
  // before that is refused. It is set ahead of the callback so that the listener can load from
  // inside it.
  later(owner, [this, &listener] {
    initializing_ = false;
    initialized_ = true;
    listener.onAdsInitialized();
  }, kInitDelay);
}

void Ads::load(const std::string& placement, Component& owner, AdLoadListener& listener) {
  // The placement is marked Failed at once, although the listener hears of it only after the
  // delay. Placement and message are copied into the report because the caller's strings may be
  // gone by then; the listener is held by reference and must live as long as its owner.
  auto fail = [&](AdError e, std::string message) {
    states_[placement] = State::Failed;
    later(owner, [&listener, placement, e, message] { listener.onAdLoadFailed(placement, e, message); }, kLoadDelay);
  };
  if (!initialized_) return fail(AdError::NotInitialized, "ads are not initialised");
  if (state(placement) == State::Showing) return fail(AdError::AlreadyShowing, "the placement is showing");
  if (failure_ == Failure::Load) return fail(AdError::NoFill, "loading made to fail (ads-fail load)");
  std::string why;
  if (!house_->load(why)) return fail(AdError::NoFill, why);
  if (!house_->hasPlacement(placement)) return fail(AdError::InvalidArgument, "no placement '" + placement + "'");
  states_[placement] = State::Loading;
  later(owner, [this, &listener, placement] {
    // Set before the listener is told, so that it may call show() straight from onAdLoaded.
    states_[placement] = State::Ready;
    listener.onAdLoaded(placement);
  }, kLoadDelay);
}

void Ads::show(const std::string& placement, Component& owner, AdShowListener& listener) {
  // Unlike the one in load(), this leaves the placement's state alone: a show refused because
  // another ad is open keeps a loaded placement ready for a later try.
  auto fail = [&](AdError e, std::string message) {
    later(owner, [&listener, placement, e, message] { listener.onAdShowFailed(placement, e, message); });
  };
  if (!initialized_) return fail(AdError::NotInitialized, "ads are not initialised");
  // Asks the provider, not the placement, so one ad at a time is the rule across different
  // placements.
  if (house_->showing()) return fail(AdError::AlreadyShowing, "another ad is showing");
  if (state(placement) != State::Ready) return fail(AdError::NotReady, "the placement is not loaded");
  // Done before the attempt, so a show that fails from here on also needs a new load.
  states_[placement] = State::Idle;  // a shown ad is spent
  if (failure_ == Failure::Show) return fail(AdError::ShowFailed, "showing made to fail (ads-fail show)");
  // The ad may close long after this call, when the owner is already gone; the callback touches
  // the listener only if this Ref still resolves.
  Ref<Component> dueño(&owner);
  std::string why;
  const bool abierta = house_->open(placement, [this, dueño, &listener, placement](bool watched) {
    if (state(placement) == State::Showing) states_[placement] = State::Idle;
    if (Component* c = dueño.get())
      later(*c, [&listener, placement, watched] {
        listener.onAdShowCompleted(placement, watched ? AdCompletion::Watched : AdCompletion::Skipped);
      });
  }, why);
  if (!abierta) return fail(AdError::ShowFailed, why);
  // Reached only once the ad has opened; a refused opening leaves the placement Idle.
  states_[placement] = State::Showing;
  later(owner, [&listener, placement] { listener.onAdShowStarted(placement); });
}

Ads::State Ads::state(const std::string& placement) const {
  auto it = states_.find(placement);
  // An unknown placement reads as Idle, and looking it up adds no entry to the map.
  return it == states_.end() ? State::Idle : it->second;
}

void Ads::input() {
  // Reports are timed in real time, so a change in the pace of game time does not hold them back.
  const double now = world().time().realtimeSinceStartup();
  // A report may ask for more; those wait for a later frame.
  std::vector<Report> due;
  // Moves the due reports behind the waiting ones and keeps both groups in the order they were
  // queued. Reports due in the same frame are therefore delivered by order of request, not by due
  // time.
  auto split = std::stable_partition(reports_.begin(), reports_.end(), [now](const Report& r) { return r.due > now + 1e-9; });
  std::move(split, reports_.end(), std::back_inserter(due));
  // Taken out of the queue before any is delivered, because a listener may call load() or show(),
  // which append to reports_ and would upset a loop over it.
  reports_.erase(split, reports_.end());
  for (Report& r : due) {
    // Tested right before each delivery, since an earlier report in this batch may have destroyed
    // the owner.
    if (!r.owner) continue;
    try {
      r.deliver();
    } catch (...) {
      // Catching per report keeps one listener's exception from losing the rest of the batch,
      // which has already left the queue.
      world().reportException("ads report to " + r.owner->type().name, std::current_exception());
    }
  }
}

void Ads::lateFrame() { house_->frame(); }

}  // namespace rf
