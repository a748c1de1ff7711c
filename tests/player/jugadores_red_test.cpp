// Players across peers: a host and two clients as worlds in one process over ENet on loopback.
// A hurt sent by one client reaches the victim once on every peer; the death, the hidden walk
// back and the reappearance are seen everywhere; a fall out of the world kills once the
// invincibility ends; crouch and jetpack show on the other peers; in a battle royale the drop
// happens and a death is final.
#include "match/AdministradorRed.hpp"
#include "match/ControladorPartidaGlobal.hpp"
#include "../match/partida_red.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/console/console.hpp"
#include "platform/input/input.hpp"
#include "platform/net/network_identity.hpp"
#include "../platform/net/hostile_peer.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/ui/ui_service.hpp"
#include "player/ControladorJugador.hpp"
#include "player/SincronizarGiro.hpp"
#include "player/Vista.hpp"
#include "player/VidaJugador.hpp"

#include <limits>
#include <set>

namespace rf {
namespace {

using prueba::MundoMenu;

class JugadoresRed : public prueba::PartidaRed {
protected:
  // Host at `ip` with two clients, all in `mapa`, every player walked in.
  void partida(const std::string& ip, const std::string& mapa, std::size_t clientes = 2) {
    enMapa(ip, mapa, clientes);
  }
  static VidaJugador& local(MundoMenu& m) { return *red(m).jugador->getComponent<VidaJugador>(); }
  // Peer `m`'s copy of the player with network id `id`.
  static VidaJugador& copia(MundoMenu& m, std::uint32_t id) {
    for (VidaJugador* v : m.world.findObjectsOfType<VidaJugador>(true))
      if (v->netId() == id) return *v;
    throw std::runtime_error("no player " + std::to_string(id));
  }
  bool enTodos(std::uint32_t id, const std::function<bool(VidaJugador&)>& cond) {
    return todos([&](MundoMenu& m) { return cond(copia(m, id)); });
  }
  static float distanciaAPunto(MundoMenu& m, const Vec3& p) {
    float d = std::numeric_limits<float>::max();
    for (GameObject* go : m.world.findGameObjectsWithTag("Respawn"))
      d = std::min(d, math::distance(go->transform().position(), p));
    return d;
  }

};

TEST_F(JugadoresRed, AHurtReachesTheVictimOnceEverywhereAndADeathWalksItBackHidden) {
  partida("127.0.0.81", "hangar");
  MundoMenu& a = pares[1];
  MundoMenu& b = pares[2];
  const std::uint32_t idA = local(a).netId(), idB = local(b).netId();

  ASSERT_TRUE(a.world.service<Console>().execute("hurt " + std::to_string(idB) + " 30"));
  ASSERT_TRUE(hasta([&] { return enTodos(idB, [](VidaJugador& v) { return v.SaludActual() == 70; }); }));
  pares.hasta([] { return false; }, 30);  // nothing more arrives
  EXPECT_TRUE(enTodos(idB, [](VidaJugador& v) { return v.SaludActual() == 70; }));

  EXPECT_TRUE(enTodos(idA, [](VidaJugador& v) { return v.SaludActual() == 100; }));
  EXPECT_EQ(local(b).netIdEmisor, idA);
  // The others colour its body by its band (70 is still good).
  EXPECT_EQ(copia(a, idB).cuerpo->sharedMaterial()->name(), "jugadorSaludBuena");

  // Two hits on the owner a frame apart: the echo of 60 comes back when it is at 50 already,
  // and must not lift it, even for a frame.
  local(b).RecivirDañoLocal(kSinJugador, 10);
  pares.correr(1);
  local(b).RecivirDañoLocal(kSinJugador, 10);
  ASSERT_EQ(local(b).SaludActual(), 50);
  bool subio = false;
  pares.hasta([&] {  // a second of frames: both echoes are back well within it
    subio = subio || local(b).SaludActual() != 50;
    return false;
  }, 60);
  EXPECT_FALSE(subio);
  EXPECT_TRUE(enTodos(idB, [](VidaJugador& v) { return v.SaludActual() == 50; }));
  local(b).SaludActual(70);
  ASSERT_TRUE(hasta([&] { return enTodos(idB, [](VidaJugador& v) { return v.SaludActual() == 70; }); }));

  const int llegadasB = b.count("rutina transportar");
  ASSERT_TRUE(a.world.service<Console>().execute("hurt " + std::to_string(idB) + " 80"));
  ASSERT_TRUE(hasta([&] { return enTodos(idB, [](VidaJugador& v) { return v.SaludActual() == -10; }); }));
  EXPECT_EQ(copia(pares[0], idB).estado(), "dead");
  ASSERT_TRUE(hasta([&] { return enTodos(idB, [](VidaJugador& v) { return v.estado() == "walking back"; }); }));
  EXPECT_TRUE(enTodos(idB, [](VidaJugador& v) { return !v.cuerpo->enabled() && v.SaludActual() == 100; }));
  ASSERT_TRUE(hasta([&] { return b.count("rutina transportar") > llegadasB; }));
  ASSERT_TRUE(hasta([&] { return enTodos(idB, [](VidaJugador& v) { return v.estado() == "alive"; }); }));
  // It reappears at a spawn point on every peer (the others follow its replicated position).
  ASSERT_TRUE(hasta([&] {
    return todos([&](MundoMenu& m) { return distanciaAPunto(m, copia(m, idB).transform().position()) < 3.5f; });
  }));
}

TEST_F(JugadoresRed, PlayersEnteringAMapTogetherEachWalkToASpawnPointOfTheirOwn) {
  partida("127.0.0.186", "hangar", 4);
  std::set<std::string> puntos;
  std::vector<Vec3> donde;
  for (auto& m : pares.mundos) {
    // Where each owner walked its player: the spawn point it stopped by.
    const Vec3 p = local(*m).transform().position();
    const GameObject* cerca = nullptr;
    for (GameObject* r : m->world.findGameObjectsWithTag("Respawn"))
      if (!cerca || math::distance(r->transform().position(), p) < math::distance(cerca->transform().position(), p))
        cerca = r;
    ASSERT_NE(cerca, nullptr);
    puntos.insert(cerca->name());
    donde.push_back(p);
  }
  EXPECT_EQ(puntos.size(), pares.mundos.size()) << "two players share a spawn point";
  for (std::size_t a = 0; a < donde.size(); ++a)
    for (std::size_t b = a + 1; b < donde.size(); ++b)
      EXPECT_GT(math::distance(donde[a], donde[b]), 1.0f) << "players " << a + 1 << " and " << b + 1 << " overlap";
}

TEST_F(JugadoresRed, AFallOutOfTheWorldKillsOnceTheInvincibilityEnds) {
  partida("127.0.0.82", "hangar");
  MundoMenu& b = pares[2];
  VidaJugador& propia = local(b);
  const std::uint32_t id = propia.netId();
  propia.tiempoInvencible = 1;
  red(b).jugador->transform().setPosition({-35, -150, -35});
  pares.hasta([] { return false; }, 30);
  EXPECT_EQ(propia.SaludActual(), 100);
  ASSERT_TRUE(hasta([&] { return enTodos(id, [](VidaJugador& v) { return v.SaludActual() == 100 - 9999; }); }));
  ASSERT_TRUE(hasta([&] { return enTodos(id, [](VidaJugador& v) { return v.estado() == "alive"; }); }));
  EXPECT_GT(red(b).jugador->transform().position().y, 0);
}

TEST_F(JugadoresRed, CrouchAndJetpackShowOnTheOtherPeers) {
  partida("127.0.0.83", "hangar");
  MundoMenu& a = pares[1];
  GameObject& jugadorA = *red(a).jugador;
  const std::uint32_t idA = local(a).netId();
  auto altura = [&](MundoMenu& m) { return copia(m, idA).gameObject().getComponent<CharacterController>()->height; };

  a.world.service<Input>().pressButton("Agacharse", "prueba");
  pares.hasta([] { return false; }, 2);
  a.world.service<Input>().releaseButton("Agacharse", "prueba");
  ASSERT_TRUE(hasta([&] { return todos([&](MundoMenu& m) { return altura(m) == 1.0f; }); }));
  a.world.service<Input>().pressButton("Agacharse", "prueba");
  pares.hasta([] { return false; }, 2);
  a.world.service<Input>().releaseButton("Agacharse", "prueba");
  ASSERT_TRUE(hasta([&] { return todos([&](MundoMenu& m) { return altura(m) == 2.0f; }); }));

  auto humo = [&](MundoMenu& m) { return copia(m, idA).transform().find("efectoPropulsorHumo")->gameObject().activeSelf(); };
  auto sonando = [&](MundoMenu& m) {
    return !copia(m, idA).transform().find("volar")->gameObject().getComponent<AudioSource>()->mute;
  };
  jugadorA.getComponent<ControladorJugador>()->puedeVolar = true;
  a.world.service<Input>().pressButton("Volar", "prueba");
  ASSERT_TRUE(hasta([&] { return humo(pares[0]) && humo(pares[2]) && sonando(pares[0]) && sonando(pares[2]); }));
  EXPECT_FALSE(humo(a));  // the owner sees no smoke of its own
  a.world.service<Input>().releaseButton("Volar", "prueba");
  ASSERT_TRUE(hasta([&] { return !humo(pares[0]) && !humo(pares[2]) && !sonando(pares[0]) && !sonando(pares[2]); }));
}

TEST_F(JugadoresRed, InABattleRoyaleEveryoneDropsAndADeathIsFinal) {
  partida("127.0.0.84", "BattleRoyale");
  for (auto& m : pares.mundos) {
    SCOPED_TRACE(m->world.peer());
    EXPECT_EQ(m->world.findObjectOfType<ControladorPartidaGlobal>(true)->modoJuego, modosJuego::BattleRoyale);
    const Vec3 p = red(*m).jugador->transform().position();
    EXPECT_TRUE(p.x >= 200 && p.x <= 800 && p.z >= 200 && p.z <= 800) << p.x << "," << p.z;
    EXPECT_GT(p.y, 350);
    local(*m).tiempoInvencible = 0;
  }
  MundoMenu& a = pares[1];
  MundoMenu& b = pares[2];
  const std::uint32_t idB = local(b).netId();
  ASSERT_TRUE(a.world.service<Console>().execute("hurt " + std::to_string(idB) + " 100"));
  ASSERT_TRUE(hasta([&] { return enTodos(idB, [](VidaJugador& v) { return v.estado() == "out"; }); }));
  EXPECT_TRUE(red(b).finJuego);
  EXPECT_FALSE(red(a).finJuego);
  EXPECT_EQ(b.count("popup: perdiste"), 1);
  pares.hasta([] { return false; }, 180);
  EXPECT_TRUE(enTodos(idB, [](VidaJugador& v) { return v.estado() == "out" && v.SaludActual() == 0; }));
  ASSERT_TRUE(a.world.service<Console>().execute("hurt " + std::to_string(idB) + " 10"));
  pares.hasta([] { return false; }, 30);
  EXPECT_EQ(local(b).SaludActual(), 0);
}

// Where a client looks reaches the host and the other client within a fraction of a second,
// camera and body alike; the aim cheat turns a view the same way.
TEST_F(JugadoresRed, AClientsTurnIsSeenEverywhereAndTheAimCheatFacesABody) {
  partida("127.0.0.131", "hangar");
  MundoMenu& a = pares[1];
  const std::uint32_t idA = local(a).netId();
  auto giro = [&](MundoMenu& m) { return copia(m, idA).gameObject().getComponent<SincronizarGiro>(); };
  Vista& vista = *red(a).jugador->transform().find("root")->gameObject().getComponent<Vista>();
  // Seen as the owner shows it: pitch and yaw within a degree.
  auto igual = [&](MundoMenu& m) {
    const Vec2 propia = giro(a)->vista(), vista = giro(m)->vista();
    return std::abs(math::deltaAngle(propia.x, vista.x)) < 1 && std::abs(math::deltaAngle(propia.y, vista.y)) < 1;
  };

  ASSERT_TRUE(a.world.service<Console>().execute("look 300 120"));
  pares.correr(3);
  const Vec2 objetivo = giro(a)->vista();
  EXPECT_GT(std::abs(math::deltaAngle(0, objetivo.y)), 20) << "the client did not turn";
  EXPECT_LT(objetivo.x, -10) << "dragged up: looks up";
  const int cuadros = [&] {
    for (int i = 0; i < 60; ++i) {
      if (igual(pares[0]) && igual(pares[2])) return i;
      pares.correr(1);
    }
    return 60;
  }();
  EXPECT_LT(cuadros, 30) << "not within half a second";
  // The body turns with the camera's heading only.
  Transform& cuerpo = *copia(pares[2], idA).transform().find("cuerpo");
  EXPECT_NEAR(math::deltaAngle(cuerpo.eulerAngles().y, giro(a)->vista().y), 0, 1);
  EXPECT_NEAR(math::deltaAngle(cuerpo.eulerAngles().x, 0), 0, 0.01f);

  // The aim cheat turns the client's view (relayed as a drag) to face another player's body.
  const std::uint32_t idB = local(pares[2]).netId();
  ASSERT_TRUE(a.world.service<Console>().execute("aim " + std::to_string(idB)));
  pares.correr(20);
  const Transform& camaraA = *red(a).jugador->transform().find("root/camara");
  const Vec3 haciaB = red(pares[2]).jugador->transform().find("cuerpo")->position() - camaraA.position();
  EXPECT_LT(math::angle(camaraA.forward(), haciaB), 1.0f);
  EXPECT_NEAR(vista.rotacionActualY, vista.yRot, 0.5f);
  ASSERT_TRUE(hasta([&] { return igual(pares[0]) && igual(pares[2]); }));

}

// A device joins the waiting room after a player has turned: it sees that player's view at once.
TEST_F(JugadoresRed, ALateJoinerSeesTheCurrentView) {
  const std::string ip = "127.0.0.132";
  MundoMenu& host = pares.nuevo(ip, {{"cheats", "1"}});
  MundoMenu& a = pares.nuevo(ip, {{"cheats", "1"}});
  red(host).StartHostGame();
  ASSERT_TRUE(hasta([&] { return host.world.activeSceneName() == "salaEspera" && red(host).jugador; }));
  red(a).JoinGame(ip);
  ASSERT_TRUE(hasta([&] { return red(a).jugador && host.world.findGameObjectsWithTag("jugador").size() == 2; }));
  Vista& vista = *red(a).jugador->transform().find("root")->gameObject().getComponent<Vista>();
  vista.yRot = 200;
  vista.xRot = 30;
  pares.correr(30);
  const std::uint32_t idA = local(a).netId();

  MundoMenu& tarde = pares.nuevo(ip);
  red(tarde).JoinGame(ip);
  ASSERT_TRUE(hasta([&] { return tarde.world.findGameObjectsWithTag("jugador").size() == 3 && red(tarde).jugador; }));
  const auto ve = [&] {
    const Vec2 v = copia(tarde, idA).gameObject().getComponent<SincronizarGiro>()->vista();
    return std::abs(math::deltaAngle(v.x, 30)) < 1 && std::abs(math::deltaAngle(v.y, 200)) < 1;
  };
  int cuadros = 0;
  while (!ve() && cuadros < 120) {
    pares.correr(1);
    ++cuadros;
  }
  EXPECT_LT(cuadros, 30) << "the late joiner did not see the current view within half a second";
}

// A modified client on our own net library: its own player object, forged values.
TEST_F(JugadoresRed, TheHostHoldsAModifiedClientToWhatTheGameAllows) {
  const std::string ip = "127.0.0.86";
  const net::Endpoint host{ip, static_cast<std::uint16_t>(7777 + 86)};
  MundoMenu& anfitrion = pares.nuevo(ip, {{"cheats", "1"}});
  MundoMenu& b = pares.nuevo(ip, {{"cheats", "1"}});
  red(anfitrion).StartHostGame();
  ASSERT_TRUE(hasta([&] { return anfitrion.world.activeSceneName() == "salaEspera" && red(anfitrion).jugador; }));
  red(b).JoinGame(ip);
  test::HostilePeer falso;
  ASSERT_TRUE(falso.connect(host, "127.0.0.87"));
  ASSERT_TRUE(hasta([&] {
    falso.poll();
    return falso.scene() == "salaEspera";
  }));
  falso.sendReady("salaEspera");
  ASSERT_TRUE(hasta([&] {
    falso.poll();
    return anfitrion.world.findGameObjectsWithTag("jugador").size() == 3 && b.world.activeSceneName() == "salaEspera";
  }));
  clic(anfitrion, kSala + "lista/mapas/hangar");
  clic(anfitrion, kSala + "Button - iniciarPartida");
  bool listo = false;  // Ready once: a Ready every frame is a flood the host closes
  ASSERT_TRUE(hasta([&] {
    falso.poll();
    if (falso.scene() == "hangar" && !listo)
      falso.sendReady("hangar"), falso.sendReady(""), listo = true;  // the second: stale, ignored
    return b.count("rutina transportar") == 1 && anfitrion.count("rutina transportar") == 1;
  }));
  local(b).tiempoInvencible = 0;
  const std::uint32_t idB = local(b).netId();
  VidaJugador* suyo = nullptr;  // the host's copy of the modified client's player
  for (VidaJugador* v : anfitrion.world.findObjectsOfType<VidaJugador>(true))
    if (v->netId() != idB && v->identity()->ownerConnection() != NetworkSystem::kHostConnection) suyo = v;
  ASSERT_TRUE(suyo && suyo->netId() != idB && suyo->netId() != local(anfitrion).netId());
  const auto& tabla = *ComponentType::of<VidaJugador>().extension<net::NetClassTable>();
  auto orden = [&](const char* nombre) {
    for (std::size_t i = 0; i < tabla.commands.size(); ++i)
      if (tabla.commands[i].name == nombre) return static_cast<std::uint32_t>(i);
    throw std::runtime_error(nombre);
  };
  auto& ids = anfitrion.world.service<NetworkSystem>();
  auto enviar = [&](const char* comando, auto... args) {
    falso.sendCommand(suyo->netId(), static_cast<std::uint32_t>(suyo->netIndex()), orden(comando),
                      [&](net::ByteWriter& w) { net::encodeArgs(w, ids, args...); });
  };
  const std::uint32_t yo = suyo->netId();
  auto correr = [&](int cuadros) {
    pares.hasta([&] {
      falso.poll();
      return false;
    }, cuadros);
  };

  // A negative hit would heal for ever.
  enviar("CmdRecivirDaño", yo, idB, std::int32_t{-2'000'000'000});
  enviar("CmdRecivirDaño", yo, idB, std::int32_t{-5});
  correr(30);
  EXPECT_TRUE(enTodos(idB, [](VidaJugador& v) { return v.SaludActual() == 100; }));
  EXPECT_EQ(anfitrion.count("refused: negative"), 1);  // once per connection
  // A claimed health is held at the shield's.
  enviar("CmdSaludActual", std::int32_t{2'000'000'100});
  ASSERT_TRUE(hasta([&] {
    falso.poll();
    return copia(anfitrion, yo).SaludActual() == 200 && copia(b, yo).SaludActual() == 200;
  }));
  // No hit takes more than all of it, and another player takes none beyond what the sender's
  // weapons do: this one carries none.
  enviar("CmdRecivirDaño", yo, idB, std::int32_t{1'000'000});
  ASSERT_TRUE(hasta([&] {
    falso.poll();
    return anfitrion.count("refused: its weapons do at most 0") == 1;
  }));
  EXPECT_EQ(anfitrion.count("damage of 1000000 from player " + std::to_string(yo) + " to player " + std::to_string(idB) + " held at 200"), 1);
  EXPECT_TRUE(enTodos(idB, [](VidaJugador& v) { return v.SaludActual() == 100; }));
  EXPECT_FALSE(falso.closed());

  // Joining during the match is refused by the host itself, whatever the joiner's own code does.
  test::HostilePeer tarde;
  ASSERT_TRUE(tarde.connect(host, "127.0.0.88"));
  ASSERT_TRUE(hasta([&] {
    tarde.poll();
    falso.poll();
    return tarde.closed();
  }));
  EXPECT_EQ(tarde.error(), net::NetError::Refused);
  EXPECT_EQ(anfitrion.world.findGameObjectsWithTag("jugador").size(), 3u);
}

}  // namespace
}  // namespace rf
