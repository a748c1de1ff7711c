// Weapons on a device hosting a match alone: the starting weapon and the inventory line, firing
// by interval, the empty magazine and the reload, the last round, picking up from the ground and
// taking ammunition, swapping, zoom and the scoped rifle, the GunGame ladder, SnipersOnly, and
// the give cheat.
#include "../player/partida_prueba.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "weapons/Arma.hpp"
#include "weapons/ControladorArmas.hpp"

namespace rf {
namespace {

using prueba::PartidaSola;
using Modo = ControladorPartidaGlobal::modosJuego;

// Drives one player's weapons through button presses and console lines, then reads the result from
// the weapon, the HUD and the log. Each test gets its own match, and entrar() must succeed before
// the helpers that reach for the player or the weapon in hand are used.
class ArmasEnMapa : public testing::Test {
protected:
  // Fails when the map cannot be entered or no weapon reaches the hand in time, so tests assert it
  // first: mano() dereferences the primary weapon without a check.
  bool entrar(Modo modo = Modo::Deathmatch) {
    if (!p.entrarMapa("hangar", modo)) return false;
    p.sinInvencibilidad();
    return p.runUntil([&] { return armas().armaPrincipal() != nullptr; }, 10);
  }
  ControladorArmas& armas() { return *p.jugador().getComponent<ControladorArmas>(); }
  // The reference is to the weapon held at the moment of the call. A test that keeps it goes on
  // watching that same weapon after a swap or a drop, while a new call follows the hand.
  Arma& mano() { return *armas().armaPrincipal(); }
  Arma& delMapa(const char* nombre) { return *p.at(std::string("Armas/") + nombre)->getComponent<Arma>(); }
  // The id of the player's own copy number `i`, derived from the net id of the player's weapon
  // controller. On the GunGame ladder `i` is the rung, counted from 0.
  std::int32_t idPropio(int i = 0) { return IdArmaJugador(armas().netId(), i); }
  // The last line the console or the game wrote that holds `texto`.
  std::string ultima(const std::string& texto) {
    // Searches from the newest line back, so an earlier answer to the same command is not picked
    // up. The result starts at `texto`, which drops any prefix and lets a test compare the rest of
    // the line exactly.
    for (auto it = p.log->lines.rbegin(); it != p.log->lines.rend(); ++it)
      if (it->find(texto) != std::string::npos) return it->substr(it->find(texto));
    return "";
  }
  // True means only that the console took the line. A well-formed "give" that the host refuses
  // also returns true, so the effect has to be checked separately.
  bool consola(const std::string& linea) { return p.world.service<Console>().execute(linea); }
  // The extra frame after the release lets the game see the button up before the next press.
  void tocar(const char* boton) {
    p.pulsar(boton);
    p.run(1);
    p.soltar(boton);
    p.run(1);
  }
  // Holds a button for `frames` frames, then lets go.
  void mantener(const char* boton, int frames) {
    p.pulsar(boton);
    p.run(frames);
    p.soltar(boton);
    p.run(1);
  }
  // Gives a weapon and waits until one of that kind is in hand. The null check comes before mano()
  // because the hand may be empty while the weapons change.
  bool dar(const char* tipo) {
    if (!consola(std::string("give ") + tipo)) return false;
    const bool ok =
        p.runUntil([&] { return armas().armaPrincipal() && NombreTipoArma(mano().nombre) == std::string(tipo); }, 2);
    p.run(40);  // the short wait after equipping
    return ok;
  }
  // Stands the player inside the pick-up volume of `arma` and lets the trigger report it.
  void pararEnArma(const Arma& arma) { p.pararEn(arma.transform().position() + Vec3{0, 1, 0}); }
  Image& imagen(const std::string& ruta) { return *p.at(ruta)->getComponent<Image>(); }
  std::string texto(const std::string& ruta) { return p.at(ruta)->getComponent<Text>()->text; }

  PartidaSola p;
};

TEST_F(ArmasEnMapa, TheStartingM4IsInHandOnTheHudAndInTheInventoryLine) {
  ASSERT_TRUE(entrar());
  EXPECT_EQ(mano().nombre, nombreArma::m4);
  EXPECT_EQ(mano().id, idPropio());
  EXPECT_EQ(mano().transform().parent(), p.jugador().transform().find("root/camara/HombroDerecho/PosicionArma"));
  ASSERT_TRUE(consola("weapons"));
  // The whole line is compared to its end, so the magazine, the reserve and the absence of a
  // second weapon are all fixed by this one check.
  EXPECT_EQ(ultima("weapons: "),
            "weapons: hand=m4 id=" + std::to_string(idPropio()) + " mag=30/30 reserve=120 other=none");
  EXPECT_TRUE(imagen("Canvas/FondoArmas/ArmaPrimaria").enabled());
  EXPECT_EQ(imagen("Canvas/FondoArmas/ArmaPrimaria").sprite, "arma_m4");
  EXPECT_FALSE(imagen("Canvas/FondoArmas/ArmaSecundaria").enabled());
  EXPECT_EQ(texto("Canvas/FondoArmas/MunicionPrimaria"), "30");
  EXPECT_EQ(texto("Canvas/FondoArmas/MunicionSecundaria"), "120");
  // Its own shot rays pass through the player.
  EXPECT_EQ(p.jugador().layer(), 2);
}

TEST_F(ArmasEnMapa, HoldingFireShootsAtEachWeaponsOwnInterval) {
  ASSERT_TRUE(entrar());
  for (const char* tipo : {"uzi", "ak47", "pistola", "revolver"}) {
    SCOPED_TRACE(tipo);
    ASSERT_TRUE(dar(tipo));
    Arma& a = mano();
    // Shots are counted by what leaves the magazine, which holds only as long as no reload happens
    // during the 60 frames.
    const int antes = a.MunicionActual;
    mantener("Disparar", 60);
    const int disparos = antes - a.MunicionActual;
    // A shot every whole number of frames that covers the interval, the first at once.
    const int esperados = static_cast<int>(std::ceil(60.0 / std::ceil(a.TiempoEntreDisparos * 60 - 1e-3)));
    // For example, an interval of 0.11 s is 6.6 frames, rounded up to 7, and 60 / 7 rounded up
    // gives 9 shots. The small 1e-3 keeps a product that rounding left just above a whole number
    // from costing an extra frame. One shot of difference either way is accepted.
    EXPECT_NEAR(disparos, esperados, 1) << a.TiempoEntreDisparos;
    EXPECT_EQ(texto("Canvas/FondoArmas/MunicionPrimaria"), std::to_string(a.MunicionActual));
    p.run(60);
  }
}

TEST_F(ArmasEnMapa, AnEmptyMagazineOnlyClicksUntilAReloadTakesFromTheReserve) {
  ASSERT_TRUE(entrar());
  ASSERT_TRUE(dar("ak47"));
  Arma& a = mano();
  a.MunicionActual = 2;
  a.MunicionReserva = 10;
  // Far more frames than two rounds need, so the trigger is still held on the empty magazine. The
  // ten rounds in reserve must stay untouched.
  mantener("Disparar", 60);
  EXPECT_EQ(a.MunicionActual, 0);
  EXPECT_EQ(a.MunicionReserva, 10);
  EXPECT_EQ(a.AudSourceDisparo->clip(), a.AudioSinMunicion);
  EXPECT_TRUE(a.RecargaCompletada);  // no reload of its own
  EXPECT_EQ(armas().armaPrincipal(), &a);

  tocar("Recargar");
  // The rounds move when the reload starts, not when it ends: 0 + 10 are already in the magazine
  // and the reserve is at 0 while Recargando is still true. Code that reads the count alone cannot
  // tell that the weapon is not ready yet.
  EXPECT_EQ(a.MunicionActual, 10);
  EXPECT_EQ(a.MunicionReserva, 0);
  EXPECT_TRUE(a.Recargando);
  EXPECT_FALSE(a.RecargaCompletada);
  ASSERT_TRUE(p.runUntil([&] { return a.RecargaCompletada; }, 5));
  // Still no shot for a moment after the motion.
  mantener("Disparar", 20);
  EXPECT_EQ(a.MunicionActual, 10);
  p.run(30);
  mantener("Disparar", 2);
  EXPECT_EQ(a.MunicionActual, 9);

  // Both empty: the trigger clicks, the reload does nothing.
  a.MunicionActual = 0;
  // Emptying both counts by hand means no last round is fired. The weapon therefore stays in hand,
  // unlike one that shoots its final round with nothing in reserve.
  a.MunicionReserva = 0;
  tocar("Recargar");
  EXPECT_TRUE(a.RecargaCompletada);
  EXPECT_FALSE(a.Recargando);
  mantener("Disparar", 30);
  EXPECT_EQ(a.MunicionActual, 0);
  EXPECT_EQ(armas().armaPrincipal(), &a);
}

TEST_F(ArmasEnMapa, TheLastRoundSendsAMapWeaponBackFullAndTheOtherComesToHand) {
  ASSERT_TRUE(entrar());
  Arma& ak = delMapa("ak47");
  // Read before the give, because "give" equips this very weapon from the map and moves it away
  // from its place.
  const Vec3 inicio = ak.transform().position();
  ASSERT_TRUE(dar("ak47"));
  ak.MunicionActual = 1;
  ak.MunicionReserva = 0;
  mantener("Disparar", 2);
  // The drop is not immediate: the weapon is first marked as being dropped and only later stops
  // being equipped, hence the wait that follows.
  EXPECT_TRUE(ak.soltandoArma);
  ASSERT_TRUE(p.runUntil([&] { return !ak.EstaEquipada; }, 3));
  EXPECT_EQ(p.count("ak47 soltada"), 1);
  EXPECT_LT(math::distance(ak.transform().position(), inicio), 1e-3f);
  EXPECT_EQ(ak.MunicionActual, 30);
  EXPECT_EQ(ak.MunicionReserva, 90);
  // The pick-up volume is on again, so the returned weapon can be taken once more.
  EXPECT_TRUE(ak.transform().find("colisionadorJugador")->gameObject().activeSelf());
  ASSERT_NE(armas().armaPrincipal(), nullptr);
  EXPECT_EQ(mano().nombre, nombreArma::m4);
  EXPECT_TRUE(mano().gameObject().activeSelf());
  EXPECT_EQ(armas()._ArmasEquipadas, 1);
  EXPECT_FALSE(imagen("Canvas/FondoArmas/ArmaSecundaria").enabled());
}

TEST_F(ArmasEnMapa, PickingUpPutsTheFirstOnTheBackAndAThirdKindDropsThePrimary) {
  ASSERT_TRUE(entrar());
  Arma& m4 = mano();
  Arma& uzi = delMapa("uzi");
  const Vec3 inicioUzi = uzi.transform().position();
  pararEnArma(uzi);
  EXPECT_TRUE(p.at("Canvas/Equipar/UIEquiparArma")->activeSelf());
  EXPECT_EQ(imagen("Canvas/Equipar/UIEquiparArma").sprite, "arma_uzi");
  mantener("Equipar", 2);
  ASSERT_EQ(armas().armaPrincipal(), &uzi);
  EXPECT_EQ(armas().armaSecundaria(), &m4);
  // The weapon on the back is switched off and hangs from the body, so only the one in hand is
  // active.
  EXPECT_FALSE(m4.gameObject().activeSelf());
  EXPECT_EQ(m4.transform().parent(), p.jugador().transform().find("cuerpo"));
  EXPECT_EQ(imagen("Canvas/FondoArmas/ArmaSecundaria").sprite, "arma_m4");
  EXPECT_TRUE(imagen("Canvas/FondoArmas/ArmaSecundaria").enabled());
  EXPECT_FALSE(p.at("Canvas/Equipar/UIEquiparArma")->activeSelf());

  Arma& dmr = delMapa("dmr");
  p.run(40);
  pararEnArma(dmr);
  mantener("Equipar", 2);
  // With both places taken, the new weapon replaces the one in hand: the uzi goes and the m4 on
  // the back stays, which keeps the count at 2.
  ASSERT_EQ(armas().armaPrincipal(), &dmr);
  EXPECT_EQ(armas().armaSecundaria(), &m4);
  EXPECT_FALSE(uzi.EstaEquipada);
  // Outside a safe zone a dropped weapon goes back to where the map put it.
  EXPECT_LT(math::distance(uzi.transform().position(), inicioUzi), 1e-3f);
  EXPECT_EQ(armas()._ArmasEquipadas, 2);
  EXPECT_EQ(p.count("uzi soltada"), 1);
}

TEST_F(ArmasEnMapa, AWeaponOfACarriedKindIsAmmunitionOnlyWhileTheReserveHasRoom) {
  ASSERT_TRUE(entrar());
  // A second m4 on the ground beside the player.
  GameObject* suelta = p.world.instantiate(p.world.loadTemplate("m4"), Vec3{5, 0.25f, -20}, math::identity());
  Arma& otra = *suelta->getComponent<Arma>();
  otra.clonadaPorCodigo = false;
  // An id of its own tells this m4 apart from the one the player carries, whose id comes from
  // IdArmaJugador.
  otra.id = 77;
  p.run(2);
  pararEnArma(otra);
  mantener("Equipar", 2);
  EXPECT_FALSE(otra.EstaEquipada);
  // The reserve is already full at 120, so the press takes nothing and the weapon stays on the
  // ground.
  EXPECT_EQ(mano().MunicionReserva, 120);
  EXPECT_EQ(armas()._ArmasEquipadas, 1);

  mano().MunicionReserva = 40;
  otra.MunicionActual = 10;
  otra.MunicionReserva = 20;
  p.run(40);
  mantener("Equipar", 2);
  // Both the magazine and the reserve of the weapon on the ground go into the carried reserve: 40
  // + 10 + 20 = 70. The carried magazine is not topped up.
  EXPECT_EQ(mano().MunicionReserva, 70);
  EXPECT_FALSE(otra.EstaEquipada);
  EXPECT_EQ(otra.MunicionTotal(), 150);  // back full where it lay
  EXPECT_EQ(armas()._ArmasEquipadas, 1);
}

TEST_F(ArmasEnMapa, SwappingWaitsForThePickUpAndTheReload) {
  ASSERT_TRUE(entrar());
  Arma& m4 = mano();
  Arma& uzi = delMapa("uzi");
  pararEnArma(uzi);
  mantener("Equipar", 2);
  ASSERT_EQ(armas().armaPrincipal(), &uzi);
  tocar("CambiarArma");  // within 0.2 s of the pick-up
  EXPECT_EQ(armas().armaPrincipal(), &uzi);
  // At 60 frames a second the wait of 0.2 s is 12 frames. The first press falls inside it, and
  // these 20 frames carry the second one past it.
  p.run(20);
  tocar("CambiarArma");
  ASSERT_EQ(armas().armaPrincipal(), &m4);
  EXPECT_TRUE(m4.gameObject().activeSelf());
  EXPECT_FALSE(uzi.gameObject().activeSelf());
  EXPECT_EQ(imagen("Canvas/FondoArmas/ArmaPrimaria").sprite, "arma_m4");
  EXPECT_EQ(imagen("Canvas/FondoArmas/ArmaSecundaria").sprite, "arma_uzi");
  ASSERT_TRUE(consola("weapons"));
  EXPECT_EQ(ultima("weapons: "), "weapons: hand=m4 id=" + std::to_string(idPropio()) +
                                     " mag=30/30 reserve=120 other=uzi id=" + std::to_string(uzi.id) +
                                     " mag=32/32 reserve=160");

  p.run(40);
  m4.MunicionActual = 10;
  tocar("Recargar");
  ASSERT_FALSE(m4.RecargaCompletada);
  // A swap asked for during a reload is dropped, not kept for later. Had it been kept, the uzi
  // would come up when the reload ends and the next press would bring the m4 back.
  tocar("CambiarArma");
  EXPECT_EQ(armas().armaPrincipal(), &m4);
  ASSERT_TRUE(p.runUntil([&] { return m4.RecargaCompletada; }, 5));
  tocar("CambiarArma");
  EXPECT_EQ(armas().armaPrincipal(), &uzi);
}

TEST_F(ArmasEnMapa, TheZoomButtonNarrowsTheViewAndBringsItBack) {
  ASSERT_TRUE(entrar());
  Camera& cam = *p.red->CamaraJugador;
  tocar("Zoom");
  EXPECT_TRUE(mano().ZoomActivado);
  // ZoomActivado changes with the press, but the view narrows over several frames. The field of
  // view is compared only once haciendoZoom has fallen.
  ASSERT_TRUE(p.runUntil([&] { return !mano().haciendoZoom; }, 2));
  EXPECT_FLOAT_EQ(cam.fieldOfView, mano().Zoom);
  tocar("Zoom");
  EXPECT_FALSE(mano().ZoomActivado);
  ASSERT_TRUE(p.runUntil([&] { return !mano().haciendoZoom; }, 2));
  EXPECT_FLOAT_EQ(cam.fieldOfView, 60);
}

TEST_F(ArmasEnMapa, SnipersOnlyClearsTheMapAndTheScopedRifleFiresOnReleaseAt90) {
  ASSERT_TRUE(entrar(Modo::SnipersOnly));
  // Any weapon still in the world must be a player's own copy, which shows that the map's weapons
  // are gone.
  for (Arma* a : p.world.findObjectsOfType<Arma>(true)) EXPECT_TRUE(EsCopiaJugador(a->id)) << a->gameObject().name();
  Arma& rifle = mano();
  EXPECT_EQ(rifle.nombre, nombreArma::francotirador);
  EXPECT_EQ(rifle.daño, 90);
  p.run(30);

  // The scoped rifle splits the trigger in two: holding it brings up the scope and hides the mesh,
  // and letting go fires.
  p.pulsar("Disparar");
  p.run(60);
  EXPECT_TRUE(rifle.ZoomActivado);
  EXPECT_EQ(rifle.MunicionActual, 1);  // nothing fired on the press
  EXPECT_FLOAT_EQ(p.red->CamaraJugador->fieldOfView, rifle.Zoom);
  EXPECT_TRUE(p.at("Canvas/zoom")->activeSelf());
  EXPECT_EQ(imagen("Canvas/zoom").sprite, rifle.UIZoom);
  EXPECT_FALSE(rifle.transform().find("mesh")->gameObject().activeSelf());
  EXPECT_TRUE(imagen("Canvas/ZoomCancelar").enabled());
  p.soltar("Disparar");
  p.run(1);
  // One shot, then the reload of the one-round magazine and the zoom out.
  EXPECT_FALSE(rifle.ZoomActivado);
  EXPECT_FALSE(rifle.RecargaCompletada);
  // The count reads 1 before and after the shot, since the reload refills the magazine at once.
  // The shot shows in the unfinished reload here and in the reserve below, one short of its
  // maximum.
  EXPECT_EQ(rifle.MunicionActual, 1);
  ASSERT_TRUE(p.runUntil([&] { return !rifle.haciendoZoom && rifle.RecargaCompletada; }, 5));
  EXPECT_FALSE(p.at("Canvas/zoom")->activeSelf());
  EXPECT_FLOAT_EQ(p.red->CamaraJugador->fieldOfView, 60);
  EXPECT_FALSE(imagen("Canvas/ZoomCancelar").enabled());
  // Its reserve never runs dry: refilled before every reload.
  EXPECT_EQ(rifle.MunicionReserva, rifle.MunicionMaximaReserva - 1);
}

TEST_F(ArmasEnMapa, TheLadderGivesTheNextWeaponAfterAKillAndEndsAtItsTop) {
  ASSERT_TRUE(entrar(Modo::GunGame));
  for (Arma* a : p.world.findObjectsOfType<Arma>(true)) EXPECT_TRUE(EsCopiaJugador(a->id));
  // One copy exists for each rung of the ladder, and nothing else.
  EXPECT_EQ(p.world.findObjectsOfType<Arma>(true).size(), armas().ArmasCambioDeArma.size());
  Arma& primera = mano();
  EXPECT_EQ(primera.id, idPropio(0));

  // The scoreboard raises the count and drops the weapons on a kill.
  armas().abatidosGunGame = 1;
  armas().SoltarArmas();
  ASSERT_TRUE(p.runUntil([&] { return armas().armaPrincipal() && mano().id == idPropio(1); }, 2));
  EXPECT_EQ(primera.transform().position(), ControladorArmas::kPosicionAparcada);
  EXPECT_EQ(mano().nombre, armas().ArmasCambioDeArma[1].prototype->getComponent<Arma>()->nombre);

  // A death drops nothing and gives nothing back.
  const int soltadas = p.count(" soltada");
  p.vida().RecivirDañoLocal(kSinJugador, 200);
  ASSERT_TRUE(p.runUntil([&] { return p.vida().SaludActual() == 100; }, 5));
  // Extra time after the respawn, in which a weapon given or dropped late would still show up.
  p.run(120);
  EXPECT_EQ(p.count(" soltada"), soltadas);
  ASSERT_NE(armas().armaPrincipal(), nullptr);
  EXPECT_EQ(mano().id, idPropio(1));

  // A count equal to the ladder's size is one past its last index, so there is no next weapon: the
  // hand stays empty and the match ends.
  armas().abatidosGunGame = static_cast<int>(armas().ArmasCambioDeArma.size());
  armas().SoltarArmas();
  ASSERT_TRUE(p.runUntil([&] { return p.red->finJuego; }, 2));
  EXPECT_EQ(armas().armaPrincipal(), nullptr);
  EXPECT_EQ(p.count("reached the top of the ladder"), 1);
}

TEST_F(ArmasEnMapa, ADeathDropsEverythingAndTheRespawnBringsTheM4Back) {
  ASSERT_TRUE(entrar());
  Arma& m4 = mano();
  ASSERT_TRUE(dar("escopeta"));
  Arma& escopeta = mano();
  // Entering the map may already have logged arrivals, so the test waits for the number to grow
  // past this one.
  const int llegadas = p.count("rutina transportar");
  p.vida().RecivirDañoLocal(kSinJugador, 200);
  // No frame runs between the damage and these checks: the weapons are dropped and the HUD is
  // cleared within the damage call itself.
  EXPECT_EQ(armas()._ArmasEquipadas, 0);
  EXPECT_FALSE(escopeta.EstaEquipada);
  EXPECT_EQ(m4.transform().position(), ControladorArmas::kPosicionAparcada);
  EXPECT_EQ(texto("Canvas/FondoArmas/MunicionPrimaria"), "0");
  ASSERT_TRUE(p.runUntil([&] { return p.count("rutina transportar") > llegadas; }, 30));
  ASSERT_TRUE(p.runUntil([&] { return armas().armaPrincipal() != nullptr; }, 2));
  // The very same m4 returns from its parking place, refilled to 30 + 120 = 150 rounds.
  EXPECT_EQ(&mano(), &m4);
  EXPECT_EQ(m4.MunicionTotal(), 150);
}

TEST(ArmasSinTrampas, GiveIsRefusedByAHostWithoutCheatsAndBadKindsAreNamed) {
  // The empty option map replaces the fixture's default start, under which "give" works.
  PartidaSola p(std::map<std::string, std::string>{});
  ASSERT_TRUE(p.entrarMapa("hangar"));
  auto& armas = *p.jugador().getComponent<ControladorArmas>();
  ASSERT_TRUE(p.runUntil([&] { return armas.armaPrincipal() != nullptr; }, 10));
  Console& consola = p.world.service<Console>();
  EXPECT_TRUE(consola.execute("give uzi"));
  p.run(30);
  EXPECT_EQ(p.count("give refused: the host did not start with --cheats"), 1);
  EXPECT_EQ(armas.armaPrincipal()->nombre, nombreArma::m4);
  // An unknown kind is rejected by the command itself, so execute returns false, unlike the
  // refusal above, which appears only in the log.
  EXPECT_FALSE(consola.execute("give cañon"));
  EXPECT_GE(p.count("KIND must be one of bazuka, dmr"), 1);
}

}  // namespace
}  // namespace rf
