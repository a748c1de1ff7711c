// A bot's scoreboard row ("Bot" and a number drawn on each peer): deaths counted on every peer
// from the agents' death event, kills set by the server through a synchronised counter.
#pragma once

#include "platform/core/event.hpp"
#include "platform/core/field_codec.hpp"
#include "platform/net/network_behaviour.hpp"

#include <cstdint>

namespace rf {

class AdministradorRed;
class ControladorPartidaGlobal;
class Text;
class ZombiWithGun;

class EstadisticasAgente : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "EstadisticasAgente";
  static void describe(TypeBuilder<EstadisticasAgente>& b);

  void Awake() override;
  void OnDestroy() override;

  // The hook of `abatidos`: the new count on every peer.
  void IncrementarAbatidos(std::int32_t valor);
  void IncrementarMuertes();
  // Server: one more kill for this bot.
  void AcreditarAbatido();
  int getAbatidos() const { return abatidos; }
  int getMuertes() const { return muertes; }
  GameObject* fila() const { return clonEstadisticaJugador.get(); }

  Template EstadisticaAgente;
  Ref<GameObject> Lista;
  Ref<ZombiWithGun> zombi;
  std::int32_t abatidos = 0;  // synchronised, hook IncrementarAbatidos
  int muertes = 0;
  Ref<GameObject> clonEstadisticaJugador;
  Ref<Text> Nombre, Abatidos, Muertes;
  Ref<AdministradorRed> administradorRed;
  Ref<ControladorPartidaGlobal> partidaGlobal;

private:
  void AlMorirAgente(GameObject& agente);
  bool finJuego() const;
  class Estadisticas* local() const;
  SubscriptionId muerte_ = 0;
};

}  // namespace rf
