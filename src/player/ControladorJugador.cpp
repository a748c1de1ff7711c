#include "player/ControladorJugador.hpp"

#include "match/AdministradorRed.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/contact.hpp"
#include "platform/physics/physics.hpp"
#include "platform/tween/tween_service.hpp"
#include "platform/ui/image.hpp"
#include "player/FloatingJoystick.hpp"
#include "player/HeadBob.hpp"
#include "player/PropulsorJugador.hpp"
#include "player/VidaJugador.hpp"
#include "vehicles/ControladorVehiculos.hpp"

#include <algorithm>
#include <cmath>

namespace rf {

namespace {

constexpr float kTopeAscenso = 6;             // fastest climb on the jetpack, m/s
constexpr float kVentanaBrinco = 0.1f;        // seconds after asking in which a jump may start
constexpr float kEsperaEntreBrincos = 0.3f;   // seconds between jumps
constexpr float kVelocidadMaximaAgacharse = 7; // crouching is refused at this speed or faster
constexpr float kCaidaDuraAterrizaje = -5;    // landing faster than this makes the landing sound
constexpr float kInclinacionMinimaBrinco = 5; // degrees from level that count as a slope to jump off
constexpr float kSegundosEscalar = 0.2f;      // the crouch and stand animation

}  // namespace

void ControladorJugador::describe(TypeBuilder<ControladorJugador>& b) {
  b.inherit<NetworkBehaviour>()
      .field("velocidadAgachado", &ControladorJugador::velocidadAgachado)
      .field("velocidadCaminar", &ControladorJugador::velocidadCaminar)
      .field("velocidadCorrer", &ControladorJugador::velocidadCorrer)
      .field("gravedad", &ControladorJugador::gravedad)
      .field("fuerzaBrinco", &ControladorJugador::fuerzaBrinco)
      .field("clipBrincar", &ControladorJugador::clipBrincar)
      .field("clipCaer", &ControladorJugador::clipCaer)
      .order(-100);  // moves the camera rig before the look turns it
  NetTable(b)
      .command("CmdAgacharse", &ControladorJugador::CmdAgacharse)
      .clientCall("RpcAgacharse", &ControladorJugador::RpcAgacharse)
      .command("CmdReincorporarse", &ControladorJugador::CmdReincorporarse)
      .clientCall("RpcReincorporarse", &ControladorJugador::RpcReincorporarse);
}

void ControladorJugador::Awake() {
  characterController = getComponent<CharacterController>();
  vidaJugador = getComponent<VidaJugador>();
  propulsorJugador = getComponent<PropulsorJugador>();
  if (Transform* t = transform().find("cuerpo")) cuerpo = &t->gameObject();
  if (Transform* t = transform().find("root")) camara = &t->gameObject();
  if (Transform* t = transform().find("brincar")) AudioSourceBrincarCaer = t->gameObject().getComponent<AudioSource>();
}

void ControladorJugador::Start() {
  if (GameObject* j = world().findByPath("Canvas/Floating Joystick")) floatingJoystick = j->getComponent<FloatingJoystick>();
  administradorRed = world().findObjectOfType<AdministradorRed>(true);
  // This player's own camera bob: with several players on a peer the first one found might be
  // another player's.
  headBob = getComponentInChildren<HeadBob>(true);
  if (!headBob) headBob = world().findObjectOfType<HeadBob>();
  velocidadJugador = velocidadAgachado;
  velocidadMaximaPresicion = velocidadAgachado;
  if (AdministradorRed* red = administradorRed.get(); red && red->Canvas)
    if (Transform* gauge = red->Canvas->transform().find("Volar/progresoRadial")) {
      ProgresoRadial = &gauge->gameObject();
      if (Transform* barra = gauge->find("barraCarga")) ValorProgresorRadial = barra->gameObject().getComponent<Image>();
    }
  if (Image* barra = ValorProgresorRadial.get()) {
    barra->type = ImageType::Filled;  // a radial gauge, whatever the scene says
    barra->fillMethod = FillMethod::Radial360;
    barra->setFillAmount(1);
  }
}

float ControladorJugador::salud() const { return vidaJugador ? static_cast<float>(vidaJugador->SaludActual()) : 1.0f; }

bool ControladorJugador::manejandoVehiculo() const {
  // Asked several times a frame: the component is looked up once, as it comes with the template.
  if (!vehiculosBuscados_) {
    vehiculos_ = getComponent<ControladorVehiculos>();
    vehiculosBuscados_ = true;
  }
  const ControladorVehiculos* v = vehiculos_.get();
  return v && v->manejandoVehiculo();
}

bool ControladorJugador::agachado() const {
  return characterController && characterController->height != kAlturaDePie;
}

void ControladorJugador::fijarRelleno() {
  if (Image* barra = ValorProgresorRadial.get()) barra->setFillAmount(1 - tiempoVolando / kSegundosVuelo);
}

void ControladorJugador::Update() {
  // Only the owner moves its player; the other copies follow the replicated transform.
  if (!isLocalPlayer()) return;
  if (manejandoVehiculo() || moverNavmeshAgent) return;
  CharacterController* cc = characterController.get();
  if (!cc || !cc->isActiveAndEnabled()) return;  // the waiting room, a walk back
  const Input& entrada = world().service<Input>();
  const float dt = world().time().deltaTime;
  const bool enSuelo = cc->isGrounded();
  const bool vivo = salud() > 0;
  FloatingJoystick* joystick = floatingJoystick.get();

  if (HeadBob* bob = headBob.get()) bob->corriendo = joystick && joystick->Top;

  movimientoHorizontal = vivo && joystick ? joystick->horizontal() : 0;
  movimientoVertical = vivo && joystick ? joystick->vertical() : 0;
  EstaMoviendoce = movimientoHorizontal != 0 || movimientoVertical != 0;
  entradaJugador = math::clampMagnitude(Vec3{movimientoHorizontal, 0, movimientoVertical}, 1);

  if (GameObject* rig = camara.get()) {
    Transform& t = rig->transform();
    direccionCamara = t.forward();
    Quat r = t.localRotation();
    r.x = 0;
    r.z = 0;
    t.setLocalRotation(r);
    q = t.localRotation();
    camForward = t.forward();
    camRight = t.right();
  }
  const Vec3 horizontal = (camRight * entradaJugador.x + camForward * entradaJugador.z) * velocidadJugador;
  movimientoJugador = {horizontal.x, movimientoJugador.y, horizontal.z};

  if (entrada.getButtonDown("Volar") && tiempoVolando < kSegundosVuelo && vivo && puedeVolar) {
    estaVolando = true;
    if (agachado()) Reincorporarse();
  }
  if (entrada.getButton("Volar") && tiempoVolando < kSegundosVuelo && puedeVolarNuevamente && vivo && puedeVolar) {
    if (propulsorJugador) propulsorJugador->CambiarEstadoPropulsor(true);
    velocidadJugador = velocidadCaminar;
    velocidadCaida = std::min((enSuelo ? 0 : velocidadCaida) + gravedad * 0.5f * dt, kTopeAscenso);
    movimientoJugador.y = velocidadCaida;
    tiempoVolando += dt;
    if (tiempoVolando >= kSegundosVuelo) StartCoroutine(PermitirVolar());
  } else {
    if (propulsorJugador) propulsorJugador->CambiarEstadoPropulsor(false);
    Gravedad(enSuelo);
    Habilidades(enSuelo);
    tiempoVolando = std::max(0.0f, tiempoVolando - dt / kSegundosVuelo);
  }
  fijarRelleno();

  mover(*cc, movimientoJugador * dt);

  // The crosshair reads it once it exists.
  apuntandoEstable = cc->isGrounded() && std::abs(movimientoJugador.x) <= velocidadMaximaPresicion &&
                     std::abs(movimientoJugador.z) <= velocidadMaximaPresicion;

  if (entrada.getButtonDown("Agacharse") && vivo) {
    if (agachado())
      Reincorporarse();
    else if (cc->isGrounded() && math::magnitude(cc->velocity()) < kVelocidadMaximaAgacharse)
      Agacharse();
  }
}

// --- standing still ---

bool ControladorJugador::puedeOmitirMovimiento(const CharacterController& cc, const Vec3& paso) const {
  // Only straight down (the push that keeps it on the ground) or nothing at all.
  if (!reposo_ || paso.x != 0 || paso.z != 0 || paso.y > 0) return false;
  if (segundosReposo_ >= kSegundosReposo) return false;
  // Moved, turned, crouched or reparented since: the ground must be found again.
  if (cc.height != alturaReposo_ || transform().position() != posicionReposo_ ||
      transformSignature(transform()) != firmaReposo_)
    return false;
  // Ground that can move, vanish or stop colliding may leave it in the air. (A shape edited in
  // place is caught by the periodic move.)
  const int capa = gameObject().layer();
  if (capa != capaReposo_) return false;
  const Physics& fisica = world().service<Physics>();
  for (const Apoyo& a : apoyos_) {
    const Collider* c = a.collider.get();
    if (!c || !c->isActiveAndEnabled() || c->isTrigger || c->attachedRigidbody() || c->gameObject().layer() != a.capa ||
        fisica.getIgnoreLayerCollision(capa, a.capa) || transformSignature(c->transform()) != a.firma)
      return false;
  }
  return true;
}

void ControladorJugador::mover(CharacterController& cc, const Vec3& paso) {
  if (puedeOmitirMovimiento(cc, paso)) {
    segundosReposo_ += world().time().deltaTime;
    ++ahorrados_;
    return;
  }
  ++barridos_;
  const Vec3 desde = transform().position();
  apoyosPrevios_.swap(apoyos_);
  apoyos_.clear();
  recogiendoApoyos_ = true;
  cc.move(paso);
  recogiendoApoyos_ = false;
  // The physics takes over a moved collider at its next fixed step, so a move in between may
  // still stand on where the ground was: the same ground must be met again across a fixed step.
  const double pasoFijo = world().time().fixedTime;
  const bool sueloAsentado = pasoFijo > pasoFijoMovimiento_ && mismosApoyos();
  pasoFijoMovimiento_ = pasoFijo;
  // At rest only when the move met nothing but the ground and did not shift by a hair.
  reposo_ = sueloAsentado && cc.isActiveAndEnabled() && cc.collisionFlags() == kCollidedBelow && !apoyos_.empty() &&
            transform().position() == desde;
  posicionReposo_ = transform().position();
  firmaReposo_ = transformSignature(transform());
  alturaReposo_ = cc.height;
  capaReposo_ = gameObject().layer();
  segundosReposo_ = 0;
}

bool ControladorJugador::mismosApoyos() const {
  if (apoyos_.size() != apoyosPrevios_.size()) return false;
  for (std::size_t i = 0; i < apoyos_.size(); ++i)
    if (apoyos_[i].collider.get() != apoyosPrevios_[i].collider.get() || apoyos_[i].firma != apoyosPrevios_[i].firma)
      return false;
  return true;
}

void ControladorJugador::OnControllerColliderHit(const ControllerColliderHit& hit) {
  if (!recogiendoApoyos_ || !hit.collider) return;
  apoyos_.push_back({hit.collider, transformSignature(hit.collider->transform()), hit.collider->gameObject().layer()});
}

void ControladorJugador::Gravedad(bool enSuelo) {
  CharacterController& cc = *characterController;
  const float dt = world().time().deltaTime;
  if (enSuelo) {
    AudioSource* fuente = AudioSourceBrincarCaer.get();
    if (!previousGrounded && fuente && !fuente->isPlaying() && velocidadPreviaCaida < kCaidaDuraAterrizaje) {
      fuente->setClip(clipCaer);
      fuente->play();
      brincando = false;
      if (HeadBob* bob = headBob.get()) bob->brincando = false;
    }
    velocidadCaida = gravedad * -6 * dt;  // a small push that keeps the controller on the ground
    estaVolando = false;
  } else {
    velocidadCaida -= gravedad * dt;
  }
  movimientoJugador.y = velocidadCaida;
  previousGrounded = enSuelo;
  velocidadPreviaCaida = cc.velocity().y;
}

void ControladorJugador::Brincar() {
  brincando = false;
  velocidadCaida = fuerzaBrinco;
  movimientoJugador.y = fuerzaBrinco;
  tiempoDeEsperaEntreBrincos = kEsperaEntreBrincos;
}

void ControladorJugador::Habilidades(bool enSuelo) {
  const Input& entrada = world().service<Input>();
  const float dt = world().time().deltaTime;
  AudioSource* fuente = AudioSourceBrincarCaer.get();

  if (entrada.getButton("Brincar") && salud() > 0 && tiempoDeEsperaEntreBrincos <= 0) {
    brincando = true;
    if (HeadBob* bob = headBob.get()) bob->brincando = true;
    tiempoEntreActivarBrincoYBrincar = 0;
    if (agachado()) Reincorporarse();
  }
  if (brincando && tiempoEntreActivarBrincoYBrincar <= kVentanaBrinco) {
    if (enSuelo) {
      Brincar();
      if (fuente && !fuente->isPlaying()) {
        fuente->setClip(clipBrincar);
        fuente->play();
      }
    } else {
      // Sliding down a slope the controller reports no ground: a jump off the slope is allowed.
      const CharacterController& cc = *characterController;
      const Vec3 pies = transform().position() + cc.center - Vec3{0, cc.height * 0.5f, 0};
      const std::optional<RaycastHit> rayo =
          world().service<Physics>().raycast(pies - Vec3{0, 0.1f, 0}, vec3::down, 0.5f);
      if (rayo && math::angle(rayo->normal, vec3::up) > kInclinacionMinimaBrinco) {
        Brincar();
        if (fuente) fuente->play();
      }
    }
  }

  const bool top = floatingJoystick && floatingJoystick->Top;
  if (!top || estaVolando || entrada.getButton("Disparar")) {
    velocidadJugador = agachado() ? velocidadAgachado : velocidadCaminar;
  } else {
    if (agachado()) Reincorporarse();
    velocidadJugador = velocidadCorrer;
  }
  tiempoDeEsperaEntreBrincos -= dt;
  tiempoEntreActivarBrincoYBrincar += dt;
}

// --- crouch and stand ---

void ControladorJugador::Agacharse() {
  if (RutinaEscalar(kAlturaAgachado) && isOwned()) command(&ControladorJugador::CmdAgacharse);
}

void ControladorJugador::Reincorporarse() {
  if (RutinaEscalar(kAlturaDePie) && isOwned()) command(&ControladorJugador::CmdReincorporarse);
}

void ControladorJugador::CmdAgacharse() { clientCall(&ControladorJugador::RpcAgacharse); }
void ControladorJugador::RpcAgacharse() { RutinaEscalar(kAlturaAgachado); }
void ControladorJugador::CmdReincorporarse() { clientCall(&ControladorJugador::RpcReincorporarse); }
void ControladorJugador::RpcReincorporarse() { RutinaEscalar(kAlturaDePie); }

bool ControladorJugador::RutinaEscalar(float valorFinal) {
  CharacterController* cc = characterController.get();
  if (!cc) return false;
  // Already on its way there (asked again every frame while running crouched, and by the echo
  // of the owner's own message): restarting would never let it arrive.
  if (escalado_.active() && alturaObjetivo_ == valorFinal) return false;
  if (!escalado_.active() && cc->height == valorFinal) return false;
  escalado_.kill();
  alturaObjetivo_ = valorFinal;
  Ref<CharacterController> ref = cc;
  auto fijar = [ref](float altura) {
    if (CharacterController* c = ref.get()) c->setHeight(altura);
  };
  escalado_ = world().service<TweenService>().value(cc->height, valorFinal, kSegundosEscalar, fijar);
  escalado_.onComplete([ref, valorFinal] {
    if (CharacterController* c = ref.get()) c->setHeight(valorFinal);
  }).bindTo(this);
  return true;
}

// --- jetpack ---

Routine ControladorJugador::PermitirVolar() {
  puedeVolarNuevamente = false;
  if (Image* barra = ValorProgresorRadial.get()) barra->color = Color::red();
  co_await WaitForSeconds{1};
  puedeVolarNuevamente = true;
  if (Image* barra = ValorProgresorRadial.get()) barra->color = Color::white();
}

void ControladorJugador::CambiarVelocidadMovimiento(float velocidad) {
  velocidadCaminar = velocidad;
  velocidadCorrer = velocidad + 3;
}

void ControladorJugador::AsignarPuedeVolarJugadorLocal(World& world, bool estado) {
  for (ControladorJugador* c : world.findObjectsOfType<ControladorJugador>(true))
    if (c->isLocalPlayer()) c->onOffVuelo(estado);
}

}  // namespace rf
