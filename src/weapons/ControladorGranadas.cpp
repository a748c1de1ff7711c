/*
 * Runs a player's hand grenades: two kinds with a count each, throwing, switching kind, dropping
 * one and picking them up. Input, counts, selection and the HUD are handled on the owner's client.
 * From there a throw, a drop or the removal of a picked-up grenade goes out as a command, and the
 * server's copy forwards it as a client call that takes a pooled object or gives one back. Start
 * must have run on the local player before its methods find the camera, the sound source and the
 * labels. Copies of other players skip most of that setup and act only through the client calls.
 */
#include "weapons/ControladorGranadas.hpp"

#include "match/AdministradorRed.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"
#include "player/ControladorJugador.hpp"
#include "player/VidaJugador.hpp"
#include "player/Vista.hpp"
#include "weapons/EquiparGranada.hpp"
#include "weapons/Granada.hpp"
#include "weapons/PoolManager.hpp"
#include "weapons/reglasGranadas.hpp"

#include <cmath>

namespace rf {

namespace {

// Null when the path names no child, so callers test the result before using it.
GameObject* hijo(const Transform& t, std::string_view ruta) {
  Transform* h = t.find(ruta);
  return h ? &h->gameObject() : nullptr;
}

// One NaN or infinite component is enough to fail the whole value.
bool finito(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finito(const Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// A hand throw leaves this far ahead of the eyes, so it does not start inside the thrower's body.
constexpr float kSalidaLanzamiento = 0.6f;

void ponerAlfa(Graphic* g, float alfa) {
  if (!g) return;
  g->color.a = alfa;
}

}  // namespace

void ControladorGranadas::describe(TypeBuilder<ControladorGranadas>& b) {
  b.inherit<NetworkBehaviour>()
      .field("equiparGranadaClip", &ControladorGranadas::equiparGranadaClip)
      .field("cambiarGranadaClip", &ControladorGranadas::cambiarGranadaClip);
  // Each action is a pair: the command carries the request to the server, and the client call of
  // the same suffix carries it out on the peers.
  NetTable(b)
      .command("CmdLanzarGranada", &ControladorGranadas::CmdLanzarGranada)
      .clientCall("RpcLanzarGranada", &ControladorGranadas::RpcLanzarGranada)
      .command("CmdSoltarGranada", &ControladorGranadas::CmdSoltarGranada)
      .clientCall("RpcSoltarGranada", &ControladorGranadas::RpcSoltarGranada)
      .command("CmdDestruirGranada", &ControladorGranadas::CmdDestruirGranada)
      .clientCall("RpcDestruirGranada", &ControladorGranadas::RpcDestruirGranada);
}

// --- lifecycle ---

void ControladorGranadas::Awake() {}

// Undoes the sleep Update puts a copy into if it ran before this object became the local player.
void ControladorGranadas::OnStartLocalPlayer() { setUpdating(true); }

void ControladorGranadas::OnEnable() {
  // The event belongs to the world, not to this player, so Morir has to compare the object it
  // receives. The handle kept here is what OnDisable needs to end the subscription.
  morir_ = VidaJugador::OnMorir(world()).subscribe(this, [this](GameObject& obj) { Morir(obj); });
}

void ControladorGranadas::OnDisable() { VidaJugador::OnMorir(world()).unsubscribe(morir_); }

void ControladorGranadas::Start() {
  // Found before the local-player test because copies of other players also take grenades from the
  // pool when a client call arrives.
  poolManager = PoolManager::De(world());
  vista = getComponentInChildren<Vista>(true);
  controladorJugador = getComponent<ControladorJugador>();
  if (!isLocalPlayer()) return;
  vidaJugador = getComponent<VidaJugador>();
  if (GameObject* red = world().find("AdministradorRed")) administradorRed = red->getComponent<AdministradorRed>();
  // Ids start from a value derived from the net id and count up from there.
  idGranada = PrimerIdGranada(netId());
  aud = getComponent<AudioSource>();
  camara = hijo(transform(), "root/camara");
  if (AdministradorRed* red = administradorRed.get())
    if (GameObject* canvas = red->Canvas.get()) {
      objGranadaPrimaria = hijo(canvas->transform(), "Granadas/ImagenGranadaPrimaria");
      objGranadaSecundaria = hijo(canvas->transform(), "Granadas/ImagenGranadaSecundaria");
    }
  if (GameObject* o = objGranadaPrimaria.get()) {
    imgGranadaPrimaria = o->getComponent<Image>();
    if (GameObject* t = hijo(o->transform(), "CantidadGranadasPrimaria")) cantidadGranadasPrimariaUI = t->getComponent<Text>();
  }
  if (GameObject* o = objGranadaSecundaria.get()) {
    imgGranadaSecundaria = o->getComponent<Image>();
    if (GameObject* t = hijo(o->transform(), "CantidadGranadasSecundaria"))
      cantidadGranadasSecundariaUI = t->getComponent<Text>();
  }
  // Comes after the label lookup, since the setter writes the number to the HUD as well as to the
  // field. The player starts with one grenade of each kind.
  _granadasEquipadasPrimaria(1);
  _granadasEquipadasSecundaria(1);
}

void ControladorGranadas::escribir(const Ref<Text>& etiqueta, int valor) {
  if (Text* t = etiqueta.get()) t->text = std::to_string(valor);
}

void ControladorGranadas::_granadasEquipadasPrimaria(int valor) {
  granadasEquipadasPrincipal = valor;
  escribir(cantidadGranadasPrimariaUI, valor);
}

void ControladorGranadas::_granadasEquipadasSecundaria(int valor) {
  granadasEquipadasSecundaria = valor;
  escribir(cantidadGranadasSecundariaUI, valor);
}

bool ControladorGranadas::manejandoVehiculo() const { return controladorJugador && controladorJugador->manejandoVehiculo(); }

// Also false on copies of other players, where Start leaves vidaJugador unset.
bool ControladorGranadas::vivo() const { return vidaJugador && vidaJugador->SaludActual() > 0; }

void ControladorGranadas::reproducir(const ClipRef& clip) {
  AudioSource* a = aud.get();
  if (!a || !clip) return;
  a->playOneShot(clip);
}

std::string ControladorGranadas::linea() const {
  // With net id 7, the first kind selected and one of each held, the line begins "grenades:
  // player=7 kind=primary counts=1/1".
  return "grenades: player=" + std::to_string(netId()) + " kind=" + (PrimariaSeleccionada ? "primary" : "smoke") +
         " counts=" + std::to_string(granadasEquipadasPrincipal) + "/" + std::to_string(granadasEquipadasSecundaria) +
         " nextId=" + std::to_string(idGranada);
}

// --- the frame ---

void ControladorGranadas::Update() {
  // Only the local player throws: another player's copy sleeps until it becomes ours.
  if (!isLocalPlayer()) {
    setUpdating(false);
    return;
  }
  // Returning here also holds the pick-up wait below: it runs down only on frames that reach the
  // end, so not while driving or while the player's camera is disabled.
  if (manejandoVehiculo()) return;
  const AdministradorRed* red = administradorRed.get();
  if (!red || !red->CamaraJugador || !red->CamaraJugador->isActiveAndEnabled()) return;
  const Input& entrada = world().service<Input>();
  if (entrada.getButtonDown("LanzarGranada") && vivo()) LanzarGranada();
  if (entrada.getButtonDown("CambiarGranada")) CambiarGranada();
  if (tiempoEsperaRecogerGranada > 0) tiempoEsperaRecogerGranada -= world().time().deltaTime;
}

// --- throwing ---

void ControladorGranadas::LanzarGranada() {
  if (PrimariaSeleccionada) {
    if (granadasEquipadasPrincipal <= 0) return;
    _granadasEquipadasPrimaria(granadasEquipadasPrincipal - 1);
  } else {
    if (granadasEquipadasSecundaria <= 0) return;
    _granadasEquipadasSecundaria(granadasEquipadasSecundaria - 1);
  }
  GameObject* c = camara.get();
  if (!c) return;
  const Transform& ojos = c->transform();
  Vec3 salida = ojos.position() + ojos.forward() * kSalidaLanzamiento;
  // Against a wall it leaves from just short of it rather than through it.
  if (auto toque = world().service<Physics>().linecast(ojos.position(), salida))
    salida = ojos.position() + ojos.forward() * std::max(0.0f, toque->distance - 0.1f);
  lanzar(salida, false, PrimariaSeleccionada);
}

// A launcher's grenade bursts on contact, is of the first kind whatever is selected, and takes
// nothing from the hand counts.
void ControladorGranadas::ArmaLanzaGranada(const Vec3& posicion) { lanzar(posicion, true, true); }

void ControladorGranadas::lanzar(const Vec3& posicion, bool explotarAlColisionar, bool primaria) {
  GameObject* c = camara.get();
  if (!c) return;
  // The force depends on the pitch of the view, taken as 0 when there is no Vista.
  fuerza = FuerzaLanzamiento(vista ? vista->xRot : 0);
  const Vec3 direccion = controladorJugador ? controladorJugador->direccionCamara : c->transform().forward();
  command(&ControladorGranadas::CmdLanzarGranada, netId(), posicion, c->transform().rotation(), direccion * fuerza,
          explotarAlColisionar, primaria);
}

void ControladorGranadas::CmdLanzarGranada(std::uint32_t netIdEmisor, Vec3 posicion, Quat rotacion, Vec3 direccion,
                                           bool explotarAlColisionar, bool _primariaSeleccionada) {
  // A throw names its own thrower and is one a hand or a launcher can make.
  if (netIdEmisor != netId()) {
    world().log().info("grenades: refused a throw by player " + std::to_string(netId()) + " in the name of player " +
                       std::to_string(netIdEmisor));
    return;
  }
  // Must come before the clamp, which cannot bring a NaN back into range.
  if (!finito(posicion) || !finito(rotacion) || !finito(direccion)) {
    world().log().info("grenades: refused a throw by player " + std::to_string(netId()) + " with values that are not finite");
    return;
  }
  // The cap is the force for a pitch of -90. A longer vector is shortened to it and keeps its
  // direction; a shorter one passes unchanged.
  direccion = math::clampMagnitude(direccion, FuerzaLanzamiento(-90));
  clientCall(&ControladorGranadas::RpcLanzarGranada, netIdEmisor, posicion, rotacion, direccion, explotarAlColisionar,
             _primariaSeleccionada);
}

void ControladorGranadas::RpcLanzarGranada(std::uint32_t netIdEmisor, Vec3 posicion, Quat rotacion, Vec3 direccion,
                                           bool explotarAlColisionar, bool _primariaSeleccionada) {
  // Looked up again here in case the call finds the reference still empty.
  if (!poolManager) poolManager = PoolManager::De(world());
  PoolManager* pool = poolManager.get();
  if (!pool) return;
  const char* tag = _primariaSeleccionada ? "granadaLanzar" : "granadaLanzarHumo";
  GameObject* g = pool->GetPooledObject(tag);
  if (!g) return;
  g->transform().setPositionAndRotation(posicion, rotacion);
  if (Granada* granada = g->getComponent<Granada>()) {
    // A pooled grenade may have been thrown before, so both fields are written on each throw, even
    // when the flag is false.
    granada->netIdEmisor = netIdEmisor;
    granada->explotarAlColisionar = explotarAlColisionar;
  }
  if (Rigidbody* rb = g->getComponent<Rigidbody>()) {
    // Clears motion left over from an earlier use; otherwise the new force would add to it.
    rb->setVelocity({0, 0, 0});
    rb->setAngularVelocity({0, 0, 0});
    rb->addForce(direccion, ForceMode::Force);
    rb->addTorque(g->transform().forward() * 5.0f, ForceMode::Force);
  }
  world().log().info(std::string("grenade: player ") + std::to_string(netIdEmisor) + " throws " + tag +
                     (explotarAlColisionar ? " from a launcher" : ""));
}

// --- choosing the kind ---

void ControladorGranadas::CambiarGranada() {
  PrimariaSeleccionada = !PrimariaSeleccionada;
  Image* prim = imgGranadaPrimaria.get();
  Image* sec = imgGranadaSecundaria.get();
  // The selection has already flipped above, so with either icon missing only the HUD change is
  // skipped.
  if (prim && sec) {
    auto* rp = prim->getComponent<RectTransform>();
    auto* rs = sec->getComponent<RectTransform>();
    if (rp && rs) {
      const Vec2 p = rp->anchoredPosition();
      rp->setAnchoredPosition(rs->anchoredPosition());
      rs->setAnchoredPosition(p);
    }
    // The icon at full alpha is the one shown as selected until now. If the primary's alpha is 1
    // the secondary becomes the chosen one; if it is 0.5 the primary does. This reads the icons,
    // not PrimariaSeleccionada, so their starting alphas must match the starting selection.
    const bool primariaElegida = prim->color.a != 1.0f;
    Image* elegida = primariaElegida ? prim : sec;
    Image* otra = primariaElegida ? sec : prim;
    Text* textoElegida = (primariaElegida ? cantidadGranadasPrimariaUI : cantidadGranadasSecundariaUI).get();
    Text* textoOtra = (primariaElegida ? cantidadGranadasSecundariaUI : cantidadGranadasPrimariaUI).get();
    ponerAlfa(elegida, 1);
    elegida->transform().setLocalScale({1, 1, 1});
    ponerAlfa(otra, 0.5f);
    otra->transform().setLocalScale({0.7f, 0.7f, 0.7f});
    // The comma keeps both assignments under the one null test.
    if (textoElegida) textoElegida->fontSize = 32, ponerAlfa(textoElegida, 1);
    if (textoOtra) textoOtra->fontSize = 28, ponerAlfa(textoOtra, 0.5f);
  }
  reproducir(cambiarGranadaClip);
}

// --- death ---

void ControladorGranadas::SoltarGranada(const Vec3& posicion) {
  // At most one grenade is dropped, however many were held, and only of the first kind.
  if (granadasEquipadasPrincipal > 0) {
    // It falls to the ground under the body (the player itself is not in the way of its own rays).
    Vec3 suelo = posicion;
    // The ray reaches 5 units down, and the grenade rests 0.15 above the hit. With ground at
    // height 2 it lies at 2.15; with no hit it stays at the given position.
    if (auto toque = world().service<Physics>().raycast(posicion, {0, -1, 0}, 5)) suelo = toque->point + Vec3{0, 0.15f, 0};
    command(&ControladorGranadas::CmdSoltarGranada, suelo, idGranada);
  }
  // The count goes back to one whether it was zero or several. The second kind keeps its count.
  _granadasEquipadasPrimaria(1);
  ++idGranada;
}

void ControladorGranadas::CmdSoltarGranada(Vec3 posicion, std::int32_t id) {
  if (!finito(posicion)) {
    world().log().info("grenades: refused a drop by player " + std::to_string(netId()) + " at a position that is not finite");
    return;
  }
  clientCall(&ControladorGranadas::RpcSoltarGranada, posicion, id);
}

void ControladorGranadas::RpcSoltarGranada(Vec3 posicion, std::int32_t id) {
  if (!poolManager) poolManager = PoolManager::De(world());
  PoolManager* pool = poolManager.get();
  if (!pool) return;
  GameObject* g = pool->GetPooledObject("granadaEquipar");
  if (!g) return;
  g->transform().setPositionAndRotation(posicion, math::identity());
  // Replaces any id from an earlier use of the pooled object; RpcDestruirGranada finds the grenade
  // by this number.
  if (EquiparGranada* e = g->getComponent<EquiparGranada>()) e->id = id;
  world().log().info("grenade: player " + std::to_string(netId()) + " dropped grenade " + std::to_string(id));
}

void ControladorGranadas::Morir(GameObject& obj) {
  // Puts the selection back to the first kind when this player dies; deaths of others are ignored.
  if (&obj == &gameObject() && !PrimariaSeleccionada) CambiarGranada();
}

// --- picking up ---

void ControladorGranadas::OnTriggerEnter(Collider& otro) {
  if (!isLocalPlayer() || !vivo() || tiempoEsperaRecogerGranada > 0) return;
  const std::string& nombre = otro.gameObject().name();
  const bool primaria = nombre == "granadaEquipar";
  if (!primaria && nombre != "granadaEquiparHumo") return;
  // Only a grenade starts the wait: a dead player's weapon lies on the same spot, and its volume
  // entered in the same frame would otherwise swallow the grenade's one enter.
  tiempoEsperaRecogerGranada = 0.1f;
  const int cuenta = primaria ? granadasEquipadasPrincipal : granadasEquipadasSecundaria;
  // Leaves before the command is sent, so a player at the limit leaves the grenade on the ground.
  // One below the limit can still take it.
  if (cuenta > kMaximoGranadasPorTipo - 1) return;
  EquiparGranada* e = otro.gameObject().getComponent<EquiparGranada>();
  if (!e) return;
  // Sent with the grenade's own id, not idGranada, so the peers remove the one touched. The count
  // rises at once, without waiting for an answer.
  command(&ControladorGranadas::CmdDestruirGranada, e->id);
  if (primaria) _granadasEquipadasPrimaria(cuenta + 1);
  else _granadasEquipadasSecundaria(cuenta + 1);
  ++idGranada;
  reproducir(equiparGranadaClip);
  world().log().info("grenade: player " + std::to_string(netId()) + " picked up grenade " + std::to_string(e->id));
}

void ControladorGranadas::CmdDestruirGranada(std::int32_t id) { clientCall(&ControladorGranadas::RpcDestruirGranada, id); }

void ControladorGranadas::RpcDestruirGranada(std::int32_t id) {
  for (GameObject* g : world().findGameObjectsWithTag("granada")) {
    EquiparGranada* e = g->getComponent<EquiparGranada>();
    if (!e || e->id != id) continue;
    if (!poolManager) poolManager = PoolManager::De(world());
    // The object's name serves as the pool key, so a grenade must keep the name it was pooled
    // under. Without a pool it is only hidden.
    if (PoolManager* pool = poolManager.get()) pool->ReturnPooledObject(g->name(), g);
    else g->setActive(false);
    return;
  }
}

}  // namespace rf
