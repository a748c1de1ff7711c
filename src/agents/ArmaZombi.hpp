// One weapon object a bot carries: on the server it fires at the bot's target once the bot has
// stood and aimed long enough, counts its magazine, reloads, and resolves what each ray hit.
#pragma once

#include "platform/audio/audio_clip.hpp"
#include "platform/core/component.hpp"
#include "platform/core/routine.hpp"
#include "platform/physics/contact.hpp"
#include "platform/physics/physics_types.hpp"

#include <cstdint>
#include <optional>
#include <span>

namespace rf {

class AudioSource;
class ControladorArmasZombi;
class ZombiWithGun;

class ArmaZombi : public Component {
public:
  static constexpr const char* kTypeName = "ArmaZombi";
  static void describe(TypeBuilder<ArmaZombi>& b);

  enum class Armas : std::int32_t { m4 = 0, ak47 = 1, dmr = 2, escopeta = 3, francotiradorLigero = 4, francotirador = 5, bazuka = 6 };

  void Awake() override;
  void OnEnable() override;
  void Update() override;

  // One shot at the bot's target, when the bot may fire.
  void Disparar();
  // What the ray hit takes: damage to an agent or a player, or the surface's impact.
  void HacerDañoMarcarEscenario(const RaycastHit& golpe);

  Ref<ZombiWithGun> zombi;
  Ref<ControladorArmasZombi> controladorArmasZombi;
  Armas nombre = Armas::m4;
  float frecuenciaDisparo = 0.3f;
  std::int32_t daño = 20;
  std::int32_t tamañoCartucho = 30;
  std::int32_t municionActual = 30;
  float distanciaRayCast = 100;
  std::optional<RaycastHit> toque;
  float tiempoRecargando = 0.5f;
  Ref<GameObject> SalidaBala;
  ClipRef Disparar_, Recargar_;
  Ref<AudioSource> audioSource;
  bool recargando = false;
  bool permitirDisparar = true;
  float MargenEjeY = 0.5f;
  int recargas = 0;  // reloads begun, for the console and tests

private:
  Routine Pausa();
  Routine Recarga();
  std::optional<RaycastHit> Rayo(const Vec3& origen, const Vec3& direccion) const;
  RoutineHandle recarga_;
};

std::span<const char* const> enumNames(ArmaZombi::Armas);

}  // namespace rf
