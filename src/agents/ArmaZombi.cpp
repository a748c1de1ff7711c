/*
 * Turns the bot's aim into shots. Update runs the attempt on the server while the target is
 * detected and no pause is on; Disparar then checks the bot's state and the magazine, casts the
 * ray, and sends the effects through ControladorArmasZombi. HacerDañoMarcarEscenario turns a ray's
 * hit into damage or a surface impact. Two coroutines hold the flags between shots: Pausa clears
 * permitirDisparar for one interval, and Recarga keeps recargando set until the magazine is full.
 * Without the bot and the controller that Awake finds among the parents, no shot is fired.
 */
#include "agents/ArmaZombi.hpp"

#include "agents/ControladorArmasZombi.hpp"
#include "agents/ZombiWithGun.hpp"
#include "match/AdministradorRed.hpp"
#include "platform/audio/audio_fields.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/trigger_sensor.hpp"
#include "player/VidaJugador.hpp"

#include <array>

namespace rf {

namespace {

// The order follows the values of Armas, from m4 = 0 to bazuka = 6, so a new weapon needs its name
// at the matching position.
constexpr std::array<const char*, 7> kArmas{"m4", "ak47", "dmr", "escopeta", "francotiradorLigero", "francotirador",
                                            "bazuka"};
constexpr float kLejos = 100;  // the far point of a shot
constexpr float kTiempoApuntadoMinimo = 0.8f;
constexpr int kPerdigones = 5;

// The player whose object holds `golpeado`, or null.
VidaJugador* vidaDe(GameObject& golpeado) { return golpeado.transform().root().gameObject().getComponent<VidaJugador>(); }

}  // namespace

std::span<const char* const> enumNames(ArmaZombi::Armas) { return kArmas; }

void ArmaZombi::describe(TypeBuilder<ArmaZombi>& b) {
  b.field("nombre", &ArmaZombi::nombre)
      .field("frecuenciaDisparo", &ArmaZombi::frecuenciaDisparo)
      .field("daño", &ArmaZombi::daño)
      .field("tamañoCartucho", &ArmaZombi::tamañoCartucho)
      .field("distanciaRayCast", &ArmaZombi::distanciaRayCast)
      .field("tiempoRecargando", &ArmaZombi::tiempoRecargando)
      .field("Disparar", &ArmaZombi::Disparar_)
      .field("Recargar", &ArmaZombi::Recargar_)
      .field("MargenEjeY", &ArmaZombi::MargenEjeY);
}

void ArmaZombi::Awake() {
  zombi = getComponentInParent<ZombiWithGun>();
  controladorArmasZombi = getComponentInParent<ControladorArmasZombi>();
  if (Transform* t = transform().find("salidaBala")) SalidaBala = &t->gameObject();
  if (Transform* t = transform().root().find("AudioSourceArma")) audioSource = t->gameObject().getComponent<AudioSource>();
}

// Activating the weapon gives it a full magazine, moves the bot's one shot effect to this weapon's
// bullet exit, and loads the firing clip into the audio source on the root.
void ArmaZombi::OnEnable() {
  if (ZombiWithGun* z = zombi.get(); z && z->EfectosDisparo && SalidaBala)
    z->EfectosDisparo->transform().setPositionAndRotation(SalidaBala->transform().position(),
                                                          SalidaBala->transform().rotation());
  if (AudioSource* s = audioSource.get()) s->setClip(Disparar_);
  municionActual = tamañoCartucho;
}

void ArmaZombi::Update() {
  ZombiWithGun* z = zombi.get();
  // Shots are decided on the server alone; the other peers learn of them through the client calls
  // in Disparar.
  if (!z || !z->isServer() || !permitirDisparar || ZombiWithGun::quietos(world())) return;
  GameObject* blanco = z->Objetivo();
  TriggerSensor* sensor = z->triggerSensor.get();
  if (!blanco || !sensor || !sensor->isDetected(*blanco)) return;
  Disparar();
}

std::optional<RaycastHit> ArmaZombi::Rayo(const Vec3& origen, const Vec3& direccion) const {
  const ZombiWithGun* z = zombi.get();
  return world().service<Physics>().raycast(origen, direccion, distanciaRayCast,
                                            z ? z->layerMaskDisparar : kDefaultRaycastLayers);
}

void ArmaZombi::Disparar() {
  ZombiWithGun* z = zombi.get();
  ControladorArmasZombi* c = controladorArmasZombi.get();
  // A refusal here costs no round and starts no pause, so Update tries again on its next run. An
  // aim of 0.7 s is refused and one of 0.9 s passes.
  if (!z || !c || z->estaMuerto() || z->estado != ZombiWithGun::Estado::apuntando ||
      z->tiempoApuntando < kTiempoApuntadoMinimo || recargando)
    return;
  // An empty magazine starts the reload instead of a shot, and recargando turns later attempts
  // away until it ends. Stopping the earlier handle first keeps two reloads from running together.
  if (municionActual <= 0) {
    StopCoroutine(recarga_);
    recarga_ = StartCoroutine(Recarga());
    return;
  }
  GameObject* blanco = z->Objetivo();
  if (!blanco) return;
  Random& azar = world().random();
  const Vec3 salida = SalidaBala ? SalidaBala->transform().position() : transform().position();
  const Vec3 haciaBlanco = blanco->transform().position() - salida;
  // The error is added before normalising, so it is measured in world units at the target and not
  // as an angle. With MargenEjeY at 0.5, the ray passes between -1 and 1 in x and between -0.5 and
  // 1.5 in y of the target's position, whatever the distance.
  const Vec3 direccion = haciaBlanco + Vec3{azar.range(-1.0f, 1.0f), azar.range(-1.0f, 1.0f) + MargenEjeY, 0};
  const Vec3 lejos = salida + math::normalized(direccion) * kLejos;
  toque = Rayo(salida, direccion);
  if (toque) {
    if (nombre == Armas::bazuka) {
      // Leaving before the decrement and Pausa means that a hit point too close spends no round,
      // and the next Update may try again at once.
      if (toque->distance < kBazukaDistanciaMinima) return;
      c->clientCall(&ControladorArmasZombi::RpcDispararBazuka, toque->point, z->netId());
    } else if (nombre == Armas::francotirador) {
      c->clientCall(&ControladorArmasZombi::RpcDispararFrancotirador, toque->point);
      HacerDañoMarcarEscenario(*toque);
    } else {
      c->clientCall(&ControladorArmasZombi::RpcDispararBala, toque->point);
      HacerDañoMarcarEscenario(*toque);
    }
  } else {
    // With nothing hit there is no damage to resolve, but the peers still need an end point for
    // the tracer, so it goes kLejos along the aim.
    c->clientCall(&ControladorArmasZombi::RpcDispararBala, lejos);
  }
  if (nombre == Armas::francotirador) c->clientCall(&ControladorArmasZombi::RpcDispararFrancotirador, lejos);
  if (nombre == Armas::escopeta) {
    // The pellets come on top of the ray above, so one shotgun shot casts six rays and can hurt
    // six times, yet costs one round. Their spread in x is twice as wide, and MargenEjeY does not
    // lift them.
    for (int i = 0; i < kPerdigones; ++i) {
      const Vec3 d = haciaBlanco + Vec3{azar.range(-2.0f, 2.0f), azar.range(-1.0f, 1.0f), 0};
      if (std::optional<RaycastHit> p = Rayo(salida, d)) {
        world().log().info("bot pellet hit " + p->gameObject().name());
        c->clientCall(&ControladorArmasZombi::RpcDispararBala, p->point);
        HacerDañoMarcarEscenario(*p);
      } else {
        c->clientCall(&ControladorArmasZombi::RpcDispararBala, salida + math::normalized(d) * kLejos);
      }
    }
  }
  if (AudioSource* s = audioSource.get()) s->play();
  --municionActual;
  StartCoroutine(Pausa());
  z->clientCall(&ZombiWithGun::RpcEventoDisparar);
}

// Runs once for each ray that hit. The bazooka is left out because its missile is launched with
// the bot's id and the ray itself does no harm.
void ArmaZombi::HacerDañoMarcarEscenario(const RaycastHit& golpe) {
  if (nombre == Armas::bazuka) return;
  ZombiWithGun* z = zombi.get();
  if (!z) return;
  GameObject& objeto = golpe.gameObject();
  // A ray that leaves through the bot's own body (a target behind it) hurts nothing.
  if (&objeto.transform().root() == &z->transform().root()) return;
  const std::uint32_t tirador = z->netId();
  // Damage to a player is sent through the local player's own VidaJugador, with the shooter's and
  // the victim's ids. If this peer has no player object, the hit on a player has no effect.
  auto herirJugador = [&](bool indicador) {
    VidaJugador* victima = vidaDe(objeto);
    AdministradorRed* r = z->administradorRed.get();
    GameObject* local = r ? r->jugador.get() : nullptr;
    VidaJugador* propia = local ? local->getComponent<VidaJugador>() : nullptr;
    if (!victima || !propia) return;
    propia->RecivirDaño(tirador, victima->netId(), daño);
    (void)indicador;  // the damage-direction indicator has no component yet
  };
  // The hit object's name and tag choose the case. Head and body each derive their damage from the
  // same daño through their own rule.
  switch (ClasificarGolpeZombi(objeto.name(), objeto.tag())) {
    case GolpeZombi::CabezaAgente:
      if (Agente* a = Agente::DeRaiz(objeto)) a->recibirDanio(tirador, DanioZombiCabeza(daño));
      break;
    case GolpeZombi::CuerpoAgente:
      if (Agente* a = Agente::DeRaiz(objeto)) a->recibirDanio(tirador, DanioZombiCuerpo(daño));
      break;
    case GolpeZombi::Jugador: herirJugador(objeto.compareTag("jugador")); break;
    case GolpeZombi::Superficie:
      // The rotation takes the effect's up axis onto the surface normal, so the impact stands out
      // from the wall or floor it struck.
      if (ControladorArmasZombi* c = controladorArmasZombi.get())
        c->Hit(golpe.point, math::fromToRotation(vec3::up, golpe.normal), objeto.tag());
      break;
    case GolpeZombi::Nada: break;
  }
}

// frecuenciaDisparo is the wait in seconds between shots, not a rate: 0.3 allows about three shots
// a second.
Routine ArmaZombi::Pausa() {
  permitirDisparar = false;
  co_await WaitForSeconds{frecuenciaDisparo};
  permitirDisparar = true;
}

// The audio source holds one clip at a time, so the firing clip must be put back at the end or the
// next shot would play the reload sound. The magazine is filled after the wait, before recargando
// lets Disparar through again.
Routine ArmaZombi::Recarga() {
  recargando = true;
  ++recargas;
  if (AudioSource* s = audioSource.get()) {
    s->setClip(Recargar_);
    s->play();
  }
  if (ZombiWithGun* z = zombi.get()) z->EventoRecargar(tiempoRecargando);
  co_await WaitForSeconds{DuracionRecarga(tiempoRecargando, frecuenciaDisparo)};
  municionActual = tamañoCartucho;
  if (AudioSource* s = audioSource.get()) s->setClip(Disparar_);
  recargando = false;
}

}  // namespace rf
