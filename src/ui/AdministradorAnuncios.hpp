// Keeps one interstitial loaded and shows it when the players come back to the waiting room
// and after a lost connection; failed loads and shows are retried a few times, then left be.
#pragma once

#include "platform/ads/ads.hpp"
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"

#include <string>

namespace rf {

class AdministradorAnuncios : public Component, public AdLoadListener, public AdShowListener {
public:
  static constexpr const char* kTypeName = "AdministradorAnuncios";
  static void describe(TypeBuilder<AdministradorAnuncios>& b);

  std::string _androidAdUnitId = "Interstitial_Android";
  std::string _iOsAdUnitId = "Interstitial_iOS";
  std::string _adUnitId;
  bool adLoaded = false;
  int intentos = 0;  // failed loads and shows over the life of the process; never reset

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void LoadAd();
  void ShowAd();

  void onAdLoaded(const std::string& placement) override;
  void onAdLoadFailed(const std::string& placement, AdError error, const std::string& message) override;
  void onAdShowStarted(const std::string& placement) override;
  void onAdClicked(const std::string&) override {}
  void onAdShowFailed(const std::string& placement, AdError error, const std::string& message) override;
  void onAdShowCompleted(const std::string& placement, AdCompletion completion) override;

private:
  void OnInitializationComplete();
  void Reintentar();

  SubscriptionId init_ = 0, escena_ = 0;
};

}  // namespace rf
