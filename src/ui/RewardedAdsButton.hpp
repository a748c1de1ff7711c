// The rewarded-ad button: initialises advertising for the whole game, keeps its placement
// loaded and, when the ad is watched to the end, raises its reward.
#pragma once

#include "platform/ads/ads.hpp"
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/per_world.hpp"
#include "platform/ui/ui_action.hpp"

#include <string>

namespace rf {

class Button;

class RewardedAdsButton : public Component, public AdInitListener, public AdLoadListener, public AdShowListener {
public:
  static constexpr const char* kTypeName = "RewardedAdsButton";
  static void describe(TypeBuilder<RewardedAdsButton>& b);

  // Raised once advertising is ready; the interstitial manager loads its own then.
  static inline PerWorld<Event<>> eventoInit;

  // The account's game ids. The "ads-game-id" setting, when given, wins over both, so a
  // build for another account needs no change of scene.
  std::string _androidGameId, _iOSGameId;
  bool _testMode = true;
  std::string _gameId;
  Ref<Button> _showAdButton;
  std::string _androidAdUnitId = "Rewarded_Android";
  std::string _iOSAdUnitId = "Rewarded_iOS";
  std::string _adUnitId;
  UiAction<> eventoRecompensar;  // watched to the end
  int intentos = 0;              // failed loads and shows over the life of the process

  void Awake() override;
  void OnDestroy() override;

  void InitializeAds();
  void LoadAd();
  void ShowAd();

  void onAdsInitialized() override;
  void onAdsInitFailed(AdError error, const std::string& message) override;
  void onAdLoaded(const std::string& placement) override;
  void onAdLoadFailed(const std::string& placement, AdError error, const std::string& message) override;
  void onAdShowStarted(const std::string&) override {}
  void onAdClicked(const std::string&) override {}
  void onAdShowFailed(const std::string& placement, AdError error, const std::string& message) override;
  void onAdShowCompleted(const std::string& placement, AdCompletion completion) override;

private:
  void Reintentar();
  void interactuable(bool si);

  SubscriptionId clic_ = 0;
};

}  // namespace rf
