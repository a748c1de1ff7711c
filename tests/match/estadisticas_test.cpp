// The scoreboard: its rules as tables (streaks, popups, sorting, sender addresses), then a host
// and a client as worlds over loopback: who a kill is credited to, the rows and HUD on both
// peers, the server's clock on every peer, and the end on time and at the top of the GunGame
// ladder with the right popup on each peer.
#include "match/AdministradorRed.hpp"
#include "match/ControladorPartidaGlobal.hpp"
#include "match/Estadisticas.hpp"
#include "match/comandosMarcador.hpp"
#include "match/reglasEstadisticas.hpp"
#include "mundo_juego.hpp"
#include "platform/console/console.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_service.hpp"
#include "player/VidaJugador.hpp"
#include "weapons/ControladorArmas.hpp"

#include <thread>

namespace rf {
namespace {

using prueba::MundoMenu;
using prueba::Pares;

// Each result is fed into the next call with the time of the previous kill, so the table is one
// continuous history. The window excludes its end: 32.9 follows 27 by 5.9 s and continues the
// streak, while 42 follows 36 by exactly 6 s and starts again at 1.
TEST(ReglasEstadisticas, AStreakGrowsWithinSixSecondsAndItsPopupFollowsIt) {
  struct Abatido {
    double hora;
    int racha;
    const char* popup;
  };
  // Three kills 5 s apart, a fourth 7 s later, then a run of quick ones.
  const std::vector<Abatido> abatidos = {{10, 1, "kill1"},  {15, 2, "kill2"},  {20, 3, "kill3"},
                                         {27, 1, "kill1"},  {32.9, 2, "kill2"}, {33, 3, "kill3"},
                                         {34, 4, "kill4"},  {35, 5, "superKill"}, {36, 6, "superKill"},
                                         {42, 1, "kill1"}};
  int racha = 0;
  double ultima = 0;
  for (const Abatido& a : abatidos) {
    racha = RachaTrasAbatir(racha, ultima, a.hora);
    ultima = a.hora;
    EXPECT_EQ(racha, a.racha) << "kill at " << a.hora;
    // The popup stops changing at five: streaks of 5 and 6 both give superKill, so no streak runs
    // past the last name.
    EXPECT_STREQ(PopupRacha(racha), a.popup) << "kill at " << a.hora;
  }
  // The very first kill of a player counts 1 even within 6 s of start-up.
  EXPECT_EQ(RachaTrasAbatir(0, 0, 1), 1);
}

// The result holds positions in the input, not the sorted keys. For {0, 5, 0, 5} the fives at 1
// and 3 come first, then the zeros at 0 and 2, each pair in its original order.
TEST(ReglasEstadisticas, SortingIsDescendingAndKeepsTheOrderOfEqualKeys) {
  struct Caso {
    std::vector<int> claves;
    std::vector<std::size_t> orden;
  };
  const std::vector<Caso> casos = {
      {{}, {}},
      {{0}, {0}},
      {{1, 3, 2}, {1, 2, 0}},
      {{2, 2, 2}, {0, 1, 2}},
      {{0, 5, 0, 5}, {1, 3, 0, 2}},
      {{-1, 0}, {1, 0}},
  };
  for (const Caso& c : casos) EXPECT_EQ(OrdenDescendente(c.claves), c.orden);
  // The whole cell must be a number: "3a" reads 0, not 3.
  EXPECT_EQ(ValorCelda("12"), 12);
  EXPECT_EQ(ValorCelda("x"), 0);
  EXPECT_EQ(ValorCelda("3a"), 0);
}

// What remains of the sender must be a four-part address. An IPv6 address with no IPv4 inside and
// a run of five numbers both give no value, which callers must tell apart from an address.
TEST(ReglasEstadisticas, TheHostAddressIsTheSendersDigitsAndDots) {
  const std::vector<std::pair<const char*, std::optional<std::string>>> casos = {
      {"::ffff:10.0.0.7", "10.0.0.7"},
      {"::ffff:192.168.1.20", "192.168.1.20"},
      {"10.77.0.1", "10.77.0.1"},
      {"fe80::1", std::nullopt},
      {"", std::nullopt},
      {"1.2.3.4.5", std::nullopt},
  };
  for (const auto& [remitente, ip] : casos) EXPECT_EQ(IpDesdeRemitente(remitente), ip) << remitente;
}

TEST(ReglasEstadisticas, BroadcastTextIsShownWithoutControlsAndCutOnACharacter) {
  // Each control character becomes a space instead of vanishing, so the words stay separated.
  EXPECT_EQ(TextoMostrable("sala\nde\tAna"), "sala de Ana");
  EXPECT_EQ(TextoMostrable("ñandú", 3), "ña");  // "ñ" is two bytes, "a" one: the cut keeps both
  EXPECT_EQ(TextoMostrable("añb", 2), "a");     // half of "ñ" is dropped
  // With no limit passed, the cut falls at 64 bytes.
  EXPECT_EQ(TextoMostrable(std::string(100, 'x')).size(), 64u);
}

// A host and one client in a map, both with cheats (the host honours `hurt`).
class Marcador : public testing::Test {
protected:
  static AdministradorRed& red(MundoMenu& m) { return *m.world.findObjectOfType<AdministradorRed>(true); }
  static ControladorPartidaGlobal& ajustes(MundoMenu& m) { return *m.world.findObjectOfType<ControladorPartidaGlobal>(true); }
  static Estadisticas& propias(MundoMenu& m) { return *Estadisticas::Local(m.world); }
  // Dereferences the world's own player, so it may be called only once that player exists; partida
  // waits for this on both peers.
  static VidaJugador& vida(MundoMenu& m) { return *red(m).jugador->getComponent<VidaJugador>(); }
  // A missing object yields a text naming its path, so the failed comparison says which path was
  // wrong.
  static std::string texto(MundoMenu& m, const std::string& ruta) {
    GameObject* go = m.at(ruta);
    return go ? go->getComponent<Text>()->text : "<missing " + ruta + ">";
  }
  // Lines come in the order of the scoreboard, so front() is the leader and back() the last
  // player.
  static std::vector<std::string> tabla(MundoMenu& m) { return lineasMarcador(m.world); }
  // A fatal assertion in a void helper returns from that helper only. This is why the tests wrap
  // partida, which calls this one, in ASSERT_NO_FATAL_FAILURE.
  static void clic(MundoMenu& m, const std::string& ruta) {
    GameObject* go = m.at(ruta);
    ASSERT_NE(go, nullptr) << ruta;
    std::string why;
    ASSERT_TRUE(m.world.service<UiService>().click(*go, why)) << ruta << ": " << why;
  }
  // The limit is a number of frames, not seconds; false means it ran out before the condition
  // held.
  template <class F>
  bool hasta(F&& cond, int frames = 3000) {
    return pares.hasta(std::forward<F>(cond), frames);
  }
  // The same number picks the victim for `hurt` and ends the player's name in the score lines, as
  // in jugador1.
  std::uint32_t id(MundoMenu& m) { return propias(m).netId(); }

  // `preparar` runs on the host once the map is chosen, before the countdown.
  void partida(const std::string& ip, const std::function<void()>& preparar = {}) {
    // Both worlds share one address. The host must have its own player before the client joins,
    // and both peers must see two players before the map is chosen, or the match could start
    // without the client.
    host = &pares.nuevo(ip, {{"cheats", "1"}});
    cliente = &pares.nuevo(ip, {{"cheats", "1"}});
    red(*host).StartHostGame();
    ASSERT_TRUE(hasta([&] { return red(*host).jugador.get() != nullptr; }));
    red(*cliente).JoinGame(ip);
    ASSERT_TRUE(hasta([&] {
      return pares.todos([](MundoMenu& m) { return m.world.findGameObjectsWithTag("jugador").size() == 2 && red(m).jugador.get() != nullptr; });
    }));
    const std::string sala = "Canvas - MasterCanvas/View - salaEspera/";
    clic(*host, sala + "lista/mapas/hangar");
    // Runs while both peers are still in the waiting room, so the mode and length it sets are in
    // place before the start button is clicked.
    if (preparar) preparar();
    clic(*host, sala + "Button - iniciarPartida");
    ASSERT_TRUE(hasta([&] {
      // The scene name alone is not enough: the log line shows that the transport routine has also
      // run once on each peer.
      return pares.todos([](MundoMenu& m) { return m.world.activeSceneName() == "hangar" && m.count("rutina transportar") == 1; });
    }));
    // Cleared in every world, so that the first hurt of a test is not held off by the invincible
    // time of a fresh player.
    for (auto& m : pares.mundos) vida(*m).tiempoInvencible = 0;
  }
  // A hurt from `desde`'s own player (the attacker the damage path records).
  void herir(MundoMenu& desde, std::uint32_t victima, int daño) {
    ASSERT_TRUE(desde.world.service<Console>().execute("hurt " + std::to_string(victima) + " " + std::to_string(daño)));
  }
  // True only when every peer shows exactly this number of deaths for the victim. A peer that has
  // no component with that id counts as not there yet, and a total that has already gone past the
  // number never matches, so tests wait for each death in turn.
  bool muerto(std::uint32_t victima, int muertes) {
    return pares.todos([&](MundoMenu& m) {
      for (Estadisticas* e : m.world.findObjectsOfType<Estadisticas>(true))
        if (e->netId() == victima) return e->getMuertes() == muertes;
      return false;
    });
  }

  // The logs of all worlds are printed only after a failure, since most expectations here count
  // log lines.
  void TearDown() override {
    if (!HasFailure()) return;
    for (auto& m : pares.mundos)
      for (auto& l : m->log->lines) std::printf("%s\n", l.c_str());
  }

  // Owns the worlds; host and cliente only point into it and stay null until partida has run.
  Pares pares;
  MundoMenu* host = nullptr;
  MundoMenu* cliente = nullptr;
};

TEST_F(Marcador, AKillIsCreditedToTheAttackerButNotForOneselfOrAHazard) {
  ASSERT_NO_FATAL_FAILURE(partida("127.0.0.91"));
  const std::uint32_t h = id(*host), c = id(*cliente);
  const std::string fila = "score: jugador" ;
  for (auto* m : {host, cliente})
    EXPECT_EQ(tabla(*m).size(), 2u);

  // The host shoots the client: the client's death, the host's kill, on both peers.
  herir(*host, c, 200);
  // Death, credit and first row are awaited together instead of asserted at once, because the
  // peers learn of them only as the worlds are stepped.
  ASSERT_TRUE(hasta([&] { return muerto(c, 1) && propias(*host).getAbatidos() == 1 && pares.todos([&](MundoMenu& m) {
                                   return tabla(m).front() == fila + std::to_string(h) + " kills=1 deaths=0 hill=0";
                                 }); }));
  EXPECT_EQ(host->count("popup: kill1"), 1);
  // The count matches part of a line, so "popup: kill" covers kill1, kill2 and the rest: zero here
  // means the victim saw no streak popup.
  EXPECT_EQ(cliente->count("popup: kill"), 0);
  EXPECT_EQ(texto(*host, "CanvasSalud/estado/textoSuperior"), "1");
  EXPECT_EQ(texto(*cliente, "CanvasSalud/estado/textoInferior"), "1");  // the best opponent
  EXPECT_EQ(tabla(*cliente).back(), fila + std::to_string(c) + " kills=0 deaths=1 hill=0");

  // The client hurts itself, then falls out of the world: deaths, and no kill for anyone.
  ASSERT_TRUE(hasta([&] { return vida(*cliente).estado() == "alive"; }));
  vida(*cliente).tiempoInvencible = 0;
  herir(*cliente, c, 200);
  ASSERT_TRUE(hasta([&] { return muerto(c, 2); }));
  ASSERT_TRUE(hasta([&] { return vida(*cliente).estado() == "alive"; }));
  vida(*cliente).tiempoInvencible = 0;
  red(*cliente).jugador->transform().setPosition({-35, -150, -35});
  ASSERT_TRUE(hasta([&] { return muerto(c, 3); }));
  // Extra frames give a wrongly credited kill time to arrive before the rows are compared.
  pares.correr(30);
  for (auto* m : {host, cliente}) {
    EXPECT_EQ(tabla(*m), (std::vector<std::string>{fila + std::to_string(h) + " kills=1 deaths=0 hill=0",
                                                  fila + std::to_string(c) + " kills=0 deaths=3 hill=0"}));
  }
  EXPECT_EQ(cliente->count("popup: kill"), 0);
  // Still the single kill1 from the first blow: neither of the client's later deaths earned the
  // host another.
  EXPECT_EQ(host->count("popup: kill"), 1);
}

TEST_F(Marcador, TheClientsKillsOvertakeAndReorderTheRowsOnBothPeers) {
  ASSERT_NO_FATAL_FAILURE(partida("127.0.0.92"));
  const std::uint32_t h = id(*host), c = id(*cliente);
  // Only for the failure message: the first 20 characters reach just past "score: jugador" and the
  // player's number.
  const auto primera = [&](MundoMenu& m) { return tabla(m).front().substr(0, 20); };
  // The host takes the lead with one kill, so the client's second kill has to swap the rows and
  // not merely tie them.
  herir(*host, c, 200);
  ASSERT_TRUE(hasta([&] { return muerto(c, 1); }));
  for (int i = 1; i <= 2; ++i) {
    ASSERT_TRUE(hasta([&] { return vida(*host).estado() == "alive"; }));
    vida(*host).tiempoInvencible = 0;
    herir(*cliente, h, 200);
    // Waiting for exactly i deaths keeps the two kills apart; the next round then waits for the
    // host to revive.
    ASSERT_TRUE(hasta([&] { return muerto(h, i); }));
  }
  ASSERT_TRUE(hasta([&] {
    // Finding the text at position 0 makes this a prefix test, so deaths and hill time do not
    // matter.
    return pares.todos([&](MundoMenu& m) { return tabla(m).front().rfind("score: jugador" + std::to_string(c) + " kills=2", 0) == 0; });
  })) << primera(*host);
  // Each HUD shows the own score above and the best opponent's below: 2 over 1 on the client, with
  // the client's 2 in the lower place on the host.
  EXPECT_EQ(texto(*cliente, "CanvasSalud/estado/textoSuperior"), "2");
  EXPECT_EQ(texto(*cliente, "CanvasSalud/estado/textoInferior"), "1");
  EXPECT_EQ(texto(*host, "CanvasSalud/estado/textoInferior"), "2");
}

TEST_F(Marcador, TheServersClockReachesEveryPeerAndTheMatchEndsOnTimeWithEachPeersResult) {
  // The client's own drop-down says 20 minutes; the host's one minute wins within a second.
  ASSERT_NO_FATAL_FAILURE(partida("127.0.0.93", [&] {
    ajustes(*cliente).tiempoPartida = 20;
    ajustes(*host).tiempoPartida = 1;
  }));
  const std::string reloj = "CanvasSalud/estado/reloj";
  EXPECT_TRUE(cliente->count("Deathmatch") >= 1);
  ASSERT_TRUE(hasta([&] { return pares.todos([&](MundoMenu& m) { return texto(m, reloj) == "1"; }); }, 120));
  herir(*host, id(*cliente), 200);  // the host leads
  ASSERT_TRUE(hasta([&] { return muerto(id(*cliente), 1); }));
  // A kill that takes the lead does not end the match; only the clock does.
  EXPECT_FALSE(red(*host).finJuego);
  // One minute on: 0 arrives everywhere and ends the match, won by the leader.
  ASSERT_TRUE(hasta([&] { return pares.todos([](MundoMenu& m) { return red(m).finJuego; }); }, 5000));
  for (auto* m : {host, cliente}) EXPECT_EQ(texto(*m, reloj), "0");
  EXPECT_EQ(host->count("popup: ganaste"), 1);
  EXPECT_EQ(cliente->count("popup: perdiste"), 1);
  EXPECT_EQ(host->count("popup: perdiste") + cliente->count("popup: ganaste"), 0);
  // Counters stay frozen once the match is over.
  herir(*host, id(*cliente), 200);
  pares.correr(60);
  EXPECT_EQ(propias(*host).getAbatidos(), 1);
}

TEST_F(Marcador, AtTheTopOfTheGunGameLadderTheClimberWinsAndTheOtherLoses) {
  ASSERT_NO_FATAL_FAILURE(partida("127.0.0.94", [&] { ajustes(*host).modoJuego = modosJuego::GunGame; }));
  // The mode was set only in the host's world, so this waits for it to reach the client before its
  // ladder is used.
  ASSERT_TRUE(hasta([&] { return ajustes(*cliente).modoJuego == modosJuego::GunGame; }));
  ControladorArmas& armas = *red(*cliente).jugador->getComponent<ControladorArmas>();
  // The player's weapon has to exist before the climb is tested.
  ASSERT_TRUE(hasta([&] { return armas.armaPrincipal() != nullptr; }));
  // One kill short of the top: the next one climbs past the last weapon.
  const int peldaños = static_cast<int>(armas.ArmasCambioDeArma.size());
  // The top is reached when the kills equal the number of weapons. With a ladder of 5, positions 0
  // to 4, the count starts at 4 and the next kill makes it 5, one past the last weapon.
  propias(*cliente).abatidos = peldaños - 1;
  herir(*cliente, id(*host), 200);
  ASSERT_TRUE(hasta([&] { return pares.todos([](MundoMenu& m) { return red(m).finJuego; }); }));
  EXPECT_EQ(propias(*cliente).getAbatidos(), peldaños);
  EXPECT_EQ(armas.abatidosGunGame, peldaños);
  EXPECT_EQ(cliente->count("reached the top of the ladder"), 1);
  EXPECT_EQ(cliente->count("popup: ganaste"), 1);
  EXPECT_EQ(host->count("popup: perdiste"), 1);
}

TEST_F(Marcador, OutsideGunGameAClaimToTheLadderEndsNothing) {
  ASSERT_NO_FATAL_FAILURE(partida("127.0.0.95"));
  // Sent from the client as a command, so the refusal tested is the server's own and not a check
  // made before sending.
  propias(*cliente).command(&Estadisticas::CmdFinalizarPartidaGunGame);
  pares.correr(60);
  EXPECT_FALSE(red(*host).finJuego);
  EXPECT_FALSE(red(*cliente).finJuego);
  // Shows that the claim did reach the host, without which the two checks above would also pass
  // for a command that was never delivered.
  EXPECT_EQ(host->count("GunGame win from"), 1);
}

TEST_F(Marcador, TabShowsTheScoreboardWhileHeldAndItListsTheRows) {
  ASSERT_NO_FATAL_FAILURE(partida("127.0.0.96"));
  GameObject& master = *red(*cliente).MasterCanvas;
  // The canvas must be hidden first, or seeing it active after Tab would prove nothing.
  ASSERT_TRUE(hasta([&] { return !master.activeSelf(); }));  // hidden some seconds into the map
  Input& entrada = cliente->world.service<Input>();
  entrada.keyDown("Tab");
  pares.correr(3);
  EXPECT_TRUE(master.activeSelf());
  EXPECT_TRUE(cliente->at("Canvas - MasterCanvas/View - pausa")->activeInHierarchy());
  // One row for each of the two players.
  EXPECT_EQ(cliente->at("Canvas - MasterCanvas/View - pausa/Estadisticas/contenedorLista/lista")->transform().childCount(), 2);
  entrada.keyUp("Tab");
  pares.correr(3);
  EXPECT_FALSE(master.activeSelf());
}

TEST_F(Marcador, TheHostTakesEveryoneBackToTheRoomAndTheNextMatchCountsFromZero) {
  ASSERT_NO_FATAL_FAILURE(partida("127.0.0.97"));
  herir(*host, id(*cliente), 200);
  ASSERT_TRUE(hasta([&] { return muerto(id(*cliente), 1); }));
  // Ends the match through the clock, without waiting out its minutes.
  ASSERT_TRUE(host->world.service<Console>().execute("clock 0"));  // the cheat ends the match now
  ASSERT_TRUE(hasta([&] { return pares.todos([](MundoMenu& m) { return red(m).finJuego; }); }));
  const std::string volver = "Canvas - MasterCanvas/View - pausa/Button - volverSala";
  EXPECT_TRUE(host->at(volver)->activeSelf());
  EXPECT_FALSE(cliente->at(volver)->activeSelf());  // only the host decides
  clic(*host, volver);
  ASSERT_TRUE(hasta([&] { return pares.todos([](MundoMenu& m) { return m.world.activeSceneName() == "salaEspera"; }); }));
  pares.correr(5);
  for (auto* m : {host, cliente}) {
    EXPECT_FALSE(red(*m).finJuego);
    // The old match's rows must be gone from the list, otherwise the next match would show them
    // beside its own.
    EXPECT_EQ(m->at("Canvas - MasterCanvas/View - pausa/Estadisticas/contenedorLista/lista")->transform().childCount(), 0);
    // The room counts the other players, so 1 on both peers means that nobody was lost on the way
    // back.
    EXPECT_EQ(texto(*m, "Canvas - MasterCanvas/View - salaEspera/cantidadJugadoresEncontrados"), "1");
    EXPECT_TRUE(m->at("Canvas - MasterCanvas/View - salaEspera")->activeInHierarchy());
  }
  // A second match, with a clock that runs again and counters from zero.
  clic(*host, "Canvas - MasterCanvas/View - salaEspera/lista/mapas/fabrica");
  clic(*host, "Canvas - MasterCanvas/View - salaEspera/Button - iniciarPartida");
  ASSERT_TRUE(hasta([&] { return pares.todos([](MundoMenu& m) { return m.world.activeSceneName() == "fabrica"; }); }));
  // This test never sets a length, so 10 is what a match starts with by default; reading it also
  // shows that the clock left at 0 was set afresh.
  ASSERT_TRUE(hasta([&] { return pares.todos([&](MundoMenu& m) { return texto(m, "CanvasSalud/estado/reloj") == "10"; }); }));
  // Only kills and deaths are compared, whatever the order of the rows.
  for (auto* m : {host, cliente})
    for (const std::string& l : tabla(*m)) EXPECT_NE(l.find("kills=0 deaths=0"), std::string::npos) << l;
  EXPECT_EQ(texto(*host, "CanvasSalud/estado/textoSuperior"), "0");
}

}  // namespace
}  // namespace rf

namespace rf {
namespace {

// A host playing alone in the hangar: one row, its own component.
class MarcadorSolo : public testing::Test {
protected:
  // The mode is set before the scene change so that the map starts with it, which decides whether
  // the rows have a hill cell. The component is looked up only after two frames in the hangar, and
  // the tests use it from there.
  void entrar(modosJuego modo) {
    red = m.world.findObjectOfType<AdministradorRed>(true);
    red->StartHostGameAlone();
    ASSERT_TRUE(m.runUntil([&] { return red->jugador.get() != nullptr; }, 5));
    red->partidaGlobal->modoJuego = modo;
    red->serverChangeScene("hangar");
    ASSERT_TRUE(m.runUntil([&] { return m.world.activeSceneName() == "hangar"; }, 5));
    m.run(2);
    e = Estadisticas::Local(m.world);
    ASSERT_NE(e, nullptr);
  }
  std::string texto(const std::string& ruta) { return m.at(ruta)->getComponent<Text>()->text; }
  // Returns the streak names in log order by cutting the seven characters of "popup: ". The search
  // is for lowercase "kill", so ganaste, perdiste and also superKill are left out.
  std::vector<std::string> popups() {
    std::vector<std::string> v;
    for (const std::string& l : m.log->lines)
      if (auto i = l.find("popup: "); i != std::string::npos && l.find("kill", i) != std::string::npos) v.push_back(l.substr(i + 7));
    return v;
  }
  prueba::MundoMenu m;
  AdministradorRed* red = nullptr;
  Estadisticas* e = nullptr;
};

TEST_F(MarcadorSolo, KillsFiveSecondsApartBuildAStreakAndALongerPauseStartsAgain) {
  entrar(modosJuego::Deathmatch);
  for (double pausa : {0.0, 5.0, 5.0, 7.0, 1.0}) {
    // A condition that never holds turns this into a plain wait of `pausa` seconds. The pauses 0,
    // 5, 5, 7 and 1 give streaks 1, 2, 3, then 1 after the long one, then 2.
    m.runUntil([] { return false; }, pausa);
    e->IncrementarAbatidosRemoto();
  }
  // The log is read only after 200 more frames, so the popups have time to appear.
  m.run(200);
  EXPECT_EQ(popups(), (std::vector<std::string>{"kill1", "kill2", "kill3", "kill1", "kill2"}));
  EXPECT_EQ(e->getAbatidos(), 5);
  EXPECT_EQ(texto("CanvasSalud/estado/textoSuperior"), "5");
  EXPECT_EQ(texto("CanvasSalud/estado/textoInferior"), "0");  // a single row: no opponent
}

TEST_F(MarcadorSolo, OutsideKingOfTheHillTheHillColumnIsGoneAndHillTimeIsRefused) {
  entrar(modosJuego::Deathmatch);
  // The row itself lacks the cell, whereas the title's cell still exists and is merely inactive; a
  // lookup in the row must therefore expect null.
  EXPECT_EQ(e->fila()->transform().find("raiz/tiempoColina"), nullptr);
  EXPECT_FALSE(m.at("Canvas - MasterCanvas/View - pausa/Estadisticas/TablaEstadisticasTitulo/raiz/tiempoColina")->activeSelf());
  // Outside this mode the value is dropped, not stored for later: tiempoColina stays 0.
  e->CmdAsignarTiempoEnColina(9);
  EXPECT_EQ(e->tiempoColina, 0);
}

TEST_F(MarcadorSolo, InKingOfTheHillHillSecondsRankAndKillsOnlyCount) {
  entrar(modosJuego::KingOfTheHill);
  ASSERT_NE(e->fila()->transform().find("raiz/tiempoColina"), nullptr);
  EXPECT_TRUE(m.at("Canvas - MasterCanvas/View - pausa/Estadisticas/TablaEstadisticasTitulo/raiz/tiempoColina")->activeSelf());
  e->IncrementarAbatidos();
  // The HUD shows the ranking key of the mode, here hill seconds, so one kill leaves it at 0 and
  // the 7 seconds assigned next turn it to 7. The score line still reports both.
  EXPECT_EQ(texto("CanvasSalud/estado/textoSuperior"), "0");  // kills do not rank here
  e->CmdAsignarTiempoEnColina(7);
  EXPECT_EQ(e->tiempoColina, 7);
  EXPECT_EQ(texto("CanvasSalud/estado/textoSuperior"), "7");
  EXPECT_EQ(lineasMarcador(m.world), std::vector<std::string>{"score: jugador1 kills=1 deaths=0 hill=7"});
}

}  // namespace
}  // namespace rf
