/*
 * Takes a player into a vehicle and out again in two halves. The local peer acts at once:
 * SubirseVehiculo swaps cameras, canvas and keys, then asks the server with CmdAsignarAutoridad.
 * The server settles who drives and sets synced fields on the vehicle and on the player; OnEquipar
 * then hides the body and, on its own peer, parks it. Getting off runs BajarseVehiculo,
 * DeshabilitarManejandoVehiculo after 0.2 s, CmdSoltarVehiculo, and OnEquipar again.
 * RevisarCarrera undoes the local half when the server chose someone else. On the host the same
 * component also turns a map's placeholders into networked vehicles.
 */
#include "vehicles/ControladorVehiculos.hpp"

#include "match/AdministradorRed.hpp"
#include "platform/audio/audio_listener.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/net/network_identity.hpp"
#include "platform/net/network_system.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/image.hpp"
#include "player/ControladorJugador.hpp"
#include "player/VidaJugador.hpp"
#include "vehicles/vehiculo.hpp"

#include <algorithm>

namespace rf {

namespace {

GameObject* hijo(const Transform& t, std::string_view ruta) {
  Transform* h = t.find(ruta);
  return h ? &h->gameObject() : nullptr;
}

template <class C>
C* componenteEn(const Transform& t, std::string_view ruta) {
  GameObject* go = hijo(t, ruta);
  return go ? go->getComponent<C>() : nullptr;
}

// Goes by object name, which Carro::Start sets for the car.
bool esVehiculo(const GameObject& go) { return go.name() == "Carro" || go.name() == "Helicoptero"; }

// A position the network still carries: clients may not send one beyond 10 km.
constexpr float kAlturaMaximaAparcado = 9900;

}  // namespace

void ControladorVehiculos::describe(TypeBuilder<ControladorVehiculos>& b) {
  b.inherit<NetworkBehaviour>()
      .field("equiparVehiculo", &ControladorVehiculos::equiparVehiculo)
      .field("Carro", &ControladorVehiculos::Carro)
      .field("Helicoptero", &ControladorVehiculos::Helicoptero);
  NetTable(b)
      .syncVar("VehiculoEquipadoPorAlguien", &ControladorVehiculos::VehiculoEquipadoPorAlguien,
               &ControladorVehiculos::OnEquipar)
      .command("CmdAparecerVehiculo", &ControladorVehiculos::CmdAparecerVehiculo)
      .command("CmdAsignarAutoridad", &ControladorVehiculos::CmdAsignarAutoridad)
      .command("CmdSoltarVehiculo", &ControladorVehiculos::CmdSoltarVehiculo);
}

// --- lifecycle ---

void ControladorVehiculos::OnStartLocalPlayer() { setUpdating(true); }

void ControladorVehiculos::Start() {
  // Other players' copies leave here without subscribing, so a placeholder yields one vehicle and
  // not one per player object.
  if (!isLocalPlayer()) return;
  AdministradorRed = world().find("AdministradorRed");
  auto* red = AdministradorRed ? AdministradorRed->getComponent<rf::AdministradorRed>() : nullptr;
  if (red && red->Canvas) {
    _equiparVehiculo = hijo(red->Canvas->transform(), "Equipar/UIEquiparArma");
    if (GameObject* e = _equiparVehiculo.get()) equipar = e->getComponent<Image>();
  }
  if (red) red->ActivarCanvas(std::nullopt);
  escenaCargada_ = world().sceneLoaded.subscribe(this, [this](const std::string& e) { AlCargarEscena(e); });
  // Started in a map already (a late start): its placeholders are still there.
  const std::string& escena = world().activeSceneName();
  if (escena != "menu" && escena != "salaEspera") AlCargarEscena(escena);
}

void ControladorVehiculos::OnDestroy() {
  world().sceneLoaded.unsubscribe(escenaCargada_);
  // The bindings belong to the shared Input service and would outlive this player with the flying
  // keys in them.
  if (teclasPrevias_) teclasHelicoptero(false);
}

// The host makes the map's vehicles from its placeholders; every peer drops the placeholders.
void ControladorVehiculos::AlCargarEscena(const std::string& escena) {
  if (escena == "menu" || escena == "salaEspera") return;
  const std::pair<const char*, const Template*> tipos[] = {{"carMesh", &Carro}, {"helicopteroMesh", &Helicoptero}};
  for (const auto& [etiqueta, plantilla] : tipos)
    for (GameObject* marcador : world().findGameObjectsWithTag(etiqueta)) {
      // The pose is read before the placeholder is destroyed below. Only the server asks for a
      // vehicle, since the clients receive theirs by spawn.
      if (isServer()) command(&ControladorVehiculos::CmdAparecerVehiculo, *plantilla, marcador->transform().position(),
                              marcador->transform().rotation());
      world().destroy(marcador);
    }
}

// --- creating vehicles (the host's own player only: a template never travels) ---

void ControladorVehiculos::CmdAparecerVehiculo(Template _vehiculo, Vec3 pos, Quat rot) {
  if (!isServer() || !_vehiculo) return;
  GameObject* copia = world().instantiate(_vehiculo, pos, rot);
  if (!copia) return;
  // Stays off until a driver's own peer switches it on in SubirseVehiculo.
  if (GameObject* c = hijo(copia->transform(), "camara")) c->setActive(false);
  StartCoroutine(AparecerTrasEspera(copia));
}

Routine ControladorVehiculos::AparecerTrasEspera(Ref<GameObject> copia) {
  co_await WaitForSecondsRealtime{1};
  GameObject* v = copia.get();
  // The copy is held by Ref across the wait, so one destroyed meanwhile reads as null and is not
  // spawned.
  if (!v || !isServer()) co_return;
  if (world().service<NetworkSystem>().spawn(*v))
    world().log().info("vehicles: " + v->name() + " " + std::to_string(world().service<NetworkSystem>().netIdOf(v)) +
                       " created");
}

void ControladorVehiculos::ReponerVehiculo(const std::string& tipo, const Vec3& pos, const Quat& rot) {
  // Anything other than "helicopter" gives a car.
  const Template& plantilla = tipo == "helicopter" ? Helicoptero : Carro;
  world().log().info("vehicles: a " + tipo + " lost with its driver's connection is replaced");
  command(&ControladorVehiculos::CmdAparecerVehiculo, plantilla, pos, rot);
}

// --- the boarding volume ---

void ControladorVehiculos::OnTriggerEnter(Collider& otro) {
  if (!isLocalPlayer() || _manejandoVehiculo || !otro.gameObject().compareTag("vehiculo")) return;
  if (GameObject* b = _equiparVehiculo.get(); b && !b->activeSelf()) b->setActive(true);
  if (Image* i = equipar.get(); i && i->sprite != equiparVehiculo) i->sprite = equiparVehiculo;
  // The first vehicle touched stays the candidate, even if a second volume is entered before
  // leaving it.
  if (!VehiculoColisionado) VehiculoColisionado = &otro.transform().root().gameObject();
}

void ControladorVehiculos::OnTriggerExit(Collider& otro) {
  if (!isLocalPlayer() || !otro.gameObject().compareTag("vehiculo")) return;
  // Leaving a second vehicle must not hide the button of the first, whose volume still holds the
  // player.
  if (&otro.transform().root().gameObject() != VehiculoColisionado.get() && VehiculoColisionado) return;
  OcultarBotonEquipar();
  VehiculoColisionado = nullptr;
}

void ControladorVehiculos::OcultarBotonEquipar() {
  if (GameObject* b = _equiparVehiculo.get(); b && b->activeSelf()) b->setActive(false);
}

// --- input ---

void ControladorVehiculos::Update() {
  // Only the local player gets in and out: another player's copy sleeps until it becomes ours.
  if (!isLocalPlayer()) {
    setUpdating(false);
    return;
  }
  // Runs before the buttons are read, so a lost vehicle is given up before a press or release is
  // acted on.
  RevisarCarrera();
  const Input& entrada = world().service<Input>();
  if (entrada.getButtonDown("Equipar") && !_manejandoVehiculo)
    if (GameObject* v = VehiculoColisionado.get()) {
      std::string porque;
      IntentarSubirse(*v, porque);
    }
  // The permission comes one second after boarding, so a quick release of the press that boarded
  // does not get off again; a release after that second does.
  if (entrada.getButtonUp("Equipar") && puedeBajarseVehiculo) BajarseVehiculo();
}

// These checks use this peer's copy of the state, which can lag; CmdAsignarAutoridad decides on
// the server. A player without VidaJugador skips the health check.
bool ControladorVehiculos::IntentarSubirse(GameObject& v, std::string& porque) {
  auto* vh = v.getComponent<vehiculo>();
  if (!vh || !esVehiculo(v)) return (porque = "it is no vehicle"), false;
  if (_manejandoVehiculo) return (porque = "the player drives already"), false;
  if (vh->Equipado) return (porque = "somebody drives it"), false;
  if (auto* vida = getComponent<VidaJugador>(); vida && vida->SaludActual() <= 0)
    return (porque = "the player is dead"), false;
  // SubirseVehiculo takes its vehicle from this field, which lets a caller board without the
  // trigger.
  VehiculoColisionado = &v;
  SubirseVehiculo();
  return true;
}

void ControladorVehiculos::camarasJugador(bool activas) {
  if (auto* l = componenteEn<AudioListener>(transform(), "root/camara")) l->setEnabled(activas);
  if (auto* c = componenteEn<Camera>(transform(), "root/camara")) c->setEnabled(activas);
  if (auto* c = componenteEn<Camera>(transform(), "root/camara/camaraArma")) c->setEnabled(activas);
}

// On the desktop Space climbs and C descends while flying; the walking keys come back after.
void ControladorVehiculos::teclasHelicoptero(bool activas) {
  KeyBindings& teclas = world().service<Input>().bindings();
  if (activas && !teclasPrevias_) {
    // The saved table doubles as the flag that the keys are swapped. Testing it keeps a second
    // call from saving the flying keys as the walking ones.
    teclasPrevias_ = std::make_unique<KeyBindings>(teclas);
    teclas.bind("space", {KeyAction{"Correr", {0, 0}}});
    teclas.bind("c", {KeyAction{"Brincar", {0, 0}}});
  } else if (!activas && teclasPrevias_) {
    // Puts the whole table back, so a key rebound during the flight returns to its earlier binding
    // too.
    teclas = *teclasPrevias_;
    teclasPrevias_.reset();
  }
}

void ControladorVehiculos::SubirseVehiculo() {
  GameObject* v = VehiculoColisionado.get();
  if (!v) return;
  // Set without waiting for the server; RevisarCarrera takes it back if the answer goes to another
  // player.
  _manejandoVehiculo = true;
  puedeBajarseVehiculo = false;
  subidaEn_ = world().time().unscaledTime;
  Invoke(&ControladorVehiculos::PermitirBajarseVehiculo, 1);
  camarasJugador(false);
  if (auto* red = AdministradorRed ? AdministradorRed->getComponent<rf::AdministradorRed>() : nullptr)
    red->ActivarCanvas(v->name());
  if (v->name() == "Helicoptero") teclasHelicoptero(true);
  if (GameObject* c = hijo(v->transform(), "camara")) {
    camaraVehiculo = c;
    c->setActive(true);
    // Detached, the camera no longer moves rigidly with the vehicle; it is hung back under it on
    // getting off.
    c->transform().setParent(nullptr);
  }
  world().log().info("vehicles: player " + std::to_string(netId()) + " boards " + v->name() + " " +
                     std::to_string(world().service<NetworkSystem>().netIdOf(v)));
  command(&ControladorVehiculos::CmdAsignarAutoridad, Ref<GameObject>(v), Ref<NetworkIdentity>(identity()));
  vehiculoEquipado = v;
  VehiculoColisionado = nullptr;
}

void ControladorVehiculos::ponerEn(const Vec3& p) {
  // A walk back still under way would carry it off again.
  if (auto* vida = getComponent<VidaJugador>()) vida->TerminarCaminataAqui();
  transform().setPosition(p);
  // Falling speed gathered before the move would otherwise carry on from the new position.
  if (auto* c = getComponent<ControladorJugador>()) c->velocidadCaida = 0;
}

void ControladorVehiculos::BajarseVehiculo() {
  GameObject* v = vehiculoEquipado.get();
  if (!v || !_manejandoVehiculo) return;
  puedeBajarseVehiculo = false;
  ponerEn(v->transform().position() + v->transform().up() * kAlturaBajada);
  // _manejandoVehiculo stays true until this runs, which also blocks boarding in the meantime.
  Invoke(&ControladorVehiculos::DeshabilitarManejandoVehiculo, 0.2f);
}

// Undoes the local half of SubirseVehiculo. vehiculoEquipado stays set, because OnEquipar(false)
// still needs it to place the player.
void ControladorVehiculos::DeshabilitarManejandoVehiculo() {
  GameObject* v = vehiculoEquipado.get();
  if (GameObject* c = camaraVehiculo.get()) {
    c->setActive(false);
    // The camera goes back to the vehicle's origin, ready for the next driver; with the vehicle
    // gone it is only switched off.
    if (v) {
      c->transform().setParent(&v->transform());
      c->transform().setLocalPosition(Vec3(0));
      c->transform().setLocalRotation(math::identity());
    }
  }
  camaraVehiculo = nullptr;
  // Got off by dying: the death camera has the view until the respawn gives it back.
  auto* red = AdministradorRed ? AdministradorRed->getComponent<rf::AdministradorRed>() : nullptr;
  camarasJugador(!(red && red->camaraMuerte && red->camaraMuerte->activeSelf()));
  teclasHelicoptero(false);
  if (v) command(&ControladorVehiculos::CmdSoltarVehiculo, Ref<GameObject>(v));
  puedeBajarseVehiculo = false;
  if (red) red->ActivarCanvas(std::nullopt);
  OcultarBotonEquipar();
  _manejandoVehiculo = false;
  if (v) world().log().info("vehicles: player " + std::to_string(netId()) + " leaves " + v->name());
}

// Two players boarded at once and the server gave it to the other: this one never drove.
void ControladorVehiculos::RevisarCarrera() {
  if (!_manejandoVehiculo) return;
  GameObject* v = vehiculoEquipado.get();
  const vehiculo* vh = v ? v->getComponent<vehiculo>() : nullptr;
  // Driving goes on while the vehicle exists and does not show another driver. For player 7,
  // Equipado false with id 4 is no loss, as the server's answer may still be on its way; Equipado
  // true with id 4 means player 4 won. A vanished vehicle ends the drive as well.
  if (vh && !(vh->Equipado && vh->IdAutoridadJugador != netId())) return;
  // Left pending, these would fire into a later boarding: one would allow getting off early, the
  // other would end the drive.
  CancelInvoke(&ControladorVehiculos::PermitirBajarseVehiculo);
  CancelInvoke(&ControladorVehiculos::DeshabilitarManejandoVehiculo);
  if (GameObject* c = camaraVehiculo.get()) {
    c->setActive(false);
    if (v) c->transform().setParent(&v->transform());
  }
  camaraVehiculo = nullptr;
  camarasJugador(true);
  teclasHelicoptero(false);
  puedeBajarseVehiculo = false;
  if (auto* red = AdministradorRed ? AdministradorRed->getComponent<rf::AdministradorRed>() : nullptr)
    red->ActivarCanvas(std::nullopt);
  _manejandoVehiculo = false;
  vehiculoEquipado = nullptr;
  world().log().info(std::string("vehicles: player ") + std::to_string(netId()) +
                     (v ? " lost the vehicle to another driver" : " lost its vehicle"));
}

// --- the server's side ---

void ControladorVehiculos::CmdAsignarAutoridad(Ref<GameObject> _vehiculo, Ref<NetworkIdentity> _playerIdentity) {
  if (!isServer()) return;
  NetworkIdentity* propia = identity();
  GameObject* v = _vehiculo.get();
  vehiculo* vh = v ? v->getComponent<vehiculo>() : nullptr;
  // A player boards in its own name only, and only what is a vehicle.
  if (!propia || _playerIdentity.get() != propia || !vh) {
    refuseCommand("boarding for another", "refused CmdAsignarAutoridad from player " + std::to_string(netId()) +
                                              ": not its own player or not a vehicle");
    return;
  }
  // Both pressed at once: the first keeps it; the other's peer sees that and gets off.
  if (vh->Equipado && vh->IdAutoridadJugador != propia->netId()) {
    world().log().info("vehicles: " + std::to_string(vh->netId()) + " already driven by " +
                       std::to_string(vh->IdAutoridadJugador) + "; player " + std::to_string(propia->netId()) +
                       " stays on foot");
    return;
  }
  NetworkIdentity* idVehiculo = vh->identity();
  if (!idVehiculo) return;
  // Straight from the last driver to the new one: the last hears it has lost it.
  idVehiculo->assignClientAuthority(propia->ownerConnection());
  world().log().info("vehicles: " + std::to_string(vh->netId()) + " driven by player " + std::to_string(propia->netId()) +
                     " (connection " + std::to_string(propia->ownerConnection()) + ")");
  // Before Equipado: RevisarCarrera reads Equipado with another player's id as a lost race.
  vh->setSyncVar(&vehiculo::IdAutoridadJugador, propia->netId());
  vh->setSyncVar(&vehiculo::Equipado, true);
  // This one lives on the player, and its hook OnEquipar hides that player's body.
  setSyncVar(&ControladorVehiculos::VehiculoEquipadoPorAlguien, true);
}

void ControladorVehiculos::CmdSoltarVehiculo(Ref<GameObject> _vehiculo) {
  if (!isServer()) return;
  GameObject* v = _vehiculo.get();
  vehiculo* vh = v ? v->getComponent<vehiculo>() : nullptr;
  if (!vh) return;
  // Only its driver leaves a vehicle.
  if (vh->IdAutoridadJugador != netId()) {
    refuseCommand("leaving another's vehicle", "refused CmdSoltarVehiculo from player " + std::to_string(netId()) +
                                                   ": vehicle " + std::to_string(vh->netId()) + " is not its own");
    return;
  }
  // IdAutoridadJugador keeps the last driver, so it names the present one only while Equipado is
  // true.
  vh->setSyncVar(&vehiculo::Equipado, false);
  setSyncVar(&ControladorVehiculos::VehiculoEquipadoPorAlguien, false);
  world().log().info("vehicles: " + std::to_string(vh->netId()) + " left by player " + std::to_string(netId()));
}

// --- every peer: the driver's body ---

void ControladorVehiculos::OnEquipar(bool v) {
  VehiculoEquipadoPorAlguien = v;
  GameObject* cuerpo = hijo(transform(), "cuerpo");
  GameObject* camara = hijo(transform(), "root/camara");
  const bool propio = isLocalPlayer();
  if (v) {
    if (cuerpo) cuerpo->setActive(false);
    if (propio) {
      const Vec3 p = transform().position();
      // x and z stay, only the height changes: from y 20 the sum is 10019 and the cap makes it
      // 9900; from y -150 it is 9849 and stands.
      ponerEn({p.x, std::min(p.y + kAlturaAparcado, kAlturaMaximaAparcado), p.z});
    } else if (camara) {
      // The own camera is left out, since camarasJugador switches its components instead.
      camara->setActive(false);
    }
    return;
  }
  if (propio) {
    // BajarseVehiculo already placed the player, but the vehicle may have moved on since; this
    // puts the player above where the vehicle is now.
    if (GameObject* veh = vehiculoEquipado.get())
      ponerEn(veh->transform().position() + veh->transform().up() * kAlturaBajada);
    vehiculoEquipado = nullptr;
    return;  // its own body stays hidden: nobody sees their own

  }
  if (cuerpo) cuerpo->setActive(true);
  if (camara) camara->setActive(true);
}

}  // namespace rf
