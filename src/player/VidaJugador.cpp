/*
 * Keeps a player's health, which the owner's own copy decides. A hit goes out as a command, is
 * checked in CmdRecivirDaño and comes back as a client call, and only the local player's component
 * subtracts it, in RecivirDañoLocal. SaludActual then reports the new value, so the other copies
 * can recolour the body. At zero or below it calls Morir, which outside battle royale schedules
 * Reaparecer; that restores the health and starts the walk to a spawn point. The coroutine handles
 * and flags are shared by these steps, so an old walk has to end before a new one begins.
 */
#include "player/VidaJugador.hpp"

#include "match/AdministradorRed.hpp"
#include "match/Estadisticas.hpp"
#include "platform/audio/audio_listener.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/world.hpp"
#include "platform/haptics/haptics.hpp"
#include "platform/nav/nav_mesh_agent.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/ui/image.hpp"
#include "player/CameraMovement.hpp"
#include "vehicles/Carro.hpp"
#include "vehicles/ControladorVehiculos.hpp"
#include "player/ControladorJugador.hpp"
#include "ui/Perzonalizacion.hpp"
#include "weapons/Arma.hpp"
#include "weapons/ControladorArmas.hpp"
#include "weapons/ControladorGranadas.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rf {

namespace {

constexpr const char* kMenu = "menu";
constexpr const char* kSalaEspera = "salaEspera";
constexpr const char* kPuntoEspera = "PuntoEspera";
constexpr float kAlturaCamaraMuerte = 9;   // metres above the place of death
// Also the radius within which ocupantesPuntos counts a point as taken, so a player who has just
// arrived marks its point as occupied.
constexpr float kDistanciaLlegada = 3;     // metres from the spawn point that count as there
constexpr float kAlturaCaidaMortal = -100; // below this the player has fallen out of the world
// A walk back that has not arrived by then is finished by placing the player at its point
// (an unreachable spawn point, or a map without a navigation mesh).
constexpr double kSegundosMaximosCaminata = 30;

// Null when the path names no child as well as when the child lacks the component, so callers test
// one pointer for both cases.
template <class T>
T* componenteHijo(const Transform& raiz, std::string_view ruta) {
  Transform* t = raiz.find(ruta);
  return t ? t->gameObject().getComponent<T>() : nullptr;
}

template <class T>
T* componenteBajo(const Ref<GameObject>& raiz, std::string_view ruta) {
  GameObject* go = raiz.get();
  return go ? componenteHijo<T>(go->transform(), ruta) : nullptr;
}

// Health arithmetic on values from the network: never overflows.
int restarSaturado(int salud, std::int32_t daño) {
  // Widened to 64 bits before the subtraction: -2000000000 less 2000000000 is -4000000000, which
  // does not fit an int and is held at -2147483648.
  const std::int64_t r = static_cast<std::int64_t>(salud) - daño;
  return static_cast<int>(std::clamp<std::int64_t>(r, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

void VidaJugador::describe(TypeBuilder<VidaJugador>& b) {
  b.inherit<NetworkBehaviour>()
      .field("saludInicial", &VidaJugador::saludInicial)
      .field("tiempoEnRecuperarse", &VidaJugador::tiempoEnRecuperarse)
      .field("normal", &VidaJugador::normal)
      .field("sordo", &VidaJugador::sordo)
      .field("matSaludEscudo", &VidaJugador::matSaludEscudo)
      .field("matSaludBuena", &VidaJugador::matSaludBuena)
      .field("matSaludRegular", &VidaJugador::matSaludRegular)
      .field("matSaludMala", &VidaJugador::matSaludMala)
      .field("tiempoInvencible", &VidaJugador::tiempoInvencible);
  // CmdDañoTrampa has no client call of its own: it answers through RpcRecivirDaño, so its hits
  // meet the same local conditions as the others.
  NetTable(b)
      .command("CmdSaludActual", &VidaJugador::CmdSaludActual)
      .clientCall("RpcSaludActual", &VidaJugador::RpcSaludActual)
      .command("CmdAsignarRostro", &VidaJugador::CmdAsignarRostro)
      .clientCall("RpcAsignarRostro", &VidaJugador::RpcAsignarRostro)
      .command("CmdRecivirDaño", &VidaJugador::CmdRecivirDaño)
      .clientCall("RpcRecivirDaño", &VidaJugador::RpcRecivirDaño)
      .command("CmdCharacterControllerState", &VidaJugador::CmdCharacterControllerState)
      .clientCall("RpcCharacterControllerState", &VidaJugador::RpcCharacterControllerState)
      .command("CmdDañoTrampa", &VidaJugador::CmdDañoTrampa);
}

// --- lifecycle ---

void VidaJugador::Awake() {
  partidaGlobal = world().findObjectOfType<ControladorPartidaGlobal>(true);
  controladorJugador = getComponent<ControladorJugador>();
  cuerpo = componenteHijo<MeshRenderer>(transform(), "cuerpo");
  if (Transform* c = transform().find("cuerpo")) rostro = c->gameObject().getComponentInChildren<SpriteRenderer>(true);
  if (Transform* m = transform().find("miraRoja")) miraRoja = &m->gameObject();
  agent = getComponent<NavMeshAgent>();
  if (Transform* z = transform().find("colisionadorZombis")) z->gameObject().setActive(false);
  // The controller waits switched off until the first respawn in a map.
  characterController = getComponent<CharacterController>();
  activarControlador(false);
  // Player objects persist: they hear every later scene load.
  escenaCargada_ = world().sceneLoaded.subscribe(this, [this](const std::string& e) { AlCargarEscena(e); });
}

void VidaJugador::Start() {
  // Written to the field and not through SaludActual, so that starting a copy sends no command and
  // touches no interface.
  saludActual_ = saludInicial;
  rigidbody = getComponent<Rigidbody>();
  // The rest is wired on the local player only. Other copies do not get administradorRed, the
  // overlays or the sounds here, so code that uses them must test them first.
  if (!isLocalPlayer()) return;
  // A shot on an occupied vehicle hurts its driver through the shooter's own health component.
  Arma::OnDamagePlayer(world()).subscribe(this, [this](std::uint32_t emisor, std::uint32_t receptor, std::int32_t daño) {
    if (isActiveAndEnabled()) RecivirDaño(emisor, receptor, daño);
  });
  if (GameObject* red = world().find("AdministradorRed")) administradorRed = red->getComponent<AdministradorRed>();
  if (AdministradorRed* red = administradorRed.get()) {
    UIDaño = componenteBajo<Image>(red->CanvasSalud, "daño");
    dañoTemporal = componenteBajo<Image>(red->CanvasSalud, "dañoTemporal");
    if (red->Canvas)
      if (Transform* e = red->Canvas->transform().find("escudo")) objEscudoUI = &e->gameObject();
  }
  audioSourceRuidoOido = componenteHijo<AudioSource>(transform(), "ruidoOido");
  audioSourceImpacto = componenteHijo<AudioSource>(transform(), "recivirImpacto");
  audioSourceLatidos = componenteHijo<AudioSource>(transform(), "latidos");
  cameraMovement = world().findObjectOfType<CameraMovement>(true);
  RecuperarAudicion();
}

void VidaJugador::OnDestroy() {
  // The callback captures this object, so it must be removed before the object is gone.
  world().sceneLoaded.unsubscribe(escenaCargada_);
  // The walk's marker is a separate object in the world and would stay behind when the player is
  // destroyed.
  TerminarTransporte();
  // Raised when the player object is destroyed, not in Morir: subscribers hear that the object is
  // going, not that its health reached zero.
  Event<GameObject&>& alMorir = OnMorir(world());
  if (alMorir.hasSubscribers()) alMorir.raise(gameObject());
}

void VidaJugador::Update() {
  if (!isLocalPlayer()) return;
  const float dt = world().time().deltaTime;
  // A hit sets the recovery delay, and regeneration starts once it has run out. The frame that
  // brings it to zero only counts down, so the routine begins on the next one. rutinaEnEjecucion
  // keeps a second routine from starting beside the first.
  if (tiempoTranscurridoRecuperarse <= 0 && !rutinaEnEjecucion) {
    // A full player has nothing to regenerate: the routine would end at once.
    if (saludActual_ < saludInicial) regeneracion_ = StartCoroutine(RecuperarSalud());
  } else if (tiempoTranscurridoRecuperarse > 0) {
    tiempoTranscurridoRecuperarse -= dt;
  }
  if (tiempoInvencible > 0) tiempoInvencible -= dt;
}

void VidaJugador::LateUpdate() {
  if (!isLocalPlayer()) return;
  // Repeated every frame while down there: it takes effect once the invincibility has run out.
  if (transform().position().y < kAlturaCaidaMortal) RecivirDañoLocal(kSinJugador, kSinJugador);
}

// --- health ---

void VidaJugador::SaludActual(int valor) {
  // Hits, regeneration and respawns hand their new value to this method, so none of them skips the
  // report, the overlay or the death check. On another player's copy it only stores the number.
  saludActual_ = valor;
  if (!isLocalPlayer()) return;
  command(&VidaJugador::CmdSaludActual, static_cast<std::int32_t>(valor));
  // Health above 100 is shield: the icon is off at 100 and on at 101.
  if (objEscudoUI) objEscudoUI->setActive(valor > 100);
  ActualizarSuperposicionDaño(valor);
  // Comes last, so the final value has been sent and shown before Morir starts its own commands.
  if (valor <= 0) Morir();
}

void VidaJugador::ActualizarSuperposicionDaño(int valor) {
  AudioSource* latidos = audioSourceLatidos.get();
  if (MuestraDañoBajo(valor)) {
    if (Image* img = UIDaño.get()) {
      img->setEnabled(true);
      img->color = ColorDañoBajo(valor);
    }
    // Regeneration calls this again for each point gained; without the isPlaying test the
    // heartbeat would start over each time.
    if (latidos && !latidos->isPlaying()) latidos->play();
  } else {
    if (Image* img = UIDaño.get()) img->setEnabled(false);
    if (latidos && latidos->isPlaying()) latidos->stop();
  }
}

void VidaJugador::CmdSaludActual(std::int32_t salud) {
  // A claim that is too high is reported but still goes on, held at kSaludMaxima, so the other
  // copies keep following this player's health.
  if (salud > kSaludMaxima) {
    refuseCommand("health above the shield's", "health of player " + std::to_string(netId()) + " claimed as " +
                                                   std::to_string(salud) + ", held at " + std::to_string(kSaludMaxima));
    salud = kSaludMaxima;
  }
  // Zero and negative values pass unchanged: they are how the other copies learn of a death.
  clientCall(&VidaJugador::RpcSaludActual, salud);
}

void VidaJugador::RpcSaludActual(std::int32_t salud) {
  // The owner decides its health: an echo of an older value, arriving after a newer hit, must
  // not undo that hit.
  if (isLocalPlayer()) return;
  // Logged only on the step from above zero to zero or below, so a repeated report of a dead
  // player adds no second line.
  if (saludActual_ > 0 && salud <= 0) world().log().info("death: player " + std::to_string(netId()));
  saludActual_ = salud;
  colorCuerpo();
}

void VidaJugador::colorCuerpo() {
  // While invisible() holds, the new health is stored but the body keeps its material until a
  // later call.
  if (invisible()) return;
  MaterialRef material;
  switch (BandaPorSalud(saludActual_)) {
    case BandaSalud::Escudo: material = matSaludEscudo; break;
    case BandaSalud::Buena: material = matSaludBuena; break;
    case BandaSalud::Regular: material = matSaludRegular; break;
    case BandaSalud::Mala: material = matSaludMala; break;
  }
  MeshRenderer* r = cuerpo.get();
  // Regeneration reports single points, and several in a row can fall in one band, so the material
  // is set only when it differs. A band without a material leaves the body as it is.
  if (r && material && r->sharedMaterial() != material) r->setSharedMaterial(material);
}

// --- damage ---

void VidaJugador::RecivirDaño(std::uint32_t emisor, std::uint32_t receptor, std::int32_t daño) {
  command(&VidaJugador::CmdRecivirDaño, emisor, receptor, daño);
}

void VidaJugador::CmdRecivirDaño(std::uint32_t emisor, std::uint32_t receptor, std::int32_t daño) {
  // The command runs on the object of the player who sent it, so netId() is the sender here, while
  // emisor is the player credited with the hit and receptor the one who is hurt.
  const std::string de = " from player " + std::to_string(netId()) + " to player " + std::to_string(receptor);
  // A negative hit would heal, without end.
  if (daño < 0) {
    refuseCommand("negative damage", "damage of " + std::to_string(daño) + de + " refused: negative");
    return;
  }
  // The cap comes before the weapon check below, so an oversized hit on another player is compared
  // there at its capped value.
  if (daño > kDañoMaximoPorGolpe) {
    refuseCommand("damage above any weapon's", "damage of " + std::to_string(daño) + de + " held at " +
                                                    std::to_string(kDañoMaximoPorGolpe));
    daño = kDañoMaximoPorGolpe;
  }
  // A client may hurt itself crediting anyone (a car, an agent); another player only in its own
  // name and no more than one ray of a weapon it carries does. The host is trusted.
  if (!isLocalPlayer() && receptor != netId()) {
    if (emisor != netId()) {
      refuseCommand("damage in another's name", "damage of " + std::to_string(daño) + de + " refused: it names player " +
                                                    std::to_string(emisor) + " as the shooter");
      return;
    }
    // Without a ControladorArmas the limit is 0, so a hit of 1 or more on another player is
    // refused.
    const auto* armas = getComponent<ControladorArmas>();
    const std::int32_t maximo = armas ? armas->DañoMaximoPorRayo() : 0;
    if (daño > maximo) {
      refuseCommand("damage above its weapons'", "damage of " + std::to_string(daño) + de +
                                                     " refused: its weapons do at most " + std::to_string(maximo));
      return;
    }
  }
  clientCall(&VidaJugador::RpcRecivirDaño, emisor, receptor, daño);
}

void VidaJugador::DañoTrampa(std::uint32_t receptor, std::int32_t daño) {
  command(&VidaJugador::CmdDañoTrampa, receptor, daño);
}

// Works only while the host's "cheats" setting is "1". The amount then goes on as given, without
// the limits of CmdRecivirDaño, and the sender is credited as the shooter.
void VidaJugador::CmdDañoTrampa(std::uint32_t receptor, std::int32_t daño) {
  if (world().setting("cheats") != "1") {
    world().log().info("hurt refused: the host did not start with --cheats");
    return;
  }
  world().log().info("hurt: " + std::to_string(daño) + " from player " + std::to_string(netId()) + " to player " +
                     std::to_string(receptor));
  clientCall(&VidaJugador::RpcRecivirDaño, netId(), receptor, daño);
}

// Each client runs this on its copy of the sender's object and looks the victim up by id.
// RecivirDañoLocal returns at once unless that victim is the local player, so a single machine
// subtracts the hit.
void VidaJugador::RpcRecivirDaño(std::uint32_t emisor, std::uint32_t receptor, std::int32_t daño) {
  RecorrerJugadores([&](VidaJugador& vida) {
    if (vida.netId() == receptor) vida.RecivirDañoLocal(emisor, daño);
  });
}

// Walks can nest: a hit delivered by one runs RecivirDañoLocal, which starts another for the
// indicator. Each goes over its own copy because DetectarJugadores clears and refills the member
// list, which would invalidate iterators into it.
void VidaJugador::RecorrerJugadores(const std::function<void(VidaJugador&)>& hacer) {
  const std::vector<Ref<GameObject>> lista = jugadores;  // as it stood when the walk began
  for (const Ref<GameObject>& entrada : lista) {
    GameObject* go = entrada.get();
    VidaJugador* vida = go ? go->getComponent<VidaJugador>() : nullptr;
    if (!vida) {
      DetectarJugadores();  // a player left: the list is found again, the walk goes on
      continue;
    }
    hacer(*vida);
  }
}

void VidaJugador::RecivirDañoLocal(std::uint32_t emisor, std::int32_t daño) {
  // A hit stopped by one of these conditions leaves no flash, no sound and no stored shooter.
  // puedeRecivirDaño is not among them: it paces the contact hazards, and shots do not wait for
  // it.
  if (!isLocalPlayer()) return;
  AdministradorRed* red = administradorRed.get();
  if (!red || red->finJuego) return;
  // No death camera, or the death camera in use: nothing can hurt the player.
  if (!red->camaraMuerte || red->camaraMuerte->activeSelf()) return;
  if (esBattleRoyale() && fueraDePartida_) return;
  if (tiempoInvencible > 0) return;

  if (destello_) StopCoroutine(destello_);  // the newest hit's flash wins
  destello_ = StartCoroutine(dañoTemporalDesvanecer(daño));
  if (AudioSource* impacto = audioSourceImpacto.get()) impacto->play();

  // Stored before SaludActual, which may call Morir at once, and Morir credits the death to
  // netIdEmisor.
  netIdEmisor = emisor;
  SaludActual(restarSaturado(saludActual_, daño));

  // A stopped coroutine never reaches its last line, where it clears this flag. Left set, it would
  // keep Update from ever starting regeneration again.
  rutinaEnEjecucion = false;
  if (regeneracion_) StopCoroutine(regeneracion_);
  tiempoTranscurridoRecuperarse = tiempoEnRecuperarse;

  // Points at the shooter if it is among the known players. Damage the player does to itself shows
  // no indicator.
  RecorrerJugadores([&](VidaJugador& vida) {
    if (&vida != this && vida.netId() == netIdEmisor) crearIndicador(vida.transform());
  });
  world().service<Haptics>().heavyImpact();
}

Routine VidaJugador::dañoTemporalDesvanecer(std::int32_t cantidad) {
  Image* img = dañoTemporal.get();
  if (!img) co_return;
  img->setEnabled(true);
  img->color = Color::white();
  // t is both the seconds left and the opacity, held at 1. With a duration of 1.5 the image stays
  // opaque for half a second and fades out over the last one.
  float t = DuracionDestello(cantidad);
  while (t > 0) {
    // Tested after each wait, because the image may have been destroyed meanwhile and img would
    // then point at nothing.
    if (!dañoTemporal) co_return;
    img->color = Color{1, 1, 1, std::min(t, 1.0f)};
    co_await NextFrame{};
    t -= world().time().deltaTime;
  }
  if (dañoTemporal) img->setEnabled(false);
}

Routine VidaJugador::RecuperarSalud() {
  rutinaEnEjecucion = true;
  // One point per 0.3 seconds of real time, whatever the game's time scale: from 70 to a
  // saludInicial of 100 takes 30 steps, about 9 seconds. Each step goes through SaludActual, so
  // the other peers see the health climb.
  while (saludActual_ < saludInicial && tiempoTranscurridoRecuperarse <= 0) {
    SaludActual(saludActual_ + 1);
    co_await WaitForSecondsRealtime{0.3};
  }
  rutinaEnEjecucion = false;
}

// --- contact hazards ---

bool VidaJugador::camaraJugadorActiva() const {
  const AdministradorRed* red = administradorRed.get();
  return red && red->CamaraJugador && red->CamaraJugador->isActiveAndEnabled();
}

// Transportar switches the player's camera off, so a player walking back to its spawn point is
// spared too. puedeRecivirDaño is the pause between two contacts: a contact that hurts clears it
// and ActivarRecivirDaño sets it again.
bool VidaJugador::puedeSufrirContacto() const { return isLocalPlayer() && camaraJugadorActiva() && puedeRecivirDaño; }

// Speeds above 10 push the player, and those above 30 also hurt it. The victim sends the hit
// itself and names the driver as the shooter, which CmdRecivirDaño accepts because the receiver is
// the sender.
void VidaJugador::ContactoCarro(float velocidad, std::uint32_t conductor, const Vec3& derecha) {
  if (!puedeSufrirContacto() || !std::isfinite(velocidad)) return;
  if (velocidad > 30) {
    puedeRecivirDaño = false;
    StartCoroutine(ActivarRecivirDaño(1));
    // Converting a float outside the int32 range is undefined, hence the cap before the cast. At a
    // speed of 45.7 the damage is 45 + 20 = 65.
    const float acotada = std::min(velocidad, 1e6f);
    command(&VidaJugador::CmdRecivirDaño, conductor, netId(), static_cast<std::int32_t>(acotada) + 20);
  }
  // The push is a distance, not a speed: at 25 the player is moved 2.5 times derecha in one go.
  if (velocidad / 10 > 1 && characterController) characterController->move(derecha * (velocidad / 10));
}

void VidaJugador::ContactoCuerpoAgente() {
  if (!puedeSufrirContacto()) return;
  // Applied directly, without a damage command: the victim decides its own health, and SaludActual
  // reports the result.
  RecivirDañoLocal(kSinJugador, 20);
  puedeRecivirDaño = false;
  StartCoroutine(ActivarRecivirDaño(0.5f));
}

// OnTriggerStay repeats this for as long as the contact lasts. The pause of 0.2 seconds limits it
// to about five hits of 18 a second, some 90 health.
void VidaJugador::ContactoBolaFuego() {
  if (!puedeSufrirContacto()) return;
  RecivirDañoLocal(kSinJugador, 18);
  puedeRecivirDaño = false;
  StartCoroutine(ActivarRecivirDaño(0.2f));
}

void VidaJugador::OnTriggerEnter(Collider& otro) {
  const GameObject& go = otro.gameObject();
  // Hazards are recognised by the name of the object touched, so renaming that object ends the
  // hazard without an error.
  if (go.name() == "ColliderCenter") {
    ContactoCarro(velocidadCarro(go), conductorCarro(go), go.transform().right());
  } else if (go.name() == "cuerpo") {
    ContactoCuerpoAgente();
  }
}

void VidaJugador::OnTriggerStay(Collider& otro) {
  if (otro.gameObject().name() == "explosionBolaFuego") ContactoBolaFuego();
}

// The car of a ramming trigger: its `Carro` on the trigger's grandparent.
namespace {
const Carro* carroDe(const GameObject& colisionador) {
  const Transform* padre = colisionador.transform().parent();
  const Transform* abuelo = padre ? padre->parent() : nullptr;
  return abuelo ? abuelo->gameObject().getComponent<Carro>() : nullptr;
}
}  // namespace

// Without a car the speed is 0, at which ContactoCarro neither hurts nor pushes.
float VidaJugador::velocidadCarro(const GameObject& colisionador) const {
  const Carro* c = carroDe(colisionador);
  return c ? c->currentSpeed : 0;
}

// Gives kSinJugador when the car, its driver or the driver's health component is absent, so the
// hit still counts but names no player.
std::uint32_t VidaJugador::conductorCarro(const GameObject& colisionador) const {
  const Carro* c = carroDe(colisionador);
  const GameObject* conductor = c ? c->jugadorAutoridad.get() : nullptr;
  const auto* vida = conductor ? conductor->getComponent<VidaJugador>() : nullptr;
  return vida ? vida->netId() : kSinJugador;
}

void VidaJugador::bajarseVehiculo() {
  if (auto* c = getComponent<ControladorVehiculos>()) c->BajarseVehiculo();
}

Routine VidaJugador::ActivarRecivirDaño(float tiempo) {
  co_await WaitForSeconds{tiempo};
  puedeRecivirDaño = true;
}

// --- deafness ---

void VidaJugador::Ensordecer() {
  if (!isLocalPlayer()) return;
  if (AudioSource* ruido = audioSourceRuidoOido.get()) ruido->play();
  // Changes to the deaf mix within 0.1 seconds. RecuperarAudicion starts 3 seconds after the call
  // and takes 6 more, so hearing is fully back after about 9.
  sordo.transitionTo(0.1f);
  Invoke(&VidaJugador::RecuperarAudicion, 3);
}

void VidaJugador::RecuperarAudicion() { normal.transitionTo(6); }

// --- death and respawn ---

bool VidaJugador::esBattleRoyale() const { return partidaGlobal && partidaGlobal->modoJuego == modosJuego::BattleRoyale; }

bool VidaJugador::finJuego() const { return administradorRed && administradorRed->finJuego; }

// Reached from SaludActual on the local player only; the other peers learn of the death through
// the commands sent from here and from SaludActual.
void VidaJugador::Morir() {
  if (finJuego()) return;
  world().log().info("death: player " + std::to_string(netId()));
  // Longer than the 1.1 seconds until Reaparecer, so hits that arrive in between cannot kill the
  // player a second time. About 1.9 seconds are left after the respawn.
  tiempoInvencible = 3;
  incrementarMuertes();
  if (std::optional<std::uint32_t> abatidor = AbatidorAcreditado(netIdEmisor, netId())) detectarJugadorAbatio(*abatidor);
  bajarseVehiculo();
  // EquiparArmaInicial makes the same test: a mode that drops the weapons here hands out the
  // initial one on arrival. Change both together.
  if (!partidaGlobal || !ConservaArmasAlMorir(partidaGlobal->modoJuego)) soltarArmas();
  soltarGranada(transform().position());
  if (!esBattleRoyale()) {
    Invoke(&VidaJugador::Reaparecer, 1.1f);
    return;
  }
  // No respawn follows in battle royale. The flag stays set until AlCargarEscena clears it on the
  // next map, and the command below hides the body on the peers.
  fueraDePartida_ = true;
  puedeRecivirDaño = false;
  if (partidaGlobal) partidaGlobal->finPartida(false);
  command(&VidaJugador::CmdCharacterControllerState, false);
  if (administradorRed) administradorRed->asignarJugadoresExceptoDuenio();
}

// The scoreboard counts on every peer; the death and its killer travel through this object.
void VidaJugador::incrementarMuertes() {
  if (Estadisticas* e = getComponent<Estadisticas>()) e->command(&Estadisticas::CmdIncrementarMuertes);
}

void VidaJugador::detectarJugadorAbatio(std::uint32_t netIdAbatidor) {
  if (Estadisticas* e = getComponent<Estadisticas>()) e->command(&Estadisticas::CmdDetectarJugadorAbatio, netIdAbatidor);
}

// After a map load this runs on every copy of a player, after a death only on the local one. Other
// copies just get their health and controller back; choosing a point and walking there is left to
// the owner.
void VidaJugador::Reaparecer() {
  // Read and cleared in one step, so only the respawn that follows a map load counts as a shared
  // start. Later ones look at where the others stand.
  const bool juntos = std::exchange(salidaConjunta_, false);
  quitarInvisibilidad();
  SaludActual(saludInicial);
  if (isLocalPlayer()) {
    destruirIndicadores();
    if (Rigidbody* rb = rigidbody.get()) rb->setVelocity({0, 0, 0});
    // Ends a walk still in progress; otherwise two coroutines would pull the player towards
    // different points and the old marker would be left over.
    TerminarTransporte();
    if (esBattleRoyale()) {
      transporte_ = StartCoroutine(TransportarBattleRoyale());
    } else {
      // Must come before ocupantesPuntos: its counts are matched to the points by index, and
      // sorting afterwards would pair them with the wrong ones.
      OrdenarPorDistancia(posicionesAparecer, transform().position());
      // Players stacked on one point push each other out every step: keep off taken points. At
      // a map's first placement the others are choosing at this very moment, unseen, so each
      // takes its own turn in one order that every peer shares.
      const std::vector<int> ocupantes = juntos ? std::vector<int>(posicionesAparecer.size(), 0) : ocupantesPuntos();
      const std::optional<std::size_t> turno = juntos ? std::optional<std::size_t>(turnoDeSalida()) : std::nullopt;
      if (std::optional<std::size_t> r = IndiceAparicionLibre(world().random(), ocupantes, turno))
        transporte_ = StartCoroutine(Transportar(posicionesAparecer[*r]));
      else
        world().log().warning("no spawn points tagged Respawn here: the player comes back where it is");
    }
  }
  activarControlador(true);
}

// Returns one count per entry of posicionesAparecer, in the same order. The player itself and
// inactive objects are left out, and someone within 3 metres of two points counts at both.
std::vector<int> VidaJugador::ocupantesPuntos() const {
  std::vector<int> ocupantes(posicionesAparecer.size(), 0);
  for (const Ref<GameObject>& j : jugadores) {
    const GameObject* otro = j.get();
    if (!otro || otro == &gameObject() || !otro->activeInHierarchy()) continue;
    const Vec3 donde = otro->transform().position();
    for (std::size_t i = 0; i < posicionesAparecer.size(); ++i)
      if (const GameObject* p = posicionesAparecer[i].get())
        ocupantes[i] += math::distance(p->transform().position(), donde) <= kDistanciaLlegada;
  }
  return ocupantes;
}

// The turn is the number of other players with a lower netId: among 4, 7 and 9, player 7 gets turn
// 1. Peers that know the same players therefore reach different turns without exchanging a
// message.
std::size_t VidaJugador::turnoDeSalida() const {
  std::size_t antes = 0;
  for (const Ref<GameObject>& j : jugadores)
    if (const GameObject* otro = j.get(); otro && otro != &gameObject())
      if (const auto* vida = otro->getComponent<VidaJugador>(); vida && vida->netId() < netId()) ++antes;
  return antes;
}

// Switches the player's cameras and its listener together. The death camera is not included, so
// callers turn it the opposite way themselves.
void VidaJugador::activarVistaJugador(bool activa) {
  AdministradorRed* red = administradorRed.get();
  if (!red) return;
  if (red->CamaraJugador) red->CamaraJugador->setEnabled(activa);
  if (red->CamaraArma) red->CamaraArma->setEnabled(activa);
  if (red->audioListener) red->audioListener->setEnabled(activa);
}

void VidaJugador::activarControlador(bool activo) {
  if (CharacterController* c = characterController.get()) c->setEnabled(activo);
}

// Drops the walk without arriving: cameras, controller and agent stay as they are.
// TerminarCaminataAqui is the way to cut a walk short and give the view back.
void VidaJugador::TerminarTransporte() {
  if (transporte_) StopCoroutine(transporte_);
  transporte_ = {};
  if (GameObject* m = marcador_.get()) world().destroy(m);
  marcador_ = nullptr;
  transportando_ = false;
}

Routine VidaJugador::Transportar(Ref<GameObject> punto) {
  AdministradorRed* red = administradorRed.get();
  transportando_ = true;
  // A fixed point for the death camera to look at, since the player itself walks away from there.
  GameObject* marcador = world().createGameObject("DeadPosition");
  marcador->transform().setPosition(transform().position());
  marcador_ = marcador;
  if (cameraMovement) cameraMovement->target = marcador;

  activarControlador(false);
  activarVistaJugador(false);
  if (red && red->camaraMuerte) {
    Transform& camara = red->camaraMuerte->transform();
    camara.setPosition(marcador->transform().position() + Vec3{0, kAlturaCamaraMuerte, 0});
    camara.lookAt(marcador->transform());
    red->camaraMuerte->setActive(true);
  }
  // Hides the body, face, sight and weapon mount on the peers for the length of the walk.
  command(&VidaJugador::CmdCharacterControllerState, false);

  if (GameObject* p = punto.get()) transform().setRotation(p->transform().rotation());
  if (controladorJugador) controladorJugador->moverNavmeshAgent = true;
  // The match is over: the player stays hidden under the death camera.
  if (finJuego() || !punto) {
    // The death camera stays on, but the walk no longer counts as running, so TerminarCaminataAqui
    // has nothing to finish.
    transportando_ = false;
    co_return;
  }

  const double fin = world().time().time + kSegundosMaximosCaminata;
  // The point is looked up again each frame. If it is destroyed on the way, the loop ends and the
  // player arrives where it stands.
  while (GameObject* p = punto.get()) {
    const Vec3 destino = p->transform().position();
    if (math::distance(transform().position(), destino) <= kDistanciaLlegada) break;
    // Without an agent or a complete path the player is placed at once; otherwise after the time
    // limit, so a walk begun at second 100 is cut off past 130.
    if (!caminarHacia(destino) || world().time().time > fin) {
      transform().setPosition(destino);
      break;
    }
    co_await EndOfFrame{};
  }
  LlegadaPuntoAparicion(marcador_.get());
}

// False means that the point cannot be reached on foot, and Transportar then places the player
// there.
bool VidaJugador::caminarHacia(const Vec3& destino) {
  NavMeshAgent* a = agent.get();
  if (!a) return false;
  if (!a->enabled()) {
    a->setEnabled(true);
    // An agent that was switched off may have lost its path, so the remembered point is dropped
    // and the path requested again.
    caminandoHacia_.reset();
  }
  // Asked again only when the point changes: every request plans the path anew.
  if (caminandoHacia_ != destino) {
    // The point is remembered only once the agent has accepted it, so a refused request is not
    // taken for a path under way.
    if (!a->setDestination(destino)) return false;
    caminandoHacia_ = destino;
  }
  // A point the mesh does not reach: the agent would stop where the mesh ends.
  return a->pathPending() || a->pathStatus() == NavPathStatus::Complete;
}

void VidaJugador::dejarDeCaminar() {
  NavMeshAgent* a = agent.get();
  if (!a || !a->enabled()) return;
  a->resetPath();
  a->setEnabled(false);  // the movement moves the player from here on
  caminandoHacia_.reset();
}

void VidaJugador::TerminarCaminataAqui() {
  if (!transportando_) return;
  // The coroutine is stopped first; if it went on, it would arrive a second time and repeat the
  // steps of LlegadaPuntoAparicion.
  if (transporte_) StopCoroutine(transporte_);
  transporte_ = {};
  LlegadaPuntoAparicion(marcador_.get());
}

// Undoes what Transportar set up, for a walk that reached its point as well as for one cut short
// by TerminarCaminataAqui.
void VidaJugador::LlegadaPuntoAparicion(GameObject* marcador) {
  world().log().info("rutina transportar");
  if (controladorJugador) controladorJugador->moverNavmeshAgent = false;
  // The agent lets go before the controller is switched on below, so the two do not move the
  // player at the same time.
  dejarDeCaminar();
  if (marcador) world().destroy(marcador);
  // Cleared so that a later TerminarTransporte does not destroy the marker again.
  marcador_ = nullptr;
  AdministradorRed* red = administradorRed.get();
  if (red && red->camaraMuerte) red->camaraMuerte->setActive(false);
  activarVistaJugador(true);
  activarControlador(true);
  command(&VidaJugador::CmdCharacterControllerState, true);
  Invoke(&VidaJugador::EquiparArmaInicial, 0.2f);
  transportando_ = false;
}

// Places the player in the air instead of walking it to a point. transportando_ is not set, so
// neither TerminarCaminataAqui nor estado takes this for a walk.
Routine VidaJugador::TransportarBattleRoyale() {
  if (finJuego()) co_return;
  if (AdministradorRed* red = administradorRed.get(); red && red->camaraMuerte) red->camaraMuerte->setActive(false);
  Random& azar = world().random();
  // Drawn once, outside the loop, so all 8 frames set the same place: x and z between 200 and 800,
  // at height 400.
  const float x = azar.range(200.0f, 800.0f);
  const float z = azar.range(200.0f, 800.0f);
  // Set at the end of 8 frames in a row (this one first), so nothing that moves the player
  // during them keeps it elsewhere.
  for (int i = 0; i < 8; ++i) {
    co_await EndOfFrame{};
    transform().setPosition({x, 400, z});
  }
}

// Applies to the owner's copy too. On the other copies the body's enabled flag set here is what
// estado reads to tell that a player is out or walking back.
void VidaJugador::RpcCharacterControllerState(bool estado) {
  activarControlador(estado);
  if (MeshRenderer* r = cuerpo.get()) r->setEnabled(estado);
  if (SpriteRenderer* r = rostro.get()) r->setEnabled(estado);
  if (GameObject* m = miraRoja.get()) m->setActive(estado);
  activarPosicionArma(estado);
}

void VidaJugador::CmdCharacterControllerState(bool estado) {
  clientCall(&VidaJugador::RpcCharacterControllerState, estado);
}

void VidaJugador::EquiparArmaInicial() {
  if (!partidaGlobal || !ConservaArmasAlMorir(partidaGlobal->modoJuego)) equiparArmaInicialArmas();
}

void VidaJugador::soltarArmas() {
  if (auto* armas = getComponent<ControladorArmas>()) armas->SoltarArmas();
}

void VidaJugador::soltarGranada(const Vec3& posicion) {
  if (auto* granadas = getComponent<ControladorGranadas>()) granadas->SoltarGranada(posicion);
}

void VidaJugador::equiparArmaInicialArmas() {
  if (auto* armas = getComponent<ControladorArmas>()) armas->EquiparArmaInicial();
}

void VidaJugador::activarPosicionArma(bool activa) {
  if (Transform* montura = transform().find("root/camara/HombroDerecho/PosicionArma")) montura->gameObject().setActive(activa);
}

void VidaJugador::FinPartida() {
  if (esBattleRoyale()) return;
  TerminarTransporte();
  // With no spawn points an empty reference goes in: Transportar then shows the death camera and
  // ends without a walk.
  transporte_ = StartCoroutine(Transportar(posicionesAparecer.empty() ? Ref<GameObject>() : posicionesAparecer[0]));
}

// Lets code without a player at hand end the match for the local one; inactive objects are
// searched as well.
void VidaJugador::FinPartidaJugadorLocal(World& world) {
  for (VidaJugador* vida : world.findObjectsOfType<VidaJugador>(true))
    if (vida->isLocalPlayer()) vida->FinPartida();
}

// --- faces ---

void VidaJugador::AsignarRostro() {
  const int n = world().service<Preferences>().getInt("rostro", 0);
  command(&VidaJugador::CmdAsignarRostro, static_cast<std::int32_t>(n));
}

// The index is passed on as received. Each peer checks it against its own list in
// RpcAsignarRostro.
void VidaJugador::CmdAsignarRostro(std::int32_t nRostro) { clientCall(&VidaJugador::RpcAsignarRostro, nRostro); }

// Returns a copy of the list, empty when the world has no Perzonalizacion; the face then stays as
// it is.
std::vector<std::string> VidaJugador::rostros() const {
  const auto* p = world().findObjectOfType<Perzonalizacion>(true);
  return p ? p->Rostros : std::vector<std::string>{};
}

void VidaJugador::RpcAsignarRostro(std::int32_t nRostro) {
  const std::vector<std::string> lista = rostros();
  if (lista.empty() || !rostro) return;
  // With 5 faces the indices 0 to 4 are accepted, while -1 or 5 keeps the present face and leaves
  // a warning.
  if (nRostro < 0 || static_cast<std::size_t>(nRostro) >= lista.size()) {
    world().log().warning("face " + std::to_string(nRostro) + " of " + gameObject().name() + " is not in the list");
    return;
  }
  rostro->sprite = lista[static_cast<std::size_t>(nRostro)];
  world().log().info("face: player " + std::to_string(netId()) + " shows " + rostro->sprite);
}

// --- scene loads ---

void VidaJugador::DetectarJugadores() {
  // The list can hold this player too, which is why ocupantesPuntos and turnoDeSalida skip their
  // own object.
  jugadores.clear();
  for (GameObject* go : world().findGameObjectsWithTag("jugador")) jugadores.emplace_back(go);
}

void VidaJugador::DetectarPuntosAparecer() {
  posicionesAparecer.clear();
  for (GameObject* go : world().findGameObjectsWithTag("Respawn")) posicionesAparecer.emplace_back(go);
}

void VidaJugador::AlCargarEscena(const std::string& escena) {
  // Neither scene is a match, so the flags and lists of the last map stay untouched until another
  // map loads.
  if (escena == kMenu || escena == kSalaEspera) return;
  // A new match: whoever was out of the last battle royale plays again.
  fueraDePartida_ = false;
  puedeRecivirDaño = true;
  // Both lists must be rebuilt before Reaparecer, which picks a point from one and works out the
  // player's turn from the other.
  DetectarJugadores();
  DetectarPuntosAparecer();
  // The player arrives where it stood in the waiting room; the map's waiting point is clear of
  // geometry, so the walk to a spawn point starts on the navigation mesh.
  if (isLocalPlayer())
    if (GameObject* espera = world().findByPath(kPuntoEspera)) transform().setPosition(espera->transform().position());
  // Consumed by the Reaparecer call below, which then spreads the players by turn and not by who
  // stands where.
  salidaConjunta_ = true;
  Reaparecer();
  if (isLocalPlayer()) Invoke(&VidaJugador::AsignarRostro, 3);
}

std::string VidaJugador::estado() const {
  // transportando_ and fueraDePartida_ follow the owner's own walk and death, so for other copies
  // the hidden body stands in: hidden without health in battle royale is "out", hidden with health
  // is "walking back".
  const bool oculto = cuerpo && !cuerpo->enabled();
  if (fueraDePartida_) return "out";
  if (saludActual_ <= 0) return esBattleRoyale() && oculto ? "out" : "dead";
  if (transportando_ || (!isLocalPlayer() && oculto)) return "walking back";
  return "alive";
}

}  // namespace rf
