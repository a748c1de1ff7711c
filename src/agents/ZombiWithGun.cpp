#include "agents/ZombiWithGun.hpp"

#include "agents/AdministradorBots.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio_fields.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/world.hpp"
#include "platform/nav/nav_mesh_agent.hpp"
#include "platform/nav/navigation.hpp"
#include "platform/net/network_identity.hpp"
#include "platform/net/network_system.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/trigger_sensor.hpp"
#include "platform/render/particle_system.hpp"
#include "player/VidaJugador.hpp"
#include "ui/MapMarker.hpp"

#include <array>
#include <cmath>

namespace rf {

namespace {

constexpr std::array<const char*, 6> kEstados{"recorriendoMapa", "siguiendo", "escondiendose",
                                              "apuntando",       "recargando", "disparando"};
constexpr float kVelocidad = 6, kAceleracion = 2, kVelocidadAngular = 300;
constexpr double kEsperaRevivir = 5;
constexpr float kDeFrente = 0.99985f;  // cos 1 degree

}  // namespace

std::span<const char* const> enumNames(ZombiWithGun::Estado) { return kEstados; }

const char* ZombiWithGun::NombreEstado(Estado e) {
  const auto i = static_cast<std::size_t>(e);
  return i < kEstados.size() ? kEstados[i] : "?";
}

void ZombiWithGun::describe(TypeBuilder<ZombiWithGun>& b) {
  b.inherit<Agente>()
      .field("atacarCuerpo", &ZombiWithGun::atacarCuerpo)
      .field("recibirDaño", &ZombiWithGun::recibirDaño)
      .field("morir", &ZombiWithGun::morir)
      .field("EfectosDisparo", &ZombiWithGun::EfectosDisparo)
      .field("particleSystemDestello", &ZombiWithGun::particleSystemDestello)
      .field("particleSystemHumo", &ZombiWithGun::particleSystemHumo)
      .field("layersLinearCast", &ZombiWithGun::layersLinearCast)
      .field("layerMaskDisparar", &ZombiWithGun::layerMaskDisparar)
      .field("LineCastLeft", &ZombiWithGun::LineCastLeft)
      .field("LineCastRight", &ZombiWithGun::LineCastRight)
      .field("esperarAntesMoverse", &ZombiWithGun::esperarAntesMoverse)
      .field("velocidadRotacion", &ZombiWithGun::velocidadRotacion);
  NetTable(b)
      .inherit<Agente>()
      .clientCall("RpcAsignarObjetivo", &ZombiWithGun::RpcAsignarObjetivo)
      .clientCall("RpcAsignarObjetivoNulo", &ZombiWithGun::RpcAsignarObjetivoNulo)
      .clientCall("RpcTransportar", &ZombiWithGun::RpcTransportar)
      .clientCall("RpcEventoDisparar", &ZombiWithGun::RpcEventoDisparar);
}

void ZombiWithGun::Start() {
  Agente::Start();
  if (MapMarker* m = mapMarker.get()) m->isActive = false;
  administradorBots = world().findObjectOfType<AdministradorBots>(true);
  triggerSensor = getComponentInChildren<TriggerSensor>(true);
  audioSource = getComponent<AudioSource>();
  navMesh = getComponent<NavMeshAgent>();
  controladorAnimaciones = getComponentInChildren<Animator>(true);
  if (NavMeshAgent* n = navMesh.get()) {
    n->acceleration = kAceleracion;
    // Only the server walks the bot; the other peers follow its replicated transform.
    if (!isServer()) n->setEnabled(false);
  }
  if (TriggerSensor* s = triggerSensor.get(); s && !isServer()) {
    // Targets are the server's: a client's copy needs no sensor, nor its volume in the physics.
    s->setEnabled(false);
    for (Collider* c : s->gameObject().getComponents<Collider>()) {
      c->setEnabled(false);
      std::erase_if(colisionadoresComponent, [c](const Ref<Collider>& r) { return r.get() == c; });
    }
  }
  if (TriggerSensor* s = triggerSensor.get()) {
    detectar_ = s->onDetection.subscribe(this, [this](GameObject& o, TriggerSensor& t) { OnDetect(o, t); });
    perder_ = s->onLostDetection.subscribe(this, [this](GameObject& o, TriggerSensor& t) { OnLoseDetection(o, t); });
  }
  posicionAnterior_ = transform().position();
  randomLocation = transform().position();
  StartCoroutine(VerificarDistancia());
}

void ZombiWithGun::OnDestroy() {
  if (TriggerSensor* s = triggerSensor.get()) {
    s->onDetection.unsubscribe(detectar_);
    s->onLostDetection.unsubscribe(perder_);
  }
}

// The bot's target comes only from its sensor.
Routine ZombiWithGun::ElegirJugadorObjetivo() { co_return; }

// --- target from the sensor (server) ---

// The sensor also sees the map's own solids: only players and other agents are worth a shot.
bool ZombiWithGun::EsBlanco(const GameObject& obj) const {
  if (&obj == &gameObject()) return false;
  return obj.getComponent<VidaJugador>() || obj.getComponent<Agente>();
}

void ZombiWithGun::OnDetect(GameObject& obj, TriggerSensor&) {
  if (!isServer() || !EsBlanco(obj)) return;
  AsignarObjetivo(&obj);
  AnunciarObjetivo();
}

void ZombiWithGun::OnLoseDetection(GameObject& obj, TriggerSensor& sensor) {
  if (!isServer() || objetivo.get() != &obj) return;
  GameObject* siguiente = nullptr;
  for (GameObject* d : sensor.detected())
    if (d != &obj && EsBlanco(*d)) {
      siguiente = d;
      break;
    }
  AsignarObjetivo(siguiente);
  AnunciarObjetivo();
}

void ZombiWithGun::AsignarObjetivo(GameObject* obj) { objetivo = obj; }

void ZombiWithGun::AnunciarObjetivo() {
  GameObject* o = objetivo.get();
  const NetworkIdentity* id = o ? o->transform().root().gameObject().getComponent<NetworkIdentity>() : nullptr;
  if (!id) {
    clientCall(&ZombiWithGun::RpcAsignarObjetivoNulo);
    return;
  }
  clientCall(&ZombiWithGun::RpcAsignarObjetivo, id->netId());
}

void ZombiWithGun::RpcAsignarObjetivo(std::uint32_t id) {
  if (isServer()) return;
  NetworkIdentity* identidad = world().service<NetworkSystem>().find(id);
  if (identidad) objetivo = &identidad->gameObject();
}

void ZombiWithGun::RpcAsignarObjetivoNulo() {
  if (!isServer()) objetivo = nullptr;
}

// --- movement and aim ---

void ZombiWithGun::Update() {
  OrientarBarraSalud();
  const float dt = world().time().deltaTime;
  if (!isServer()) {
    AnimarCopia(dt);
    return;
  }
  if (quietos(world())) {
    if (NavMeshAgent* n = navMesh.get()) {
      n->speed = 0;
      n->setVelocity(Vec3{0, 0, 0});
    }
    return;
  }
  if (!muerto) MaquinaEstados(dt);
}

void ZombiWithGun::Destino(const Vec3& p) {
  NavMeshAgent* n = navMesh.get();
  if (!n) return;
  if (conDestino_ &&
      math::distance(p, ultimoDestino_) < DistanciaRecalcularDestino(math::distance(p, transform().position())))
    return;
  if (n->setDestination(p)) {
    ultimoDestino_ = p;
    conDestino_ = true;
  }
}

bool ZombiWithGun::VistaDespejada(GameObject& blanco) {
  // The last answer holds a moment while neither has gone far: the casts are a bot's dearest
  // work, and the map between the two has not changed.
  const double ahora = world().time().time;
  const Vec3 desdeAqui = transform().position(), alBlanco = blanco.transform().position();
  if (vista_.blanco.get() == &blanco &&
      VistaVigente(static_cast<float>(ahora - vista_.cuando), math::distance(vista_.desde, desdeAqui),
                   math::distance(vista_.hacia, alBlanco)))
    return vista_.despejada;
  vista_ = {&blanco, desdeAqui, alBlanco, ahora, CalcularVista(blanco)};
  return vista_.despejada;
}

bool ZombiWithGun::CalcularVista(GameObject& blanco) {
  const Physics& fisica = world().service<Physics>();
  const Transform& raizBlanco = blanco.transform().root();
  const Vec3 aqui = transform().position();
  const Vec3 hacia = blanco.transform().position();
  // The eyes as they will be once the bot has turned to the target: a bot that stopped with a
  // clear view keeps it while it turns to aim.
  Vec3 plano = hacia - aqui;
  plano.y = 0;
  const Quat mirando = math::magnitude(plano) > 0.001f ? math::lookRotation(plano) : transform().rotation();
  for (const Ref<GameObject>& ojo : {LineCastLeft, LineCastRight}) {
    const Vec3 local = ojo ? transform().inverseTransformPoint(ojo->transform().position()) : Vec3{0, 0, 0};
    const Vec3 desde = aqui + mirando * local;
    const std::optional<RaycastHit> golpe = fisica.linecast(desde, hacia, layersLinearCast);
    if (!golpe) continue;
    Transform& raiz = golpe->gameObject().transform().root();
    if (&raiz == &raizBlanco || &raiz == &transform().root()) continue;
    return false;
  }
  return true;
}

void ZombiWithGun::MaquinaEstados(float dt) {
  NavMeshAgent* n = navMesh.get();
  if (!n) return;
  n->speed = kVelocidad;
  n->acceleration = kAceleracion;
  n->angularSpeed = kVelocidadAngular;
  GameObject* blanco = objetivo.get();
  if (blanco && !blanco->activeInHierarchy()) blanco = nullptr;
  if (blanco) {
    if (!VistaDespejada(*blanco)) {
      if (esperarAntesMoverse < 0.01f) {
        Destino(blanco->transform().position());
        estado = Estado::siguiendo;
      }
    } else {
      n->acceleration = 0;
      n->speed = 0;
      Destino(transform().position());
      esperarAntesMoverse = 0.5f;
    }
  } else {
    Destino(randomLocation);
    estado = Estado::recorriendoMapa;
  }
  const Vec3 v = n->velocity();
  const float rapidez = math::magnitude(v);
  Animator* anim = controladorAnimaciones.get();
  if (rapidez != 0.0f) {
    tiempoApuntando = 0;
  } else if (blanco) {
    estado = Estado::apuntando;
    if (anim) anim->setBool("idleWithGun", true);
    Vec3 dir = blanco->transform().position() - transform().position();
    dir.y = 0;  // the body stays upright; the shot aims on its own
    // Already facing it (within a degree), the body is left alone: turning it every frame by a
    // sliver would move its hit boxes in the physics for nothing.
    Vec3 frente = transform().forward();
    frente.y = 0;
    const float largo = math::magnitude(dir) * math::magnitude(frente);
    if (math::magnitude(dir) > 0.001f && !(largo > 0 && math::dot(dir, frente) / largo > kDeFrente))
      transform().setRotation(math::slerp(transform().rotation(), math::lookRotation(dir), velocidadRotacion * dt));
    if (tiempoApuntando < 2) tiempoApuntando += dt;
  } else {
    if (anim) anim->setBool("idleWithGun", false);
    randomLocation = RandomNavmeshLocation(60);
  }
  if (anim) anim->setFloat("velocidad", rapidez);
  if (esperarAntesMoverse > 0) esperarAntesMoverse -= dt;
}

void ZombiWithGun::AnimarCopia(float dt) {
  const Vec3 p = transform().position();
  if (dt > 0) {
    const float v = math::distance(p, posicionAnterior_) / dt;
    velocidadCopia_ += (v - velocidadCopia_) * std::min(1.0f, dt * 10);
  }
  posicionAnterior_ = p;
  if (Animator* anim = controladorAnimaciones.get()) {
    anim->setFloat("velocidad", velocidadCopia_ < 0.05f ? 0.0f : velocidadCopia_);
    anim->setBool("idleWithGun", objetivo && velocidadCopia_ < 0.05f);
  }
}

Vec3 ZombiWithGun::RandomNavmeshLocation(float radius) {
  // A point it can walk to: one out of reach (a roof) would have the path search comb the whole
  // map for nothing, and the bot walk to the edge nearest to it.
  const Vec3 aqui = transform().position();
  if (std::optional<NavHit> h = world().service<Navigation>().randomReachablePoint(aqui, radius, world().random(), 1))
    return h->position;
  return aqui;  // nowhere reachable near it: it stands and draws again next frame
}

// --- melee ---

Routine ZombiWithGun::VerificarDistancia() {
  co_await WaitForSeconds{1};
  while (!muerto) {
    GameObject* blanco = objetivo.get();
    if (blanco && math::distance(transform().position(), blanco->transform().position()) < kDistanciaGolpe) {
      if (Animator* anim = controladorAnimaciones.get())
        anim->setTrigger("attack" + std::to_string(world().random().rangeInclusive(1, 3)));
      if (NavMeshAgent* n = navMesh.get()) {
        n->setVelocity(Vec3{0, 0, 0});
        n->acceleration = 0;
      }
      co_await WaitForSeconds{0.3};
      if (NavMeshAgent* n = navMesh.get()) n->acceleration = kAceleracion;
      Sonar(atacarCuerpo);
    }
    co_await WaitForSeconds{0.6};
  }
}

void ZombiWithGun::EventoRecargar(float t) {
  Animator* anim = controladorAnimaciones.get();
  if (!anim) return;
  anim->setFloat("velocidadRecargar", t > 0 ? 1.0f / t : 1.0f);
  anim->setTrigger("recargar");
}

void ZombiWithGun::RpcEventoDisparar() {
  ++disparos;
  if (MapMarker* m = mapMarker.get()) m->show(1);
  if (ParticleSystem* p = particleSystemDestello.get()) p->play();
  if (ParticleSystem* p = particleSystemHumo.get()) p->play();
}

void ZombiWithGun::Sonar(const std::vector<ClipRef>& clips) {
  AudioSource* s = audioSource.get();
  if (!s || clips.empty()) return;
  s->playOneShot(clips[static_cast<std::size_t>(world().random().range(0, static_cast<int>(clips.size())))]);
}

// --- hurt, death and respawn ---

void ZombiWithGun::RecibirDanioLocal(std::uint32_t emisor, std::int32_t _danio) {
  Agente::RecibirDanioLocal(emisor, _danio);
  if (muerto) return;
  netIdEmisor = emisor;
  Sonar(recibirDaño);
}

void ZombiWithGun::Morir() {
  Agente::Morir();
  if (Animator* anim = controladorAnimaciones.get()) {
    anim->setBool("muerto", true);
    anim->setTrigger("death" + std::to_string(world().random().rangeInclusive(1, 2)));
  }
  if (NavMeshAgent* n = navMesh.get()) {
    n->setVelocity(Vec3{0, 0, 0});
    n->acceleration = 0;
    // A body lying dead walks nowhere: its agent rests until it comes back.
    if (isServer()) n->setEnabled(false);
  }
  Sonar(morir);
  if (MapMarker* m = mapMarker.get()) m->isActive = false;
  world().log().info("agent died: " + std::to_string(netId()) + " by " + std::to_string(netIdEmisor));
  if (isServer()) StartCoroutine(EnviarTransportar());
}

// The server keeps the 5 s and then tells every peer at once: a peer that counted on its own
// would come back later than the server by the message's travel time, and drop a hit the server
// applied to the bot in that moment. The spawn point is drawn then, not at the death: two bots
// dying close together would otherwise both be sent to a point that was free when they fell.
Routine ZombiWithGun::EnviarTransportar() {
  co_await WaitForSeconds{kEsperaRevivir};
  Vec3 destino = transform().position();
  if (AdministradorBots* a = administradorBots.get(); a && !a->spawnPoints.empty()) destino = a->GetRandomSpawnPoint();
  clientCall(&ZombiWithGun::RpcTransportar, destino);
}

void ZombiWithGun::RpcTransportar(Vec3 newPos) { StartCoroutine(Transportar(newPos)); }

Routine ZombiWithGun::Transportar(Vec3 newPos) {
  if (muerto) {
    Revivir();
    if (Animator* anim = controladorAnimaciones.get()) anim->setBool("muerto", false);
    if (NavMeshAgent* n = navMesh.get(); n && isServer()) n->setEnabled(true);
    // The melee check ends with a death; a bot that came back strikes again.
    StartCoroutine(VerificarDistancia());
    world().log().info("agent back: " + std::to_string(netId()));
  }
  conDestino_ = false;
  for (int i = 0; i < 5; ++i) {
    transform().setPosition(newPos);
    posicionAnterior_ = newPos;
    co_await EndOfFrame{};
  }
}

}  // namespace rf
