// Ads on the house provider: the interstitial shown when the waiting room loads and after a
// lost connection (once loaded), the reload after each show, the retries after each kind of
// failure and the quiet give-up, and the rewarded ad's reward only when watched to the end.
#include "../match/mundo_juego.hpp"
#include "match/AdministradorRed.hpp"
#include "platform/ads/ads.hpp"
#include "platform/ads/house_ads.hpp"
#include "platform/console/console.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/ui_service.hpp"
#include "platform/ui/ui_views.hpp"
#include "ui/AdministradorAnuncios.hpp"
#include "ui/RewardedAdsButton.hpp"

namespace rf {
namespace {

using prueba::MundoMenu;

const char* kBoton = "Canvas - MasterCanvas/View - menuPrincipal/Botones - personalizar/Button - anuncio";

class Anuncios : public testing::Test {
protected:
  MundoMenu& menu(std::map<std::string, std::string> settings = {}) {
    m = std::make_unique<MundoMenu>(1, std::move(settings));
    return *m;
  }
  AdministradorAnuncios& intersticial() { return *m->world.findObjectOfType<AdministradorAnuncios>(true); }
  RewardedAdsButton& recompensa() { return *m->world.findObjectOfType<RewardedAdsButton>(true); }
  Ads& ads() { return m->world.service<Ads>(); }
  GameObject* tarjeta() { return ads().house().card(); }
  bool esperarTarjeta() {
    return m->runUntil([&] { return tarjeta() != nullptr; }, 2);
  }
  // Closes the card the way a player can: "Cerrar" once the countdown has run out, or "Saltar".
  void cerrarTarjeta(const char* boton) {
    ASSERT_NE(tarjeta(), nullptr);
    if (std::string(boton) == "Cerrar") {
      ASSERT_TRUE(m->runUntil([&] { return tarjeta()->transform().find("Tarjeta/Cerrar")->gameObject().activeSelf(); }, 6));
    }
    std::string why;
    GameObject& b = tarjeta()->transform().find(std::string("Tarjeta/") + boton)->gameObject();
    ASSERT_TRUE(m->world.service<UiService>().click(b, why)) << why;
    m->run(2);
  }
  bool botonInteractuable() { return m->at(kBoton)->getComponent<Button>()->interactable; }
  std::vector<std::string> comando(const std::string& linea) {
    const std::size_t antes = m->log->lines.size();
    EXPECT_TRUE(m->world.service<Console>().execute(linea));
    return {m->log->lines.begin() + static_cast<std::ptrdiff_t>(antes), m->log->lines.end()};
  }

  std::unique_ptr<MundoMenu> m;
};

TEST_F(Anuncios, TheWaitingRoomShowsALoadedInterstitialAndTheNextLoadsWhenItCloses) {
  menu();
  ASSERT_TRUE(m->runUntil([&] { return intersticial().adLoaded; }, 2));
  EXPECT_EQ(m->count("Ads initialization complete."), 1);
  EXPECT_EQ(m->count("Ads initialization complete (interstitial)."), 1);
  ASSERT_TRUE(m->world.loadSceneNow("salaEspera"));
  EXPECT_EQ(m->count("Showing Ad: Interstitial_Android"), 1);
  ASSERT_TRUE(esperarTarjeta());
  m->run(2);
  EXPECT_EQ(m->count("adshowing"), 1);
  EXPECT_FALSE(intersticial().adLoaded);
  // The card cannot be closed before its countdown.
  EXPECT_FALSE(tarjeta()->transform().find("Tarjeta/Cerrar")->gameObject().activeSelf());
  EXPECT_FALSE(tarjeta()->transform().find("Tarjeta/Saltar")->gameObject().activeSelf());
  const int cargas = m->count("Loading Ad: Interstitial_Android");
  cerrarTarjeta("Cerrar");
  EXPECT_EQ(tarjeta(), nullptr);
  EXPECT_EQ(m->count("Loading Ad: Interstitial_Android"), cargas + 1);
  EXPECT_TRUE(m->runUntil([&] { return intersticial().adLoaded; }, 2));
  const auto lineas = comando("ads");
  ASSERT_EQ(lineas.size(), 2u);
  EXPECT_NE(lineas[0].find("ad: Interstitial_Android state=ready tries=0"), std::string::npos) << lineas[0];
  EXPECT_NE(lineas[1].find("ad: Rewarded_Android state=ready tries=0"), std::string::npos) << lineas[1];
}

TEST_F(Anuncios, BeforeAnyInterstitialHasLoadedTheWaitingRoomShowsNothing) {
  menu();
  ASSERT_FALSE(intersticial().adLoaded);
  ASSERT_TRUE(m->world.loadSceneNow("salaEspera"));
  EXPECT_EQ(m->count("Showing Ad: Interstitial_Android"), 1);
  m->run(60);
  EXPECT_EQ(tarjeta(), nullptr);
  EXPECT_EQ(m->count("adshowing"), 0);
  EXPECT_EQ(m->world.service<UiViews>().currentPopup(), "");  // and says nothing to the player
}

// Every failure, of any kind, is followed by a reload until the fifth; the count never resets.
TEST_F(Anuncios, FailuresAreRetriedFourTimesThenLeftBe) {
  const struct {
    const char* falla;
    const char* intersticial;
    const char* recompensa;
  } casos[] = {
      {"load", "Error loading Ad Unit: Interstitial_Android - NO_FILL - ", "Error loading Ad Unit Rewarded_Android: NO_FILL - "},
      {"show", "Error showing Ad Unit Interstitial_Android: SHOW_FAILED - ", "Error showing Ad Unit Rewarded_Android: SHOW_FAILED - "},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.falla);
    menu({{"ads-fail", c.falla}});
    const bool alMostrar = std::string(c.falla) == "show";
    for (int i = 0; i < 8; ++i) {
      m->run(40);
      if (!alMostrar) continue;
      intersticial().ShowAd();
      if (botonInteractuable()) recompensa().ShowAd();  // as a player can: only a live button
    }
    m->run(60);
    EXPECT_EQ(m->count(c.intersticial), 5);
    EXPECT_EQ(m->count(c.recompensa), 5);
    EXPECT_EQ(m->count("Loading Ad: Interstitial_Android"), 5);
    EXPECT_EQ(intersticial().intentos, 5);
    EXPECT_EQ(recompensa().intentos, 5);
    EXPECT_FALSE(intersticial().adLoaded);
    if (alMostrar) {
      EXPECT_GE(m->count("popup: message"), 1);
    }
    comando("ads");
    EXPECT_EQ(m->count("ad: Interstitial_Android state=" + std::string(alMostrar ? "idle" : "failed") + " tries=5"), 1);
  }
}

TEST_F(Anuncios, AFailedInitialisationLeavesTheGameWithoutAds) {
  menu({{"ads-fail", "init"}});
  m->run(120);
  EXPECT_EQ(m->count("OnInitFail"), 1);
  EXPECT_EQ(m->count("Loading Ad:"), 0);
  EXPECT_FALSE(botonInteractuable());
  ASSERT_TRUE(m->world.loadSceneNow("salaEspera"));
  m->run(30);
  EXPECT_EQ(tarjeta(), nullptr);
  comando("ads");
  EXPECT_EQ(m->count("ads: not initialised"), 1);
}

TEST_F(Anuncios, TheRewardComesOnlyWhenWatchedToTheEnd) {
  menu();
  int recompensas = 0;
  recompensa().eventoRecompensar.addListener([&] { ++recompensas; });
  EXPECT_FALSE(botonInteractuable());
  ASSERT_TRUE(m->runUntil([&] { return botonInteractuable(); }, 2));
  EXPECT_EQ(m->count("Ad Loaded: Rewarded_Android"), 1);

  std::string why;
  ASSERT_TRUE(m->world.service<UiService>().click(*m->at(kBoton), why)) << why;
  EXPECT_FALSE(botonInteractuable());
  ASSERT_TRUE(esperarTarjeta());
  const int cargas = m->count("Loading Ad: Rewarded_Android");
  cerrarTarjeta("Saltar");
  EXPECT_EQ(recompensas, 0);
  EXPECT_EQ(m->count("Loading Ad: Rewarded_Android"), cargas);  // a skipped ad loads nothing
  EXPECT_FALSE(botonInteractuable());

  // The next load comes with the next show's completion; drive one by hand.
  recompensa().LoadAd();
  ASSERT_TRUE(m->runUntil([&] { return botonInteractuable(); }, 2));
  ASSERT_TRUE(m->world.service<UiService>().click(*m->at(kBoton), why)) << why;
  ASSERT_TRUE(esperarTarjeta());
  cerrarTarjeta("Cerrar");
  m->run(2);
  EXPECT_EQ(recompensas, 1);
  EXPECT_EQ(m->count("popup: recompensa"), 1);  // the scene's own listener
  EXPECT_EQ(m->count("Loading Ad: Rewarded_Android"), cargas + 2);
  // Two loads registered the click once: one click shows once.
  ASSERT_TRUE(m->runUntil([&] { return botonInteractuable(); }, 2));
  ASSERT_TRUE(m->world.service<UiService>().click(*m->at(kBoton), why)) << why;
  m->run(5);
  EXPECT_EQ(m->count("Error showing Ad Unit"), 0);
}

TEST_F(Anuncios, TheFailureCheatNeedsCheatsAndTakesEffectAtOnce) {
  menu();
  EXPECT_FALSE(m->world.service<Console>().execute("ads_fail load"));
  EXPECT_EQ(ads().failure(), Ads::Failure::None);
  menu({{"cheats", "1"}});
  EXPECT_FALSE(m->world.service<Console>().execute("ads_fail sometimes"));
  ASSERT_TRUE(m->runUntil([&] { return intersticial().adLoaded; }, 2));
  EXPECT_TRUE(m->world.service<Console>().execute("ads_fail load"));
  EXPECT_TRUE(m->world.service<Console>().execute("ad_show interstitial"));
  ASSERT_TRUE(esperarTarjeta());
  cerrarTarjeta("Cerrar");
  // The reload after the show is the first to fail.
  ASSERT_TRUE(m->runUntil([&] { return m->count("Error loading Ad Unit: Interstitial_Android") > 0; }, 2));
  EXPECT_EQ(intersticial().intentos, 1);
}

// A client that loses its host sees the interstitial, as it does on every return to the room.
TEST(AnunciosRed, ALostConnectionShowsTheInterstitial) {
  prueba::Pares pares;
  MundoMenu& host = pares.nuevo("127.0.0.151");
  MundoMenu& cliente = pares.nuevo("127.0.0.151");
  auto* anuncios = cliente.world.findObjectOfType<AdministradorAnuncios>(true);
  ASSERT_TRUE(pares.hasta([&] { return anuncios->adLoaded; }));
  host.world.findObjectOfType<AdministradorRed>(true)->StartHostGame();
  ASSERT_TRUE(pares.hasta([&] { return host.world.activeSceneName() == "salaEspera"; }));
  cliente.world.findObjectOfType<AdministradorRed>(true)->JoinGame("127.0.0.151");
  ASSERT_TRUE(pares.hasta([&] { return cliente.world.activeSceneName() == "salaEspera"; }));
  Ads& ads = cliente.world.service<Ads>();
  ASSERT_TRUE(pares.hasta([&] { return ads.house().card() != nullptr; }));
  // The player closes it; the next one loads.
  ASSERT_TRUE(pares.hasta([&] { return ads.house().card()->transform().find("Tarjeta/Cerrar")->gameObject().activeSelf(); }));
  std::string why;
  ASSERT_TRUE(cliente.world.service<UiService>().click(
      ads.house().card()->transform().find("Tarjeta/Cerrar")->gameObject(), why)) << why;
  ASSERT_TRUE(pares.hasta([&] { return anuncios->adLoaded; }));
  const int antes = cliente.count("adshowing");
  host.world.findObjectOfType<AdministradorRed>(true)->Desconectar();
  ASSERT_TRUE(pares.hasta([&] { return cliente.count("adshowing") > antes; }));
  EXPECT_GE(cliente.count("Showing Ad: Interstitial_Android"), 2);
}

}  // namespace
}  // namespace rf
