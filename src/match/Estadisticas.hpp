// A player's score in a match: kills, deaths and hill seconds, its row in the in-match
// scoreboard (sorted on every peer), the heads-up texts of the own and the best opponent's score,
// the kill-streak popups, the server's match clock and the end of the match for the local player.
// Kills are credited by network id: the dead player reports who hurt it last, and only the
// killer's own client counts the kill (and its streak) before every peer is told.
#pragma once

#include "platform/core/event.hpp"
#include "platform/core/field_codec.hpp"
#include "platform/net/network_behaviour.hpp"

#include <cstdint>
#include <string>

namespace rf {

class AdministradorRed;
class ControladorPartidaGlobal;
class Text;

class Estadisticas : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "Estadisticas";
  static void describe(TypeBuilder<Estadisticas>& b);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void IncrementarAbatidos();
  void IncrementarMuertes();
  // On the killer's own client: the streak, its popup, then every peer counts the kill.
  void IncrementarAbatidosRemoto();
  void OrdenarFilasEstadistica();
  void AsignarTiempo(std::int32_t minutos);
  void finalizarPartida();
  int getAbatidos() const { return abatidos; }
  int getMuertes() const { return muertes; }
  // The player's row in the scoreboard, null outside a map.
  GameObject* fila() const { return clonEstadisticaJugador.get(); }
  // The local player's component of this world, or null.
  static Estadisticas* Local(World& world);

  // Sent through the player's own object by its owning client (death handling, the hill, the
  // weapon controller), or on the server by itself.
  void CmdIncrementarMuertes();
  void CmdDetectarJugadorAbatio(std::uint32_t netIdEmisor);
  void CmdIncrementarAbatidos();
  void CmdAsignarTiempoEnColina(std::int32_t tiempoEnColina);
  void CmdFinalizarPartidaGunGame();
  // The server's clock only: not a message a client may send (a client would end everyone's match).
  void CmdActualizarTiempo(std::int32_t minutos);

  Ref<AdministradorRed> administradorRed;
  Ref<ControladorPartidaGlobal> partidaGlobal;
  Ref<Text> TextoSuperior;  // own score
  Ref<Text> TextoInferior;  // best opponent's score
  Ref<Text> reloj;          // minutes left
  Template EstadisticaJugador;  // the row template
  Ref<GameObject> Lista;        // the rows' container
  Ref<GameObject> clonEstadisticaJugador;
  Ref<Text> Nombre, Abatidos, Muertes, TiempoColina;
  int abatidos = 0;
  int muertes = 0;
  std::int32_t tiempoColina = 0;  // synchronised, no hook
  double horaUltimoAbatido = 0;   // real seconds since start-up
  int rachaActual = 0;
  std::int32_t tiempo = 0;        // minutes left on the clock

private:
  void RpcIncrementarMuertes();
  void RpcDetectarJugadorAbatio(std::uint32_t netIdEmisor);
  void RpcIncrementarAbatidos();
  void RpcAsignarTiempoEnColina(std::int32_t tiempoEnColina);
  void RpcFinalizarPartidaGunGame();
  void RpcActualizarTiempo(std::int32_t minutos);

  Routine TiempoPartida();
  void AlCargarEscena(const std::string& escena);
  void CrearFila();
  void QuitarFila();
  void BuscarTextosHud();
  AdministradorRed* red();
  bool finJuego();
  bool esModo(int modo) const;
  // Sorting is done by the local player's component (its own row is what TextoInferior skips).
  void ordenarDesdeLocal();
  // The scoreboard over the map while the desktop's Tab is held.
  void MostrarTablaMientrasTab();

  // The killer's next weapon of the GunGame ladder.
  void soltarArmasGunGame();
  // Server: the first bot of the map whose network id is `netIdEmisor` gets the kill.
  void acreditarBot(std::uint32_t netIdEmisor);

  SubscriptionId escenaCargada_ = 0;
  bool tablaPorTab_ = false;  // the master canvas is shown by the held Tab
};

}  // namespace rf
