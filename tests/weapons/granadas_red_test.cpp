// Grenades across peers: a host and two clients as worlds in one process over ENet on loopback.
// A throw is seen on every peer and explodes once on each, and the victim, hurt only by its own
// peer's explosion, loses health once; a dead player's grenade is picked up by another, the
// counts change on both and the grenade leaves every peer's ground.
#include "../match/partida_red.hpp"
#include "match/AdministradorRed.hpp"
#include "platform/console/console.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_service.hpp"
#include "player/VidaJugador.hpp"
#include "player/Vista.hpp"
#include "weapons/ControladorGranadas.hpp"
#include "weapons/EquiparGranada.hpp"

namespace rf {
namespace {

using prueba::MundoMenu;

class GranadasRed : public prueba::PartidaRed {
protected:
  void partida(const std::string& ip) {
    enMapa(ip, "hangar");
    for (auto& m : pares.mundos) local(*m)._granadasEquipadasPrimaria(1);
  }
  static ControladorGranadas& local(MundoMenu& m) { return *red(m).jugador->getComponent<ControladorGranadas>(); }
  static GameObject& copia(MundoMenu& m, std::uint32_t id) {
    for (ControladorGranadas* c : m.world.findObjectsOfType<ControladorGranadas>(true))
      if (c->netId() == id) return c->gameObject();
    throw std::runtime_error("no player " + std::to_string(id));
  }
  static void ir(MundoMenu& m, const Vec3& p) {
    ASSERT_TRUE(m.world.service<Console>().execute("teleport " + std::to_string(p.x) + " " + std::to_string(p.y) + " " +
                                                   std::to_string(p.z)));
  }
  static int enSuelo(MundoMenu& m, std::int32_t id) {
    int n = 0;
    for (GameObject* g : m.world.findGameObjectsWithTag("granada"))
      if (auto* e = g->getComponent<EquiparGranada>(); e && e->id == id && g->activeInHierarchy()) ++n;
    return n;
  }

};

TEST_F(GranadasRed, AThrowExplodesOnceOnEveryPeerAndTheVictimLosesHealthOnce) {
  partida("127.0.0.171");
  MundoMenu& a = pares[1];
  MundoMenu& b = pares[2];
  const std::uint32_t idA = local(a).netId(), idB = local(b).netId();
  ir(a, {20, 1, -20});
  ir(b, {0, 1, -20});
  pares.correr(40);
  // A launcher grenade straight down, 4 m beside the victim: it bursts on the floor there.
  local(a).vista->xRot = 89;
  pares.correr(2);
  const Vec3 victima = local(b).transform().position();
  local(a).ArmaLanzaGranada(victima + Vec3{4.2f, 0, 0});
  const std::string explota = "explosion: by " + std::to_string(idA);
  ASSERT_TRUE(hasta([&] { return todos([&](MundoMenu& m) { return m.count(explota) == 1; }); }));
  auto salud = [&](MundoMenu& m) { return copia(m, idB).getComponent<VidaJugador>()->SaludActual(); };
  ASSERT_TRUE(hasta([&] { return todos([&](MundoMenu& m) { return salud(m) == 50; }); }));
  pares.correr(90);
  EXPECT_TRUE(todos([&](MundoMenu& m) {
    return m.count(explota) == 1 && m.count("throws granadaLanzar from a launcher") == 1 && salud(m) == 50;
  }));
  EXPECT_EQ(local(b).getComponent<VidaJugador>()->netIdEmisor, idA);
  EXPECT_TRUE(todos([&](MundoMenu& m) { return copia(m, idA).getComponent<VidaJugador>()->SaludActual() == 100; }));
}

// The dead player's weapon lies where its grenade does: stepping on both picks the grenade up.
TEST_F(GranadasRed, ADeadPlayersGrenadeIsPickedUpByAnotherOnEveryPeer) {
  partida("127.0.0.172");
  MundoMenu& a = pares[1];
  MundoMenu& b = pares[2];
  const std::uint32_t idB = local(b).netId();
  ir(a, {20, 1, -20});
  ir(b, {0, 1, -20});
  pares.correr(40);
  local(b)._granadasEquipadasPrimaria(2);
  const std::int32_t suya = local(b).idGranada;
  local(a).getComponent<VidaJugador>()->DañoTrampa(idB, 100);
  ASSERT_TRUE(hasta([&] { return todos([&](MundoMenu& m) { return enSuelo(m, suya) == 1; }); }));
  EXPECT_EQ(local(b).granadasEquipadasPrincipal, 1);  // back to one for the next life

  pares.correr(30);  // its pick-up volume wakes a moment after the drop
  Vec3 donde{};
  for (GameObject* g : a.world.findGameObjectsWithTag("granada"))
    if (auto* e = g->getComponent<EquiparGranada>(); e && e->id == suya) donde = g->transform().position();
  ir(a, donde + Vec3{0, 0.9f, 0});
  ASSERT_TRUE(hasta([&] { return todos([&](MundoMenu& m) { return enSuelo(m, suya) == 0; }); }));
  EXPECT_EQ(local(a).granadasEquipadasPrincipal, 2);
  EXPECT_EQ(local(a).cantidadGranadasPrimariaUI->text, "2");
  EXPECT_EQ(local(b).granadasEquipadasPrincipal, 1);
}

}  // namespace
}  // namespace rf
