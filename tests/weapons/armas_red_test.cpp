// Weapons across peers: a host and two clients as worlds in one process over ENet on loopback.
// A shot lowers the victim's health once on every peer and names the shooter; a claim of more
// damage than the sender's weapons do is refused; two players at one weapon within the lock: one
// gets it; a pick-up, a swap and a drop are seen on every peer; nobody takes another's own copies.
#include "../match/partida_red.hpp"
#include "match/AdministradorRed.hpp"
#include "platform/console/console.hpp"
#include "platform/input/input.hpp"
#include "platform/net/network_system.hpp"
#include "platform/ui/ui_service.hpp"
#include "player/VidaJugador.hpp"
#include "weapons/Arma.hpp"
#include "weapons/ControladorArmas.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/render/camera.hpp"
#include "weapons/SonidoBalaPasoCerca.hpp"
#include "weapons/BalaNormal.hpp"
#include "weapons/Hit.hpp"
#include "weapons/ObjetoLanzado.hpp"
#include "weapons/PoolManager.hpp"

namespace rf {
namespace {

using prueba::MundoMenu;

class ArmasRed : public prueba::PartidaRed {
protected:
  // Host at `ip` with two clients in the hangar, every player holding its starting weapon.
  void partida(const std::string& ip) {
    enMapa(ip, "hangar");
    ASSERT_TRUE(hasta([&] { return todos([](MundoMenu& m) { return m.count(" equips m4") == 1; }); }, 6000));
  }
  static ControladorArmas& local(MundoMenu& m) { return *red(m).jugador->getComponent<ControladorArmas>(); }
  // Peer `m`'s copy of the player with network id `id`.
  static ControladorArmas& copia(MundoMenu& m, std::uint32_t id) {
    for (ControladorArmas* c : m.world.findObjectsOfType<ControladorArmas>(true))
      if (c->netId() == id) return *c;
    throw std::runtime_error("no player " + std::to_string(id));
  }
  // The map's weapon of that kind, wherever it is now.
  static Arma& delMapa(MundoMenu& m, const char* nombre) {
    for (Arma* a : m.world.findObjectsOfType<Arma>(true))
      if (!EsCopiaJugador(a->id) && NombreTipoArma(a->nombre) == std::string(nombre)) return *a;
    throw std::runtime_error(std::string("no ") + nombre + " on the map");
  }
  static void ejecutar(MundoMenu& m, const std::string& linea) {
    ASSERT_TRUE(m.world.service<Console>().execute(linea)) << linea;
  }
  void mantener(MundoMenu& m, const char* boton, int frames) {
    m.world.service<Input>().pressButton(boton, "prueba");
    pares.correr(frames);
    m.world.service<Input>().releaseButton(boton, "prueba");
    pares.correr(1);
  }

  // Peer 1 fires a bazuka missile; every peer's copy flies and goes back to its pool, which holds
  // as many as before. Where each peer's explosion effect stands.
  std::vector<Vec3> misilDeIdaYVuelta(const Vec3& desde, const Vec3& hacia, int frames);
  // A match at `ip` with the two clients 10 units apart on the open ground.
  void frenteAFrente(const std::string& ip) {
    partida(ip);
    ejecutar(pares[1], "teleport 0 1 -30");
    ejecutar(pares[2], "teleport 0 1 -20");
    pares.correr(30);
  }

};

TEST_F(ArmasRed, AShotLowersTheVictimsHealthOnceOnEveryPeerAndNamesTheShooter) {
  partida("127.0.0.141");
  MundoMenu& a = pares[1];
  MundoMenu& b = pares[2];
  const std::uint32_t idA = local(a).netId(), idB = local(b).netId();
  ejecutar(a, "teleport 0 1 -30");
  ejecutar(b, "teleport 0 1 -20");
  pares.correr(30);
  ejecutar(a, "aim " + std::to_string(idB));
  Arma& m4 = *local(a).armaPrincipal();
  m4.margenEntreDisparos = 0;
  m4.margenEntreDisparosActual = 0;
  mantener(a, "Disparar", 2);  // held fire starts the frame after the press
  ASSERT_EQ(m4.MunicionActual, 29);
  auto salud = [&](MundoMenu& m) { return copia(m, idB).getComponent<VidaJugador>()->SaludActual(); };
  ASSERT_TRUE(hasta([&] { return todos([&](MundoMenu& m) { return salud(m) == 100 - m4.daño; }); }));
  pares.correr(60);  // nothing more arrives
  EXPECT_TRUE(todos([&](MundoMenu& m) { return salud(m) == 100 - m4.daño; }));
  EXPECT_EQ(local(b).getComponent<VidaJugador>()->netIdEmisor, idA);
  EXPECT_EQ(copia(pares[0], idA).getComponent<VidaJugador>()->SaludActual(), 100);

  // A client claiming more than its weapons do, or naming someone else as the shooter: refused.
  VidaJugador& vidaA = *local(a).getComponent<VidaJugador>();
  vidaA.RecivirDaño(idA, idB, 500);
  vidaA.RecivirDaño(idB, idB, 10);
  ASSERT_TRUE(hasta([&] {
    return pares[0].count("refused: its weapons do at most " + std::to_string(m4.daño)) == 1 &&
           pares[0].count("refused: it names player " + std::to_string(idB) + " as the shooter") == 1;
  }));
  pares.correr(30);
  EXPECT_TRUE(todos([&](MundoMenu& m) { return salud(m) == 100 - m4.daño; }));
}

// The server answers the starting weapon's copies long after the client asked (game time can
// run far ahead of a round trip): the client still equips its rifle when they come.
TEST_F(ArmasRed, AStartingWeaponsCopiesComingLateAreStillEquipped) {
  const std::string ip = "127.0.0.134";
  MundoMenu& host = pares.nuevo(ip);
  MundoMenu& cliente = pares.nuevo(ip);
  red(host).StartHostGame();
  ASSERT_TRUE(hasta([&] { return host.world.activeSceneName() == "salaEspera" && red(host).jugador; }));
  red(cliente).JoinGame(ip);
  ASSERT_TRUE(hasta([&] { return cliente.world.findGameObjectsWithTag("jugador").size() == 2; }));
  clic(host, kSala + "lista/mapas/hangar");
  clic(host, kSala + "Button - iniciarPartida");
  ASSERT_TRUE(hasta([&] { return cliente.count("rutina transportar") == 1; }, 6000));
  // The client alone runs on past its request (due within a second) and well past its wait. The
  // host's game stands still, but its transport answers, as between frames: on a slow machine
  // the client would otherwise take the silence for a lost server.
  NetworkSystem& redHost = host.world.service<NetworkSystem>();
  for (int i = 0; i < 60 * 14; ++i) {
    cliente.world.step(1.0f / 60);
    redHost.pumpTransport();
  }
  const std::string suyas = "player " + std::to_string(local(cliente).netId()) + " has 1 own copies";
  ASSERT_EQ(cliente.count(suyas), 0);
  ASSERT_EQ(cliente.count(" equips m4"), 0);
  ASSERT_TRUE(hasta([&] { return cliente.count(" equips m4") == 1; }));
  EXPECT_EQ(NombreTipoArma(local(cliente).armaPrincipal()->nombre), std::string("m4"));
}

TEST_F(ArmasRed, TwoPlayersAtOneWeaponWithinTheLockOneGetsIt) {
  partida("127.0.0.142");
  MundoMenu& a = pares[1];
  MundoMenu& b = pares[2];
  const std::uint32_t idA = local(a).netId(), idB = local(b).netId();
  // One on each side of it, both inside its pick-up volume.
  const Transform& escopeta = delMapa(a, "escopeta").transform();
  for (MundoMenu* m : {&a, &b}) {
    const Vec3 sitio = escopeta.position() + escopeta.right() * (m == &a ? 0.45f : -0.45f) + Vec3{0, 1, 0};
    ejecutar(*m, "teleport " + std::to_string(sitio.x) + " " + std::to_string(sitio.y) + " " + std::to_string(sitio.z));
  }
  pares.correr(30);
  a.world.service<Input>().pressButton("Equipar", "prueba");
  b.world.service<Input>().pressButton("Equipar", "prueba");
  pares.correr(60);  // both keep asking, past their 0.5 s retry
  a.world.service<Input>().releaseButton("Equipar", "prueba");
  b.world.service<Input>().releaseButton("Equipar", "prueba");
  ASSERT_TRUE(hasta([&] { return delMapa(pares[0], "escopeta").EstaEquipada; }));
  pares.correr(60);
  const GameObject* portador = delMapa(pares[0], "escopeta").jugador.get();
  ASSERT_NE(portador, nullptr);
  const std::uint32_t ganador = portador->getComponent<ControladorArmas>()->netId();
  EXPECT_TRUE(ganador == idA || ganador == idB);
  // Every peer agrees, and the loser still holds its own weapon alone.
  for (auto& m : pares.mundos) {
    SCOPED_TRACE(m->world.peer());
    const GameObject* j = delMapa(*m, "escopeta").jugador.get();
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->getComponent<ControladorArmas>()->netId(), ganador);
  }
  ControladorArmas& perdedor = local(ganador == idA ? b : a);
  EXPECT_EQ(perdedor._ArmasEquipadas, 1);
  EXPECT_EQ(perdedor.armaPrincipal()->nombre, nombreArma::m4);
  EXPECT_EQ(local(ganador == idA ? a : b).armaPrincipal()->nombre, nombreArma::escopeta);
}

TEST_F(ArmasRed, APickUpASwapAndADropAreSeenOnEveryPeer) {
  partida("127.0.0.143");
  MundoMenu& a = pares[1];
  const std::uint32_t idA = local(a).netId();
  const Vec3 sitio = delMapa(a, "uzi").transform().position() + Vec3{0, 1, 0};
  ejecutar(a, "teleport " + std::to_string(sitio.x) + " " + std::to_string(sitio.y) + " " + std::to_string(sitio.z));
  pares.correr(30);
  mantener(a, "Equipar", 2);
  auto enManos = [&](MundoMenu& m, nombreArma tipo) {
    const Arma* p = copia(m, idA).armaPrincipal();
    const Transform* montura = copia(m, idA).transform().find("root/camara/HombroDerecho/PosicionArma");
    return p && p->nombre == tipo && p->transform().parent() == montura;
  };
  auto enEspalda = [&](MundoMenu& m, nombreArma tipo) {
    const Arma* s = copia(m, idA).armaSecundaria();
    return s && s->nombre == tipo && s->transform().parent() == copia(m, idA).transform().find("cuerpo");
  };
  ASSERT_TRUE(hasta([&] {
    return todos([&](MundoMenu& m) { return enManos(m, nombreArma::uzi) && enEspalda(m, nombreArma::m4); });
  }));
  // Others see the rifle on the back where its pose puts it.
  const Arma& espalda = *copia(pares[2], idA).armaSecundaria();
  EXPECT_LT(math::distance(espalda.transform().localPosition(), espalda.posicionEspalda), 1e-4f);

  pares.correr(30);
  mantener(a, "CambiarArma", 1);
  ASSERT_TRUE(hasta([&] {
    return todos([&](MundoMenu& m) { return enManos(m, nombreArma::m4) && enEspalda(m, nombreArma::uzi); });
  }));

  // A death drops both: the map's uzi goes back to its place, the rifle to its parking.
  const Vec3 inicioUzi = delMapa(pares[0], "uzi").posicionInicial;
  local(a).getComponent<VidaJugador>()->RecivirDañoLocal(kSinJugador, 200);
  ASSERT_TRUE(hasta([&] {
    return todos([&](MundoMenu& m) {
      const Arma& uzi = delMapa(m, "uzi");
      return !uzi.EstaEquipada && !copia(m, idA).armaPrincipal() && !copia(m, idA).armaSecundaria() &&
             math::distance(uzi.transform().position(), inicioUzi) < 1e-3f;
    });
  }));
  for (auto& m : pares.mundos)
    for (Arma* w : m->world.findObjectsOfType<Arma>(true))
      if (w->id == IdArmaJugador(idA)) {
        EXPECT_EQ(w->transform().position(), ControladorArmas::kPosicionAparcada);
      }

  // A player's own copies are its alone: the server refuses another who asks for them, as a
  // weapon or as ammunition.
  MundoMenu& b = pares[2];
  ControladorArmas& deB = local(b);
  Arma* copiaDeA = nullptr;
  for (Arma* w : b.world.findObjectsOfType<Arma>(true))
    if (w->id == IdArmaJugador(idA)) copiaDeA = w;
  ASSERT_NE(copiaDeA, nullptr);
  deB.armaPrincipal()->MunicionReserva = 0;
  deB.PuedeEquiparArma = true;
  deB.TiempoEsperaRecogerArma = 1;
  deB.IntentarEquiparArma(&copiaDeA->gameObject());
  ASSERT_TRUE(hasta(
      [&] { return pares[0].count("CmdDestruirArma refused: weapon " + std::to_string(IdArmaJugador(idA))) == 1; }));
  deB.SoltarArmas();
  pares.correr(150);  // past the copy's own 2-second lock, so that only the ownership refuses
  deB.PuedeEquiparArma = true;
  deB.TiempoEsperaRecogerArma = 1;
  deB.IntentarEquiparArma(&copiaDeA->gameObject());
  ASSERT_TRUE(
      hasta([&] { return pares[0].count("CmdEquipar refused: weapon " + std::to_string(IdArmaJugador(idA))) == 1; }));
  pares.correr(30);
  EXPECT_TRUE(todos([&](MundoMenu& m) {
    for (Arma* w : m.world.findObjectsOfType<Arma>(true))
      if (w->id == IdArmaJugador(idA))
        return !w->EstaEquipada && w->transform().position() == ControladorArmas::kPosicionAparcada;
    return false;
  }));
}

// --- what every peer sees of a shot ---

// Peer `m`'s active objects named `nombre` that carry a T.
template <class T>
std::vector<T*> activos(MundoMenu& m, std::string_view nombre) {
  std::vector<T*> out;
  for (T* c : m.world.findObjectsOfType<T>())
    if (c->gameObject().name() == nombre) out.push_back(c);
  return out;
}

int enCola(MundoMenu& m, std::string_view tag) {
  for (const PoolManager::Estado& e : PoolManager::De(m.world)->estado())
    if (e.tag == tag) return static_cast<int>(e.enCola);
  return -1;
}

std::vector<Vec3> ArmasRed::misilDeIdaYVuelta(const Vec3& desde, const Vec3& hacia, int frames) {
  std::vector<int> antes;
  for (auto& m : pares.mundos) antes.push_back(enCola(*m, "misilBazuka"));
  local(pares[1]).DispararBala(desde, math::lookRotation(hacia - desde), hacia, nombreArma::bazuka);
  auto enVuelo = [](std::size_t n) {
    return [n](MundoMenu& m) { return activos<ObjetoLanzado>(m, "misilBazuka").size() == n; };
  };
  EXPECT_TRUE(hasta([&] { return todos(enVuelo(1)); }));
  EXPECT_TRUE(hasta([&] { return todos(enVuelo(0)); }, frames));
  std::vector<Vec3> explosiones;
  for (std::size_t i = 0; i < pares.mundos.size(); ++i) {
    EXPECT_EQ(enCola(pares[i], "misilBazuka"), antes[i]) << "peer " << i;
    const auto e = activos<AutoDestruirPooledObject>(pares[i], "explosionMisil");
    EXPECT_EQ(e.size(), 1u) << "peer " << i;
    if (!e.empty()) explosiones.push_back(e[0]->transform().position());
  }
  return explosiones;
}

TEST_F(ArmasRed, OneShotsBulletAndImpactReachEveryPeerOnce) {
  partida("127.0.0.191");
  MundoMenu& a = pares[1];
  const std::uint32_t idA = local(a).netId();
  ejecutar(a, "teleport 0 1 -30");
  pares.correr(30);
  const Transform& vista = red(a).CamaraJugador->transform();
  const Vec3 desde = vista.position() + vista.forward();
  // Far enough that every bullet is still in the air when the relay has reached everyone.
  local(a).DispararBala(desde, vista.rotation(), desde + vista.forward() * 150.0f, nombreArma::m4);
  local(a).Hit(vista.position() + vista.forward() * 5.0f, math::identity(), "concreto");
  pares.correr(20);
  for (auto& m : pares.mundos) {
    SCOPED_TRACE(m->world.peer());
    const std::vector<BalaNormal*> balas = activos<BalaNormal>(*m, "balaNormal");
    ASSERT_EQ(balas.size(), 1u);
    // Only other peers' copies listen for players to whistle past.
    EXPECT_EQ(balas[0]->getComponent<BoxCollider>()->enabled(), m.get() != &a);
    if (m.get() != &a) {
      EXPECT_EQ(balas[0]->idEmisor, idA);
    }
    int impactos = 0;
    for (Hit* h : m->world.findObjectsOfType<Hit>()) impactos += h->gameObject().name() != "explosionMisil";
    EXPECT_LE(impactos, 1);
  }
  EXPECT_EQ(activos<Hit>(a, "concreto").size(), 1u);

  // An impact naming another pool is refused: nobody takes a missile out for it.
  local(a).Hit(desde, math::identity(), "misilBazuka");
  ASSERT_TRUE(hasta([&] { return pares[0].count("CmdHit refused: 'misilBazuka'") == 1; }));
  pares.correr(10);
  EXPECT_TRUE(todos([](MundoMenu& m) { return activos<ObjetoLanzado>(m, "misilBazuka").empty(); }));
}

TEST_F(ArmasRed, AMissileFliesEndsAtTheWallAndGoesBackToItsPoolOnce) {
  partida("127.0.0.192");
  ejecutar(pares[1], "teleport 0 1 -30");
  pares.correr(30);
  // Toward the fence behind, 15 units away: it ends there, not somewhere past it.
  for (const Vec3& e : misilDeIdaYVuelta({0, 1.5f, -31.5f}, {0, 1.5f, -45}, 600)) EXPECT_LT(e.z, -43.0f);
}

TEST_F(ArmasRed, AMissileInOpenSkyEndsWithItsLifetimeAndGoesBackOnce) {
  partida("127.0.0.196");
  // Pushed up, it ended far above where it started.
  for (const Vec3& e : misilDeIdaYVuelta({0, 40, 0}, {0, 200, 0}, 900)) EXPECT_GT(e.y, 60.0f);

  // The lifetime and a collision in one frame: it still goes back once.
  MundoMenu& host = pares[0];
  GameObject* misil = PoolManager::De(host.world)->GetPooledObject("misilBazuka");
  ASSERT_NE(misil, nullptr);
  const int fuera = enCola(host, "misilBazuka");
  misil->getComponent<ObjetoLanzado>()->Terminar();
  misil->getComponent<ObjetoLanzado>()->Terminar();
  EXPECT_EQ(enCola(host, "misilBazuka"), fuera + 1);
}

TEST_F(ArmasRed, ThePhantomCannotFireAgainUntilItsMissileIsGone) {
  partida("127.0.0.193");
  MundoMenu& a = pares[1];
  const Vec3 desde{0, 30, 0};
  local(a).DispararBala(desde, math::identity(), desde + Vec3{0, 0, 50}, nombreArma::phantom);
  ASSERT_TRUE(hasta([&] { return !local(a).puedeDispararPhantom; }));
  pares.correr(60);
  // Still flying, through whatever is there.
  EXPECT_FALSE(local(a).puedeDispararPhantom);
  EXPECT_TRUE(todos([](MundoMenu& m) { return activos<ObjetoLanzado>(m, "misilPhantom").size() == 1; }));
  ASSERT_TRUE(hasta([&] { return local(a).puedeDispararPhantom; }, 600));
  EXPECT_TRUE(todos([](MundoMenu& m) { return activos<ObjetoLanzado>(m, "misilPhantom").empty(); }));
}

TEST_F(ArmasRed, ABulletWhistlesOnlyForThePlayerItPassesEarlyInItsFlight) {
  frenteAFrente("127.0.0.194");
  MundoMenu& a = pares[1];
  MundoMenu& b = pares[2];
  const float yB = local(b).transform().position().y + 1;
  struct Caso {
    float finZ;  // the bullet flies along z past B at z -20
    bool silba;
  } casos[] = {{-10, false}, {0, true}, {30, true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.finZ);
    const Vec3 desde{0, yB, -35}, fin{0, yB, c.finZ};
    local(a).DispararBala(desde, math::lookRotation(fin - desde), fin, nombreArma::m4);
    int oidos[3] = {0, 0, 0};
    for (int f = 0; f < 60; ++f) {
      pares.correr(1);
      for (int i = 0; i < 3; ++i) oidos[i] = std::max<int>(oidos[i], activos<SonidoBalaPasoCerca>(pares[i], "SonidoBalaPasoCerca").size());
    }
    EXPECT_EQ(oidos[0], 0);
    EXPECT_EQ(oidos[1], 0);
    EXPECT_EQ(oidos[2], c.silba ? 1 : 0);
    pares.correr(70);  // the whistle goes back
  }
}

TEST_F(ArmasRed, DuringALongFirefightThePoolsStopGrowing) {
  frenteAFrente("127.0.0.195");
  MundoMenu& a = pares[1];
  MundoMenu& b = pares[2];
  auto disparar = [&](MundoMenu& m, const Vec3& hacia) {
    const Transform& vista = red(m).CamaraJugador->transform();
    const Vec3 desde = vista.position() + vista.forward();
    local(m).DispararBala(desde, vista.rotation(), hacia, nombreArma::uzi);
    local(m).Hit(hacia, math::identity(), "concreto");
  };
  auto hechos = [&] {
    std::vector<int> out;
    for (auto& m : pares.mundos)
      for (const PoolManager::Estado& e : PoolManager::De(m->world)->estado()) out.push_back(e.hechos);
    return out;
  };
  auto ronda = [&](int frames) {
    for (int f = 0; f < frames; ++f) {
      if (f % 4 == 0) {  // the uzi's rate, both ways
        disparar(a, local(b).transform().position() + Vec3{0, 1, 0});
        disparar(b, local(a).transform().position() + Vec3{0, 1, 0});
      }
      pares.correr(1);
    }
  };
  ronda(300);
  const std::vector<int> calientes = hechos();
  ronda(600);
  EXPECT_EQ(hechos(), calientes);
}

}  // namespace
}  // namespace rf
