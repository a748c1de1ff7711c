/*
 * Runs the ad through a chain of callbacks: waking initialises the service, readiness starts a
 * load, a finished load enables the button, a click shows the ad, and a full watch gives the
 * reward and loads the next. Failed loads and shows both go to Reintentar, which limits the
 * repeats.
 */
#include "ui/RewardedAdsButton.hpp"

#include "platform/core/world.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/ui_views.hpp"

namespace rf {

void RewardedAdsButton::describe(TypeBuilder<RewardedAdsButton>& b) {
  b.field("_androidGameId", &RewardedAdsButton::_androidGameId)
      .field("_iOSGameId", &RewardedAdsButton::_iOSGameId)
      .field("_testMode", &RewardedAdsButton::_testMode)
      .field("_showAdButton", &RewardedAdsButton::_showAdButton)
      .field("_androidAdUnitId", &RewardedAdsButton::_androidAdUnitId)
      .field("_iOSAdUnitId", &RewardedAdsButton::_iOSAdUnitId)
      .field("eventoRecompensar", &RewardedAdsButton::eventoRecompensar);
  uiMethod(b, "ShowAd", &RewardedAdsButton::ShowAd);
}

void RewardedAdsButton::interactuable(bool si) {
  if (Button* b = _showAdButton.get()) b->interactable = si;
}

void RewardedAdsButton::Awake() {
  _adUnitId = _androidAdUnitId;
  InitializeAds();
  // There is nothing to show yet; onAdLoaded enables the button.
  interactuable(false);
}

void RewardedAdsButton::OnDestroy() {
  // The click handler captures this component, so it must not stay on a button that outlives it.
  // The call clears every listener on the button, not only clic_.
  if (Button* b = _showAdButton.get()) b->onClick.removeAllListeners();
}

void RewardedAdsButton::InitializeAds() {
  // Not an iOS device: the Android id serves.
  _gameId = world().setting("ads-game-id", _androidGameId);
  world().service<Ads>().initialize(_gameId, _testMode, *this, *this);
}

void RewardedAdsButton::onAdsInitialized() {
  // Raised before this button's own load, so listeners hear of readiness first.
  eventoInit(world()).raise();
  world().log().info("Ads initialization complete.");
  LoadAd();
}

void RewardedAdsButton::onAdsInitFailed(AdError, const std::string&) { world().log().info("OnInitFail"); }

void RewardedAdsButton::LoadAd() {
  world().log().info("Loading Ad: " + _adUnitId);
  world().service<Ads>().load(_adUnitId, *this, *this);
}

void RewardedAdsButton::onAdLoaded(const std::string& placement) {
  // A load reported for another placement must not enable this button.
  if (placement != _adUnitId) return;
  if (Button* b = _showAdButton.get()) {
    // One handler, however many loads come: a second would show twice per click.
    if (clic_) b->onClick.removeListener(clic_);
    clic_ = b->onClick.addListener(this, [this] { ShowAd(); });
  }
  interactuable(true);
  world().log().info("Ad Loaded: " + placement);
}

void RewardedAdsButton::ShowAd() {
  // Disabled before the request, so a second click cannot ask for the same ad; the next finished
  // load enables it again.
  interactuable(false);
  world().service<Ads>().show(_adUnitId, *this, *this);
}

void RewardedAdsButton::onAdShowCompleted(const std::string& placement, AdCompletion completion) {
  // The reward needs both this placement and a full watch.
  if (placement != _adUnitId || completion != AdCompletion::Watched) return;
  world().log().info("Rewarded ad completed.");
  eventoRecompensar.invoke(*this);
  LoadAd();
}

void RewardedAdsButton::onAdLoadFailed(const std::string& placement, AdError error, const std::string& message) {
  world().log().info("Error loading Ad Unit " + placement + ": " + adErrorName(error) + " - " + message);
  Reintentar();
}

void RewardedAdsButton::onAdShowFailed(const std::string& placement, AdError error, const std::string& message) {
  world().service<UiViews>().showPopup("message", "OnAdsShowFail");
  world().log().info("Error showing Ad Unit " + placement + ": " + adErrorName(error) + " - " + message);
  Reintentar();
}

void RewardedAdsButton::Reintentar() {
  // The count is tested before it rises, so failures one to four each load again at once and the
  // fifth does not. Load and show failures share the count, and a success does not reset it.
  if (intentos <= 3) LoadAd();
  ++intentos;
}

}  // namespace rf
