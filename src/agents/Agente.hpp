// The root of every computer-controlled enemy: health with its floating bar and colour, the
// player it belongs to, the last attacker, the current target, the class-wide events, and the
// damage path: whoever saw a hit calls recibirDanio, the local player object carries it to the
// server, and the server's client call applies it on every peer, so every copy of `vida` agrees.
#pragma once

#include "agents/reglasAgentes.hpp"
#include "platform/core/event.hpp"
#include "platform/core/per_world.hpp"
#include "platform/core/routine.hpp"
#include "platform/net/network_behaviour.hpp"
#include "platform/render/material.hpp"

#include <cstdint>
#include <vector>

namespace rf {

class AdministradorRed;
class Collider;
class Image;
class MapMarker;
class Slider;

class Agente : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "Agente";
  static void describe(TypeBuilder<Agente>& b);

  // Class-wide: every subscriber hears every agent of its world and filters by the object passed.
  static inline PerWorld<Event<GameObject&>> eventoRecibirDanio;  // every peer, damage that did not kill
  static inline PerWorld<Event<GameObject&>> eventoMorir;         // every peer, first step of a death
  static inline PerWorld<Event<GameObject&>> eventoCambioObjetivo;  // server, the base routine's new target
  // On the peer that saw the hit: attacker, damage, the agent's network id.
  static inline PerWorld<Event<std::uint32_t, std::int32_t, std::uint32_t>> eventoRecibirDanioDesdeControlador;

  void Awake() override;
  void Start() override;
  void Update() override;

  std::uint32_t netIdEmisorAgente() const { return netIdEmisor; }
  // The damage entry for weapons, explosions and other agents, on the peer that decided the hit.
  void recibirDanio(std::uint32_t netIdEmisor, std::int32_t _danio);
  // Applies damage to this peer's copy (from the server's client call).
  virtual void RecibirDanioLocal(std::uint32_t netIdEmisor, std::int32_t _danio);
  void RpcRecibirDanio(std::uint32_t netIdEmisor, std::int32_t _danio);
  void CmdCambiarObjetivo(Ref<GameObject> obj);
  void RpcCambiarObjetivo(Ref<GameObject> obj);
  void AjustarColorBarraSalud();
  void OnChangeDuenio(std::uint32_t _duenio);
  bool estaMuerto() const { return muerto; }
  GameObject* Objetivo() const { return objetivo.get(); }

  // The agent on the root of a hit collider's hierarchy, or null.
  static Agente* DeRaiz(GameObject& golpeado);

  Ref<AdministradorRed> administradorRed;
  int vida = 200;
  int vidaInicial = 200;
  std::vector<Ref<Collider>> colisionadoresComponent;
  Ref<Slider> barraSalud;
  Ref<Image> ImagenColor;
  std::uint32_t duenio = kSinJugador;  // synchronised; set by the server before the spawn
  std::uint32_t netIdEmisor = kSinJugador;
  Ref<GameObject> propio;  // shown only on the owner's peer
  bool muerto = false;
  bool soyDueño = false;
  Ref<GameObject> objetivo;
  Ref<MapMarker> mapMarker;
  bool isVisible = true;
  // The bar is drawn in the map by a renderer on "Fill", in one of these by health.
  MaterialRef matBarraVerde, matBarraAmarilla, matBarraRoja;

protected:
  virtual Routine ElegirJugadorObjetivo();
  virtual void Morir();
  void Revivir();
  // The health bar turned to the local player while some camera sees the agent.
  void OrientarBarraSalud();
  // The local player's object of this world, or null.
  GameObject* jugadorLocal() const;

private:
  void MostrarBarra(bool visible);
};

}  // namespace rf
