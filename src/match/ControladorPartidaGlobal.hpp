// The match settings the host prepares in the waiting room (mode, length) and the device's own
// screen settings (resolution, frame rate); every other part asks it for the mode. It also ends
// a match on this peer (finPartida). Lives from the menu to the end of the process.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/per_world.hpp"
#include "platform/math/math.hpp"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

class AdministradorRed;
class Dropdown;
class horizontalSelector;

class ControladorPartidaGlobal : public Component {
public:
  static constexpr const char* kTypeName = "ControladorPartidaGlobal";
  static void describe(TypeBuilder<ControladorPartidaGlobal>& b);

  enum class modosJuego : std::int32_t { Deathmatch = 0, GunGame = 1, KingOfTheHill = 2, SnipersOnly = 3, BattleRoyale = 4 };
  friend std::span<const char* const> enumNames(modosJuego) {
    static constexpr std::array<const char*, 5> names{"Deathmatch", "GunGame", "KingOfTheHill", "SnipersOnly",
                                                      "BattleRoyale"};
    return names;
  }
  static const char* nombreModo(modosJuego m);
  // True for the five values; a number from outside is checked with it before it becomes a mode.
  static bool esModoValido(std::int32_t v) { return v >= 0 && v <= 4; }

  // Raised 1 s after a resolution change made on wake or on a scene load.
  static inline PerWorld<Event<>> eventoOnChangeResolution;
  // True once the application is quitting.
  static inline PerWorld<bool> isQuiting;
  // The resolution "nativa" stands for, computed on wake from the display.
  static inline PerWorld<Vec2> MejorResolucionSoportada;

  void Awake() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

  modosJuego GetModoJuego() const { return modoJuego; }
  void SetModoJuego(modosJuego m) { modoJuego = m; }
  int GetTiempoPartida() const;
  void SetTiempoPartida(int minutos) { tiempoPartida = minutos; }
  void MapaSeleccionado(bool isBattleRoyale);
  void finPartida(bool ganador);
  static void CambiarResolucion(World& world, std::string_view valor);

  void OnDropDownResolutionValueChange(int indice);
  void OnDropDownModeValueChange(int indice);
  void OnDropDownTiempoValueChange(int indice);
  void calcularResolucionesDisponibles();

  Ref<AdministradorRed> administradorRed;
  modosJuego modoJuego = modosJuego::Deathmatch;
  int tiempoPartida = 10;  // minutes
  std::vector<Ref<GameObject>> UIJugadoresEncontrados;
  Ref<Dropdown> _DropdownModoJuego;
  Ref<Dropdown> _DropdownTiempo;
  Ref<Dropdown> _DropdownResolucion;
  Ref<rf::horizontalSelector> horizontalSelector;  // the waiting room's bot count

private:
  Routine OnChangeResolution();
  void AlCargarEscena(const std::string& escena);
  static int minutosDeOpcion(int indice) { return indice * 5 + 10; }
  int opcionTiempo() const;
  // The local player's health ends its match too.
  void finPartidaJugador();
  SubscriptionId escenaCargada_ = 0;
};

using modosJuego = ControladorPartidaGlobal::modosJuego;

}  // namespace rf
