// A device hosting a match alone on the game's own assets (menu, waiting room, maps, the player
// template), with helpers to reach a map, find the local player and press its controls.
#pragma once

#include "../match/mundo_juego.hpp"
#include "match/AdministradorRed.hpp"
#include "match/ControladorPartidaGlobal.hpp"
#include "platform/console/console.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/character_controller.hpp"
#include "player/ControladorJugador.hpp"
#include "player/VidaJugador.hpp"

#include <functional>
#include <map>
#include <string>

namespace rf::prueba {

class PartidaSola : public MundoMenu {
public:
  explicit PartidaSola(std::map<std::string, std::string> settings = {{"cheats", "1"}}) : MundoMenu(1, std::move(settings)) {
    red = world.findObjectOfType<AdministradorRed>(true);
    red->StartHostGameAlone();
    EXPECT_TRUE(runUntil([&] { return world.activeSceneName() == "salaEspera" && red->jugador; }, 5));
  }

  // The map loads on this host; true once the player has walked back in (alive, controls on).
  bool entrarMapa(const std::string& mapa, modosJuego modo = modosJuego::Deathmatch) {
    red->partidaGlobal->modoJuego = modo;
    const int llegadas = count("rutina transportar");
    red->serverChangeScene(mapa);
    if (modo == modosJuego::BattleRoyale)
      return runUntil([&] { return world.activeSceneName() == mapa && controlador().isActiveAndEnabled(); }, 10);
    return runUntil([&] { return count("rutina transportar") > llegadas; }, 30);
  }

  GameObject& jugador() { return *red->jugador; }
  VidaJugador& vida() { return *jugador().getComponent<VidaJugador>(); }
  ControladorJugador& movimiento() { return *jugador().getComponent<ControladorJugador>(); }
  CharacterController& controlador() { return *jugador().getComponent<CharacterController>(); }
  Input& entrada() { return world.service<Input>(); }

  // Puts the player standing on open ground, still, and waits for it to settle.
  void pararEn(const Vec3& posicion) {
    jugador().transform().setPosition(posicion);
    movimiento().velocidadCaida = 0;
    run(30);
  }
  void pulsar(const char* boton) { entrada().pressButton(boton, "prueba"); }
  void soltar(const char* boton) { entrada().releaseButton(boton, "prueba"); }
  // Lets damage through at once (the creation and death invincibility is 3 s).
  void sinInvencibilidad() { vida().tiempoInvencible = 0; }

  AdministradorRed* red = nullptr;
};

}  // namespace rf::prueba
