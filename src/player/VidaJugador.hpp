// A player's health: the one entry for all damage done to a player, death and the kill report,
// the walk back (hidden, under the death camera) to a spawn point and the respawn, the final
// death of a battle royale; also the damage overlays, heartbeat, hit sound, deafness,
// regeneration, body colour by health band and the contact hazards.
// Health is decided on the victim's own client; the server only relays.
#pragma once

#include "match/ControladorPartidaGlobal.hpp"
#include "platform/audio/audio_fields.hpp"
#include "platform/core/event.hpp"
#include "platform/core/per_world.hpp"
#include "platform/net/network_behaviour.hpp"
#include "platform/render/material.hpp"
#include "player/reglasSalud.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rf {

class AdministradorRed;
class AudioSource;
class CameraMovement;
class CharacterController;
class ControladorJugador;
class Image;
class MeshRenderer;
class NavMeshAgent;
class Rigidbody;
class SpriteRenderer;

class VidaJugador : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "VidaJugador";
  static void describe(TypeBuilder<VidaJugador>& b);

  // Raised with the player's object when a player's health component is destroyed (the player
  // left, or its object went); every subscriber hears every player.
  static inline PerWorld<Event<GameObject&>> OnMorir;

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void OnTriggerEnter(Collider& otro) override;
  void OnTriggerStay(Collider& otro) override;

  // The attacker's side: sends the damage through this (the attacker's own) player object.
  void RecivirDaño(std::uint32_t netIdEmisor, std::uint32_t netIdReceptor, std::int32_t daño);
  // The `hurt` console command: damage from this (the sender's own) player, on the networked
  // path, honoured only by a host started with --cheats.
  void DañoTrampa(std::uint32_t netIdReceptor, std::int32_t daño);
  // Applies damage when this is the local player (and it may be hurt now).
  void RecivirDañoLocal(std::uint32_t netIdEmisor, std::int32_t daño);
  void Ensordecer();
  void colorCuerpo();
  void DetectarJugadores();
  void Reaparecer();
  void FinPartida();
  // The match end reaches the local player of this world.
  static void FinPartidaJugadorLocal(World& world);

  int SaludActual() const { return saludActual_; }
  void SaludActual(int valor);

  // Contact with a car's centre collider: `velocidad` its current speed, `conductor` the network
  // id of the player driving it, `derecha` the collider's right direction (the shove).
  void ContactoCarro(float velocidad, std::uint32_t conductor, const Vec3& derecha);
  // Contact with an agent's body, and standing in a dragon fireball's blast.
  void ContactoCuerpoAgente();
  void ContactoBolaFuego();

  // For `status`: "alive", "walking back", "dead" or "out".
  std::string estado() const;
  bool caminandoDeVuelta() const { return transportando_; }
  // Ends a walk back where the player stands now, as an arrival (a teleport that the walk would undo).
  void TerminarCaminataAqui();

  // Set in the scene.
  int saludInicial = 100;
  float tiempoEnRecuperarse = 5;       // seconds without damage before health climbs again
  AudioMixerSnapshot normal, sordo;
  MaterialRef matSaludEscudo, matSaludBuena, matSaludRegular, matSaludMala;

  Ref<ControladorPartidaGlobal> partidaGlobal;
  Ref<AdministradorRed> administradorRed;  // local player only
  Ref<ControladorJugador> controladorJugador;
  Ref<CameraMovement> cameraMovement;      // local player only
  std::vector<Ref<GameObject>> jugadores;  // the players of this map, refreshed when one fails
  Ref<Image> UIDaño;                       // local only: the low-health overlay
  float tiempoTranscurridoRecuperarse = 0; // seconds left of the regeneration delay
  Ref<AudioSource> audioSourceRuidoOido, audioSourceImpacto, audioSourceLatidos;
  std::uint32_t netIdEmisor = kSinJugador;   // source of the last damage taken
  Ref<Image> dañoTemporal;                 // local only: the white flash of every hit
  Ref<CharacterController> characterController;
  Ref<Rigidbody> rigidbody;
  std::vector<Ref<GameObject>> posicionesAparecer;  // spawn points, nearest first after a respawn
  Ref<MeshRenderer> cuerpo;
  Ref<SpriteRenderer> rostro;
  Ref<GameObject> miraRoja;
  Ref<NavMeshAgent> agent;               // walks the hidden body back; switched on only for that
  Ref<GameObject> objEscudoUI;             // local only: the shield marker on the HUD
  bool rutinaEnEjecucion = false;          // a regeneration routine is running
  float tiempoInvencible = 3;              // seconds; damage is ignored while above 0
  bool puedeRecivirDaño = true;            // gate of the contact hazards only

private:
  void CmdSaludActual(std::int32_t salud);
  void RpcSaludActual(std::int32_t salud);
  void CmdAsignarRostro(std::int32_t nRostro);
  void RpcAsignarRostro(std::int32_t nRostro);
  void CmdRecivirDaño(std::uint32_t emisor, std::uint32_t receptor, std::int32_t daño);
  void RpcRecivirDaño(std::uint32_t emisor, std::uint32_t netId, std::int32_t daño);
  void CmdCharacterControllerState(bool estado);
  void RpcCharacterControllerState(bool estado);
  void CmdDañoTrampa(std::uint32_t receptor, std::int32_t daño);

  void Morir();
  // The walk back to `punto` (hidden, under the death camera); with no point only the hiding.
  Routine Transportar(Ref<GameObject> punto);
  Routine TransportarBattleRoyale();
  void EquiparArmaInicial();
  void AsignarRostro();
  Routine RecuperarSalud();
  Routine dañoTemporalDesvanecer(std::int32_t cantidad);
  Routine ActivarRecivirDaño(float tiempo);
  void RecuperarAudicion();
  void DetectarPuntosAparecer();
  // Calls `hacer` for each player of the cached list.
  void RecorrerJugadores(const std::function<void(VidaJugador&)>& hacer);
  void AlCargarEscena(const std::string& escena);
  void LlegadaPuntoAparicion(GameObject* marcador);
  void ActualizarSuperposicionDaño(int valor);

  bool esBattleRoyale() const;
  bool finJuego() const;
  bool camaraJugadorActiva() const;
  void activarVistaJugador(bool activa);
  void activarControlador(bool activo);
  bool puedeSufrirContacto() const;
  void TerminarTransporte();
  // Players standing within arrival distance of each spawn point, in posicionesAparecer's order.
  std::vector<int> ocupantesPuntos() const;
  // This player's place among the map's players by network id (all start from the waiting point).
  std::size_t turnoDeSalida() const;

  // Calls into parts that bring their own components later (shield, invisibility, scoreboard,
  // vehicles, grenades, damage indicator, faces); each does nothing until its component exists.
  bool invisible() const { return false; }
  void quitarInvisibilidad() {}
  void incrementarMuertes();
  void detectarJugadorAbatio(std::uint32_t netIdAbatidor);
  void bajarseVehiculo();
  void soltarArmas();
  void soltarGranada(const Vec3& posicion);
  void equiparArmaInicialArmas();
  void activarPosicionArma(bool activa);
  void crearIndicador(Transform&) {}
  void destruirIndicadores() {}
  std::vector<std::string> rostros() const;
  float velocidadCarro(const GameObject& colisionador) const;
  std::uint32_t conductorCarro(const GameObject& colisionador) const;
  // False when no navigation agent can take the player there (it is then placed there).
  bool caminarHacia(const Vec3& destino);
  void dejarDeCaminar();

  SubscriptionId escenaCargada_ = 0;
  int saludActual_ = 0;
  bool transportando_ = false;  // walking back to a spawn point
  bool fueraDePartida_ = false; // a battle-royale death: no damage until the next match
  bool salidaConjunta_ = false; // the respawn is a map's first placement: every player at once
  RoutineHandle destello_;
  RoutineHandle regeneracion_;
  RoutineHandle transporte_;
  Ref<GameObject> marcador_;    // "DeadPosition" of the walk in progress
  std::optional<Vec3> caminandoHacia_;  // the destination the agent was given
};

}  // namespace rf
