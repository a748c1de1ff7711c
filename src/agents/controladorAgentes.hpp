// On every player object: the only way agents come into a match (the host's bots, and the agent a
// player summons with the special button), and the relay that carries damage an agent took on
// this peer to the server.
#pragma once

#include "platform/core/event.hpp"
#include "platform/core/field_codec.hpp"
#include "platform/net/network_behaviour.hpp"

#include <cstdint>
#include <vector>

namespace rf {

class CharacterController;

class controladorAgentes : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "controladorAgentes";
  static void describe(TypeBuilder<controladorAgentes>& b);

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Summons entry `indiceObjetoAGenerar` of GenerarAliado, when the player stands on the ground.
  void Colocar(int indiceObjetoAGenerar);
  // Asks the server for a bot at `pos` (the host's own player object only).
  void GenerarBot(const Vec3& pos);
  // The local player object's component of this world, or null.
  static controladorAgentes* Local(World& world);

  void VidaAliado_eventoRecibirDanioDesdeControlador(std::uint32_t netIdEmisor, std::int32_t _danio, std::uint32_t _id);
  void CmdGenerarAgente(std::int32_t indiceObjetoAGenerar, Vec3 pos, Quat rot, std::uint32_t _duenio);
  void CmdGenerarBot(Vec3 pos);
  void CmdRecibirDanioAliado(std::uint32_t netIdEmisor, std::int32_t _danio, std::uint32_t id);

  std::vector<Template> GenerarAliado;
  Ref<GameObject> camara;
  Ref<CharacterController> controller;
  Template Bot;
  // A player may have this many summoned agents at once: each is a networked object every peer keeps.
  int maximoAliados = 3;

private:
  // Spawns a copy of `plantilla` on every peer, owned by no connection.
  GameObject* Generar(const Template& plantilla, const Vec3& pos, const Quat& rot, std::uint32_t _duenio);
  SubscriptionId suscripcion_ = 0;
  std::vector<Ref<GameObject>> aliados_;  // server: this player's summoned agents
};

}  // namespace rf
