/*
 * Runs an interstitial through a cycle of loading, showing and loading again. The ads
 * initialization event starts the first load, the load callback sets adLoaded, and entering the
 * scene "salaEspera" shows what is ready. A finished show loads the next one, while failures of
 * either kind go through one shared retry counter.
 */
#include "ui/AdministradorAnuncios.hpp"

#include "platform/core/world.hpp"
#include "ui/RewardedAdsButton.hpp"

namespace rf {

void AdministradorAnuncios::describe(TypeBuilder<AdministradorAnuncios>& b) {
  b.field("_androidAdUnitId", &AdministradorAnuncios::_androidAdUnitId)
      .field("_iOsAdUnitId", &AdministradorAnuncios::_iOsAdUnitId);
}

void AdministradorAnuncios::Awake() {
  // The Android placement serves every platform.
  _adUnitId = _androidAdUnitId;
  // Held from Awake to OnDestroy, so disabling the component does not end it, unlike the
  // initialization subscription, which follows OnEnable and OnDisable.
  escena_ = world().sceneLoaded.subscribe(this, [this](const std::string& escena) {
    if (escena == "salaEspera") ShowAd();
  });
}

void AdministradorAnuncios::OnEnable() {
  init_ = RewardedAdsButton::eventoInit(world()).subscribe(this, [this] { OnInitializationComplete(); });
}

void AdministradorAnuncios::OnDisable() { RewardedAdsButton::eventoInit(world()).unsubscribe(init_); }

void AdministradorAnuncios::OnDestroy() { world().sceneLoaded.unsubscribe(escena_); }

void AdministradorAnuncios::OnInitializationComplete() {
  world().log().info("Ads initialization complete (interstitial).");
  LoadAd();
}

void AdministradorAnuncios::LoadAd() {
  world().log().info("Loading Ad: " + _adUnitId);
  world().service<Ads>().load(_adUnitId, *this, *this);
}

void AdministradorAnuncios::ShowAd() {
  world().log().info("Showing Ad: " + _adUnitId);
  if (!adLoaded) return;  // nothing ready: the player is not kept waiting
  world().service<Ads>().show(_adUnitId, *this, *this);
  // The loaded ad is used up by the show; a further ShowAd does nothing until onAdLoaded sets the
  // flag again.
  adLoaded = false;
}

void AdministradorAnuncios::onAdLoaded(const std::string&) { adLoaded = true; }

void AdministradorAnuncios::onAdShowStarted(const std::string&) { world().log().info("adshowing"); }

void AdministradorAnuncios::onAdShowCompleted(const std::string&, AdCompletion) { LoadAd(); }

void AdministradorAnuncios::onAdLoadFailed(const std::string& placement, AdError error, const std::string& message) {
  world().log().info("Error loading Ad Unit: " + placement + " - " + adErrorName(error) + " - " + message);
  Reintentar();
}

void AdministradorAnuncios::onAdShowFailed(const std::string& placement, AdError error, const std::string& message) {
  world().log().info("Error showing Ad Unit " + placement + ": " + adErrorName(error) + " - " + message);
  Reintentar();
}

void AdministradorAnuncios::Reintentar() {
  // Tested before it grows, so counts 0 to 3 each load again: four retries when failures come one
  // after another, and none from the fifth on.
  if (intentos <= 3) LoadAd();
  ++intentos;
}

}  // namespace rf
