// The per-peer split of a player object: the owner's copy keeps its view and hides its body;
// other copies show the body and lose what only the owner uses; costly parts go on every
// copy but the owner's, and on the owner's too at the lowest quality level.
#include "../match/mundo_juego.hpp"
#include "match/AdministradorRed.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/net/network_identity.hpp"
#include "platform/render/camera.hpp"

namespace rf {
namespace {

using prueba::MundoMenu;
using prueba::Pares;

namespace fs = std::filesystem;

// The game's assets with a player that has a costly part ("humo") and an owner-only object
// ("manos").
class ConPartesCostosas : public testing::Test {
protected:
  ConPartesCostosas() {
    fs::copy(REFRIEGA_ASSETS, dir_, fs::copy_options::recursive);
    const fs::path plantilla = dir_ / "templates" / "player.json";
    Json j = Json::parse(std::ifstream(plantilla));
    for (Json& c : j["components"])
      if (c["type"] == "DeshabilitarComponentes") {
        c["componentesGamaAltaDeshabilitar"] = Json::array({{{"object", "./humo"}, {"component", "AudioSource"}}});
        c["objetosDeshabilitar"] = Json::array({"./manos"});
      }
    j["children"].push_back({{"name", "humo"}, {"components", Json::array({{{"type", "AudioSource"}}})}});
    j["children"].push_back({{"name", "manos"}});
    std::ofstream(plantilla) << j.dump(1);
  }
  ~ConPartesCostosas() override { fs::remove_all(dir_); }

  static bool humo(GameObject* go) { return go->transform().find("humo")->gameObject().getComponent<AudioSource>()->enabled(); }
  static bool manos(GameObject* go) { return go->transform().find("manos")->gameObject().activeSelf(); }

  fs::path dir_ = fs::temp_directory_path() / ("rf_player_" + std::to_string(::getpid()) + "_" +
                                               testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(ConPartesCostosas, TheOwnersCopyKeepsWhatOnlyItUsesUnlessAtTheLowestQuality) {
  Pares pares(dir_.string());
  const std::string ip = "127.0.0.210";
  MundoMenu& host = pares.nuevo(ip, {{"quality", "0"}});
  MundoMenu& cliente = pares.nuevo(ip, {{"quality", "3"}});
  auto red = [](MundoMenu& m) -> AdministradorRed& { return *m.world.findObjectOfType<AdministradorRed>(true); };
  red(host).StartHostGame();
  ASSERT_TRUE(pares.hasta([&] { return static_cast<bool>(red(host).jugador); }));
  red(cliente).JoinGame(ip);
  ASSERT_TRUE(pares.hasta([&] {
    return red(cliente).jugador && host.world.findGameObjectsWithTag("jugador").size() == 2 &&
           cliente.world.findGameObjectsWithTag("jugador").size() == 2;
  }));
  struct Caso {
    MundoMenu* m;
    bool costosoPropio;
  };
  for (const Caso& c : {Caso{&host, false}, Caso{&cliente, true}}) {
    SCOPED_TRACE(c.m->world.peer());
    for (GameObject* go : c.m->world.findGameObjectsWithTag("jugador")) {
      const bool propio = go->getComponent<NetworkIdentity>()->isLocalPlayer();
      EXPECT_EQ(humo(go), propio && c.costosoPropio);
      EXPECT_EQ(manos(go), propio);
      EXPECT_EQ(go->transform().find("root/camara")->gameObject().getComponent<Camera>()->enabled(), propio);
    }
  }
}

}  // namespace
}  // namespace rf
