// The armed zombie, the bots' body: roams the navigation mesh, takes its target from its trigger
// sensor, chases until both eyes see the target, then stands, turns and aims for its weapon to
// fire; strikes when close; comes back 5 s after death at a bot spawn point. Movement, aiming and
// the target are the server's; every peer plays the melee, the death and the respawn.
#pragma once

#include "agents/Agente.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/physics/physics_types.hpp"

#include <span>
#include <vector>

namespace rf {

class AdministradorBots;
class Animator;
class AudioSource;
class NavMeshAgent;
class ParticleSystem;
class TriggerSensor;

class ZombiWithGun : public Agente {
public:
  static constexpr const char* kTypeName = "ZombiWithGun";
  static void describe(TypeBuilder<ZombiWithGun>& b);

  enum class Estado : std::int32_t { recorriendoMapa = 0, siguiendo = 1, escondiendose = 2, apuntando = 3, recargando = 4, disparando = 5 };
  static const char* NombreEstado(Estado e);
  // The `agents_hold` cheat: the server's bots of this world stand still and hold fire.
  static inline PerWorld<bool> quietos;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void RecibirDanioLocal(std::uint32_t netIdEmisor, std::int32_t _danio) override;
  void OnDetect(GameObject& obj, TriggerSensor& sensor);
  void OnLoseDetection(GameObject& obj, TriggerSensor& sensor);
  Vec3 RandomNavmeshLocation(float radius);
  void EventoRecargar(float t);
  void RpcAsignarObjetivo(std::uint32_t id);
  void RpcAsignarObjetivoNulo();
  void RpcTransportar(Vec3 newPos);
  void RpcEventoDisparar();

  Ref<NavMeshAgent> navMesh;
  Ref<Animator> controladorAnimaciones;
  Ref<AdministradorBots> administradorBots;
  Ref<AudioSource> audioSource;
  std::vector<ClipRef> atacarCuerpo, recibirDaño, morir;
  Ref<GameObject> EfectosDisparo;
  Ref<ParticleSystem> particleSystemDestello, particleSystemHumo;
  Ref<TriggerSensor> triggerSensor;
  Estado estado = Estado::recorriendoMapa;
  LayerMask layersLinearCast = layerBit(0);
  LayerMask layerMaskDisparar = layerBit(0);
  Ref<GameObject> LineCastLeft, LineCastRight;
  float esperarAntesMoverse = 0.3f;  // seconds before it may chase again
  float velocidadRotacion = 5;
  float tiempoApuntando = 0;         // seconds standing and aiming
  Vec3 randomLocation{0, 0, 0};
  // Counted on every peer, for the console and tests.
  int disparos = 0;

protected:
  Routine ElegirJugadorObjetivo() override;
  void Morir() override;

private:
  Routine VerificarDistancia();
  Routine Transportar(Vec3 newPos);
  Routine EnviarTransportar();
  void MaquinaEstados(float dt);
  // Both eye lines reach the target (the target's own colliders do not block it).
  bool VistaDespejada(GameObject& blanco);
  bool CalcularVista(GameObject& blanco);
  bool EsBlanco(const GameObject& obj) const;
  void AsignarObjetivo(GameObject* obj);
  // The target every peer is told of, by its root's network id.
  void AnunciarObjetivo();
  void Destino(const Vec3& p);
  // A client's animation follows the replicated motion.
  void AnimarCopia(float dt);
  void Sonar(const std::vector<ClipRef>& clips);

  SubscriptionId detectar_ = 0, perder_ = 0;
  struct Vista {
    Ref<GameObject> blanco;
    Vec3 desde{0, 0, 0}, hacia{0, 0, 0};
    double cuando = -1;
    bool despejada = false;
  } vista_;
  Vec3 ultimoDestino_{0, 0, 0};
  bool conDestino_ = false;
  Vec3 posicionAnterior_{0, 0, 0};
  float velocidadCopia_ = 0;
};

std::span<const char* const> enumNames(ZombiWithGun::Estado);

}  // namespace rf
