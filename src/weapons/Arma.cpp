/*
 * Runs a weapon for the player who carries it: reads the buttons, casts the rays of a shot, deals
 * the damage and moves the weapon for recoil, reload and zoom. Update hands over to OnShot,
 * OnReload, OnZoomIn and OnZoomOut, whose longer motions are coroutines. They share flags such as
 * haciendoZoom and RecargaCompletada that hold back shots during a motion. OnEquip must find the
 * shoulder and the camera before the weapon can fire, and OnSoltar returns it to the world. Shots,
 * reloads and impacts are passed to the carrier's ControladorArmas.
 */
#include "weapons/Arma.hpp"

#include "agents/Agente.hpp"
#include "match/AdministradorRed.hpp"
#include "match/ControladorPartidaGlobal.hpp"
#include "platform/audio/audio_fields.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/line_renderer.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "player/ControladorJugador.hpp"
#include "player/TouchField.hpp"
#include "player/VidaJugador.hpp"
#include "player/Vista.hpp"
#include "ui/Crosshair.hpp"
#include "weapons/ControladorArmas.hpp"
#include "weapons/ControladorGranadas.hpp"
#include "vehicles/vehiculo.hpp"

#include <cmath>

namespace rf {

namespace {

constexpr int kCapaArmaCamara = 8;  // drawn by the weapon camera
constexpr int kCapaMundo = 10;
// Far-off place where ReiniciarPosicion puts a player's own copies.
const Vec3 kParking{9999, 9999, 9999};

// Null stands both for an empty reference and for an object without the component, so callers need
// a single test.
template <class T>
T* componenteEn(const Ref<GameObject>& go) {
  GameObject* g = go.get();
  return g ? g->getComponent<T>() : nullptr;
}

GameObject* hijo(const Transform& t, std::string_view ruta) {
  Transform* h = t.find(ruta);
  return h ? &h->gameObject() : nullptr;
}

void jugarParticulas(const Ref<GameObject>& go) {
  if (auto* p = componenteEn<ParticleSystem>(go)) p->play();
}
void pararParticulas(const Ref<GameObject>& go) {
  if (auto* p = componenteEn<ParticleSystem>(go)) p->stop();
}

}  // namespace

void Arma::describe(TypeBuilder<Arma>& b) {
  b.field("id", &Arma::id)
      .field("nombre", &Arma::nombre)
      .field("daño", &Arma::daño)
      .field("MunicionActual", &Arma::MunicionActual)
      .field("MunicionMaximaActual", &Arma::MunicionMaximaActual)
      .field("MunicionReserva", &Arma::MunicionReserva)
      .field("MunicionMaximaReserva", &Arma::MunicionMaximaReserva)
      .field("Zoom", &Arma::Zoom)
      .field("TiempoEntreDisparos", &Arma::TiempoEntreDisparos)
      .field("margenEntreDisparos", &Arma::margenEntreDisparos)
      .field("tiempoEnRecargar", &Arma::tiempoEnRecargar)
      .field("reproducirEfectoDistorsion", &Arma::reproducirEfectoDistorsion)
      .field("reproducirEfectoLinea", &Arma::reproducirEfectoLinea)
      .field("sensibilidadZoom", &Arma::sensibilidadZoom)
      .field("posicion", &Arma::posicion)
      .field("rotacion", &Arma::rotacion)
      .field("posicionEspalda", &Arma::posicionEspalda)
      .field("rotacionEspalda", &Arma::rotacionEspalda)
      .field("posicionZoom", &Arma::posicionZoom)
      .field("rotacionZoom", &Arma::rotacionZoom)
      .field("posicionZoomIn", &Arma::posicionZoomIn)
      .field("AudioDisparar", &Arma::AudioDisparar)
      .field("AudioSinMunicion", &Arma::AudioSinMunicion)
      .field("AudioZoom", &Arma::AudioZoom)
      .field("casquilloBala", &Arma::casquilloBala)
      .field("UIArma", &Arma::UIArma)
      .field("UIZoom", &Arma::UIZoom)
      .field("mira", &Arma::mira)
      .field("gradosLadearCamaraAlDisparar", &Arma::gradosLadearCamaraAlDisparar)
      .field("velocidadLadearCamaraAlDisparar", &Arma::velocidadLadearCamaraAlDisparar)
      .field("direccionAleatoriaLadearCamara", &Arma::direccionAleatoriaLadearCamara)
      .field("escalarUIZoomAlLadearCamara", &Arma::escalarUIZoomAlLadearCamara)
      .field("velocidad", &Arma::velocidad)
      .field("clonadaPorCodigo", &Arma::clonadaPorCodigo)
      .field("hacerZoomAlDisparar", &Arma::hacerZoomAlDisparar)
      .field("hacerZoomYDispararAlSoltar", &Arma::hacerZoomYDispararAlSoltar)
      .field("DistanciaRetroceso", &Arma::DistanciaRetroceso)
      .field("tiempoRetrosesoArma", &Arma::tiempoRetrosesoArma);
}

// --- lifecycle ---

void Arma::Awake() {
  // Update has work only while the weapon is carried: equipping switches it on.
  setUpdating(EstaEquipada);
  if (GameObject* r = hijo(transform(), "audioSourceRecargar")) AudSourceRecargar = r->getComponent<AudioSource>();
  const auto* partida = world().findObjectOfType<ControladorPartidaGlobal>(true);
  // In these modes a weapon not cloned by code removes itself. The return is needed because
  // destroy does not end this method, and the set-up below would go on for a weapon about to
  // vanish.
  if (partida && ModoSinArmasEnMapa(partida->modoJuego)) {
    if (!clonadaPorCodigo) {
      world().destroy(&gameObject());
      return;
    }
    if (partida->modoJuego == ControladorPartidaGlobal::modosJuego::SnipersOnly) daño = kDañoSnipersOnly;
  }
  // The starting material is the yardstick by which OnEnable and OnSoltar tell whether the weapon
  // wears another one.
  if (auto* r = gameObject().getComponentInChildren<MeshRenderer>(true)) matNormal = r->sharedMaterial();
  // Half the spread is kept for zoomed shots, so 0.04 becomes 0.02; OnZoomIn and OnZoomOut switch
  // margenEntreDisparosActual between the two.
  margenEntreDisparosMinimo = margenEntreDisparos * 0.5f;
  margenEntreDisparosActual = margenEntreDisparos;
}

// Every HUD reference is found by its path under the canvas. A missing canvas or child leaves the
// reference empty, which the methods using it allow for.
void Arma::buscarHUD() {
  if (GameObject* red = world().find("AdministradorRed")) administradorRed = red->getComponent<AdministradorRed>();
  AdministradorRed* red = administradorRed.get();
  Canvas = red ? red->Canvas : Ref<GameObject>();
  GameObject* canvas = Canvas.get();
  if (!canvas) return;
  const Transform& c = canvas->transform();
  if (GameObject* t = hijo(c, "Touchfield")) touchField = t->getComponent<TouchField>();
  if (GameObject* b = hijo(c, "ZoomCancelar")) {
    BotonQuitarZoom = b;
    imagenBotonQuitarZoom = b->getComponent<Image>();
  }
  if (GameObject* t = hijo(c, "FondoArmas/MunicionPrimaria")) UIMunicionActual = t->getComponent<Text>();
  if (GameObject* t = hijo(c, "FondoArmas/MunicionSecundaria")) UIMunicionReserva = t->getComponent<Text>();
  if (GameObject* z = hijo(c, "zoom")) {
    ObjZoomCanvas = z;
    UIZoomCanvas = z->getComponent<Image>();
  }
  if (GameObject* e = hijo(c, "Equipar/UIEquiparArma")) {
    UIEquiparArma = e;
    ImagenUIEquiparArma = e->getComponent<Image>();
  }
}

void Arma::Start() {
  buscarHUD();
  if (GameObject* z = ObjZoomCanvas.get(); z && z->activeSelf() && !ZoomActivado) z->setActive(false);
  if (GameObject* e = UIEquiparArma.get(); e && !EstaEquipada) e->setActive(false);
  if (GameObject* e = hijo(transform(), "efectos")) {
    efectos = e;
    efectoHumo = hijo(e->transform(), "humo");
    efectoDestello = hijo(e->transform(), "destello");
    efectoDistorsion = hijo(e->transform(), "distorsion");
    efectoLinea = hijo(e->transform(), "linea");
  }
  mesh = hijo(transform(), "mesh");
  // The weapon's value is a factor on the player's preference: 2 with the default 0.03 gives 0.06.
  // It is multiplied in place, so a second run would apply the preference twice.
  sensibilidadZoom *= world().service<Preferences>().getFloat("sensibilidadMirilla", 0.03f);
  // ReiniciarPosicion brings the weapon back to this world pose, except that a player's own copy
  // takes only the rotation from it.
  posicionInicial = transform().position();
  rotacionInicial = transform().rotation();
  ControladorArmas::ActualizarArmas(world());
  RecargaCompletada = true;
  // The order of the audio sources on the object matters: the first plays shots, the second the
  // zoom and the falling case.
  const std::vector<AudioSource*> fuentes = gameObject().getComponents<AudioSource>();
  if (!fuentes.empty()) AudSourceDisparo = fuentes[0];
  if (fuentes.size() > 1) AudSourceZoomYCasquilloBala = fuentes[1];
  Invoke(&Arma::TiempoEsperaTrasHabilitarTranscurrido, 0.4f);
  if (!EstaEquipada) ReiniciarUIMunicion();
}

void Arma::OnEnable() {
  if (!EstaEquipada || !jugador) return;
  if (ControladorJugador* m = movimientoPortador()) m->CambiarVelocidadMovimiento(velocidad);
  const bool invisible = portadorInvisible();
  auto* r = gameObject().getComponentInChildren<MeshRenderer>(true);
  const bool normal = !r || r->sharedMaterial() == matNormal;
  if (invisible && normal) HacerInvisible();
  if (!invisible && !normal) QuitarInvisibilidad();
  // OnShot refuses to fire while this is false, so a weapon just enabled stays silent for 0.4 s.
  tiempoEsperaTrasHabilitarTranscurrido = false;
  Invoke(&Arma::TiempoEsperaTrasHabilitarTranscurrido, 0.4f);
  // RutinaRetroceso moves this joint in steps, and one cut short would leave it out of place.
  if (GameObject* h = HombroDerecho.get()) h->transform().setLocalPosition(posOriginal);
}

void Arma::OnDisable() {
  // The child is taken by its index, so reordering the weapon's children changes which one is
  // shown here.
  if (Transform* t = transform().child(2)) t->gameObject().setActive(true);
  // A weapon disabled halfway through a zoom would otherwise leave the camera with the narrowed
  // view.
  if (Camera* c = cam.get()) c->fieldOfView = kCampoVisionNormal;
  if (jugador) vistaCambiarSensibilidad(0);
}

void Arma::OnDestroy() {
  // While the world quits, the objects reached below may already be gone.
  if (world().isQuitting()) return;
  ControladorArmas::ActualizarArmas(world(), this);
  // The equip picture belongs to the shared canvas, so only the carried weapon clears it; another
  // one being destroyed must leave it alone.
  if (Image* i = ImagenUIEquiparArma.get(); i && EstaEquipada) i->sprite.clear();
  if (GameObject* e = UIEquiparArma.get(); e && EstaEquipada) e->setActive(false);
  if (Camera* c = cam.get()) c->fieldOfView = kCampoVisionNormal;
}

// --- ammunition ---

bool Arma::AgregarMunicion(int municion) {
  // No value means the rounds were not taken: the reserve stays as it was and false tells the
  // caller.
  const std::optional<int> r = ReservaTrasAgregar(MunicionReserva, MunicionMaximaReserva, municion);
  if (!r) return false;
  MunicionReserva = *r;
  return true;
}

void Arma::RellenarMunicion() {
  MunicionActual = MunicionMaximaActual;
  MunicionReserva = MunicionMaximaReserva;
}

void Arma::ActualizarMunicionEnPantalla() {
  if (Text* t = UIMunicionActual.get()) t->text = std::to_string(MunicionActual);
  if (Text* t = UIMunicionReserva.get()) t->text = std::to_string(MunicionReserva);
}

void Arma::ReiniciarUIMunicion() {
  // Assigned from a string: g++ 12 at -O3 warns wrongly about a copy from a literal here.
  const std::string cero(1, '0');
  if (Text* t = UIMunicionActual.get()) t->text = cero;
  if (Text* t = UIMunicionReserva.get()) t->text = cero;
}

void Arma::bloquearRecogerArma() { horaArmaRecogidaServidor = world().time().time; }

// --- the frame ---

ControladorArmas* Arma::controladorPortador() const {
  GameObject* j = jugador.get();
  if (!j) return nullptr;
  // The component is cached together with the player it came from. Without that comparison, a
  // weapon passed to another player would go on acting for the first; the second test repeats the
  // lookup when the cached component is gone.
  if (portadorControlador_.get() != j || !controladorVisto_) {
    controladorVisto_ = j->getComponent<ControladorArmas>();
    portadorControlador_ = j;
  }
  return controladorVisto_.get();
}

void Arma::lanzarGranada(const Vec3& posicion) {
  GameObject* j = jugador.get();
  if (auto* granadas = j ? j->getComponent<ControladorGranadas>() : nullptr) granadas->ArmaLanzaGranada(posicion);
}

ControladorJugador* Arma::movimientoPortador() const {
  GameObject* j = jugador.get();
  if (!j) return nullptr;
  if (portadorMovimiento_.get() != j || !movimientoVisto_) {
    movimientoVisto_ = j->getComponent<ControladorJugador>();
    portadorMovimiento_ = j;
  }
  return movimientoVisto_.get();
}

// True only during a running match, with the weapon carried by this peer's own player, the
// player's camera active and no vehicle being driven. Weapons carried by other players therefore
// never react to this peer's buttons.
bool Arma::puedeActuar() const {
  const AdministradorRed* red = administradorRed.get();
  if (!red || red->finJuego || !EstaEquipada || !jugador) return false;
  if (!red->CamaraJugador || !red->CamaraJugador->isActiveAndEnabled()) return false;
  const ControladorArmas* c = controladorPortador();
  if (!c || !c->isLocalPlayer()) return false;
  const ControladorJugador* m = movimientoPortador();
  return !(m && m->manejandoVehiculo());
}

// Needs movement as well as running speed, so a player standing still with the run switched on can
// still fire.
bool Arma::corriendo() const {
  const ControladorJugador* m = movimientoPortador();
  return m && m->EstaMoviendoce && m->VelocidadCorriendo();
}

void Arma::Update() {
  if (!puedeActuar()) return;
  const Input& entrada = world().service<Input>();
  const float dt = world().time().deltaTime;
  const bool sprint = corriendo();

  // The first branch that applies wins. A weapon that fires on release starts its zoom on the
  // press and arms dispararAlSoltar, and the release then fires; the others call OnShot every
  // frame the button is held, paced by the firing interval.
  if (TiempoEntreDisparosTranscurrido() && RecargaCompletada && !sprint) {
    if (entrada.getButton("DispararSecundario")) {
      OnShot();
    } else if (dispararAlSoltar) {
      if (entrada.getButtonUp("Disparar")) {
        OnShot();
        if (hacerZoomYDispararAlSoltar) dispararAlSoltar = false;
      }
    } else if (entrada.getButtonDown("Disparar")) {
      if (hacerZoomYDispararAlSoltar && !ZoomActivado && !haciendoZoom) {
        OnZoomIn();
        dispararAlSoltar = true;
      }
    } else if (entrada.getButton("Disparar") && !hacerZoomYDispararAlSoltar && !haciendoZoom) {
      if (hacerZoomAlDisparar && !ZoomActivado) {
        // Marks the zoom as one opened by firing, so that letting go of the button closes it
        // further down; a zoom opened with the Zoom button stays.
        DesactivarZoomAlDejarDisparar = true;
        OnZoomIn();
      }
      OnShot();
    }
  }

  if (Zoom > 0 && RecargaCompletada && !sprint) {
    // Ends the zoom that the press began. The block above may already have fired on this same
    // release, so this call depends on OnShot testing the interval again.
    if (entrada.getButtonUp("Disparar") && hacerZoomYDispararAlSoltar && ZoomActivado) {
      OnShot();
      OnZoomOut();
    } else if (entrada.getButtonUp("Disparar") && DesactivarZoomAlDejarDisparar && ZoomActivado) {
      DesactivarZoomAlDejarDisparar = false;
      OnZoomOut();
    } else if (entrada.getButtonDown("Zoom")) {
      if (ZoomActivado) {
        OnZoomOut();
        // Leaving the zoom by hand also cancels the shot that was armed for the release.
        dispararAlSoltar = false;
      } else {
        OnZoomIn();
      }
    }
  }

  // Counting stops once the clock reaches 10 s.
  if (ContarTiempoEntreDisparos && tiempoTranscurridoTrasDisparar < 10) tiempoTranscurridoTrasDisparar += dt;

  GameObject* hombro = HombroDerecho.get();
  if (!Recargando) {
    if (RecargaCompletada && entrada.getButton("Recargar")) OnReload();
    if (hombro) {
      Transform& h = hombro->transform();
      // The shoulder eases towards a tilt of 0.4 per unit of drag, so a drag of 10 aims for 4.
      // This is skipped during a reload, when RutinaRecarga turns the same joint.
      h.setLocalRotation(
          math::slerp(h.localRotation(), math::euler(Vec3{MouseXInput * 0.4f, MouseYInput * 0.4f, 0}), dt * 5));
    }
  }
  // The sway follows the previous frame's drag.
  const Vec2 arrastre = touchField ? touchField->TouchDist : Vec2{0, 0};
  // Vertical drag tilts about x and horizontal drag turns about y, hence the exchanged axes.
  MouseXInput = -arrastre.y;
  MouseYInput = arrastre.x;
  if (tiempoArmaEnPosicion < 1) tiempoArmaEnPosicion += dt;

  if (!hombro) return;
  Transform& h = hombro->transform();
  const ControladorJugador* m = movimientoPortador();
  if (!(m && m->VelocidadCorriendo())) {
    // Out of a run the shoulder glides back to posOriginal, which also evens out what recoil has
    // left.
    h.setLocalPosition(math::slerp(h.localPosition(), posOriginal, tiempoSuavisado * dt));
    return;
  }
  if (ZoomActivado) OnZoomOut();
  h.setLocalRotation(math::slerp(h.localRotation(), math::euler(posCorriendo), tiempoSuavisado * dt));
  // OnShot wants at least 0.2 s on this clock, so a player who stops running cannot fire at once.
  tiempoArmaEnPosicion = 0;
}

// --- the look and the crosshair ---

Vista* Arma::vista() const {
  // The Vista sits on the camera's parent, so a camera without a parent gives null and the look
  // effects are skipped.
  GameObject* c = camara.get();
  Transform* rig = c ? c->transform().parent() : nullptr;
  return rig ? rig->gameObject().getComponent<Vista>() : nullptr;
}

Crosshair* Arma::mira_() const { return Crosshair::Instance(world()).get(); }

void Arma::vistaEfectoDisparo() {
  if (Vista* v = vista())
    v->EfectoDisparo(gradosLadearCamaraAlDisparar, velocidadLadearCamaraAlDisparar, direccionAleatoriaLadearCamara,
                     escalarUIZoomAlLadearCamara);
}

void Arma::vistaCambiarSensibilidad(float sensibilidad) {
  if (Vista* v = vista()) v->CambiarSensibilidad(sensibilidad);
}

void Arma::miraOnFire() {
  if (Crosshair* c = mira_()) c->OnFire();
}

void Arma::miraOnAim(bool aim) {
  if (Crosshair* c = mira_()) c->OnAim(aim);
}

// --- firing ---

void Arma::OnShot() {
  // The interval is tested again here because the zoom part of Update calls this method without
  // testing it.
  if (!tiempoEsperaTrasHabilitarTranscurrido || haciendoZoom || !TiempoEntreDisparosTranscurrido()) return;
  AudioSource* fuente = AudSourceDisparo.get();
  if (MunicionActual <= 0) {
    // The empty sound starts only when the source is quiet; a held button would otherwise restart
    // it every frame.
    if (fuente && !fuente->isPlaying()) {
      fuente->setClip(AudioSinMunicion);
      fuente->play();
    }
    return;
  }
  ControladorArmas* controlador = controladorPortador();
  GameObject* cabeza = camara.get();
  if (!cabeza || tiempoArmaEnPosicion < 0.2f) return;
  if (nombre == nombreArma::phantom && controlador && !controlador->puedeDispararPhantom) return;

  // From here the shot counts: the interval starts over and a round is gone even if no ray hits
  // anything.
  tiempoTranscurridoTrasDisparar = 0;
  ContarTiempoEntreDisparos = true;
  --MunicionActual;

  if (fuente) {
    fuente->setClip(AudioDisparar);
    fuente->pitch = world().random().range(1.0f, 1.15f);
    fuente->play();
  }
  if (nombre == nombreArma::francotirador) StartCoroutine(RutinaCasquillo());

  Random& azar = world().random();
  float r1 = 0, r2 = 0;
  // The random offset shifts the ray's origin and not its direction, so the spread does not grow
  // with distance: 0.02 stays at most 0.02 on each axis at any range.
  if (margenEntreDisparos > 0) {
    r2 = azar.range(-margenEntreDisparosActual, margenEntreDisparosActual);
    r1 = azar.range(-margenEntreDisparosActual, margenEntreDisparosActual);
  }
  const Transform& c = cabeza->transform();
  const Vec3 frente = c.forward(), arriba = c.up(), derecha = c.right();
  const Vec3 base = c.position() + frente * 0.3f;
  const RasgosArma rasgos = RasgosDe(nombre);

  toque.reset();
  // Without a hit, the tracer and the projectiles end at this point 100 ahead; Disparar replaces
  // it when a ray hits.
  puntoImpacto = c.position() + frente * 100.0f;
  if (rasgos.disparo == Disparo::Granada) {
    lanzarGranada(efectos ? efectos->transform().position() : base);
  } else if (rasgos.rayos > 1) {
    if (controlador) controlador->Destello();
    Disparar(base + arriba * r2 + derecha * r1, frente, rasgos.alcance);
    const Vec3 desvios[] = {derecha, -derecha, arriba, -arriba};
    // One straight ray and four tilted ones make five, whatever the value of rayos. With
    // distanciaEntreBalas at 0.1 a tilted ray is 1 off centre at a distance of 10. The last ray
    // that hits sets the tracer's end.
    for (const Vec3& d : desvios) Disparar(base, math::normalized(frente + d * distanciaEntreBalas), rasgos.alcance);
  } else {
    Disparar(base + arriba * r2 + derecha * r1, frente, 0);
    // A missile whose ray hit something was already launched by HacerDañoMarcarEscenario; this
    // launches the one that hit nothing, so there is one missile either way.
    if (!toque && rasgos.disparo == Disparo::Misil) LanzarProyectil(puntoImpacto);
    if (rasgos.balaVisible) LanzarProyectil(puntoImpacto);
  }

  if (controlador) {
    // While zoomed only francotirador sends the effect, and from just beside the camera instead of
    // the muzzle.
    if (!ZoomActivado)
      controlador->EfectosDisparo(id, efectos ? efectos->transform().position() : base, puntoImpacto);
    else if (nombre == nombreArma::francotirador)
      controlador->EfectosDisparo(id, c.position() + frente + derecha * 0.1f, puntoImpacto);
  }
  vistaEfectoDisparo();
  if (!ZoomActivado) StartCoroutine(RutinaRetroceso());
  ActualizarMunicionEnPantalla();

  // With no rounds left at all the weapon is dropped after a delay; one that fires on release asks
  // for a reload after each shot instead.
  if (MunicionTotal() == 0) {
    soltandoArma = true;
    StartCoroutine(RutinaArmaVacia());
  } else if (hacerZoomYDispararAlSoltar) {
    OnReload();
  }
}

// One ray of a shot; `alcance` 0 counts a hit at any distance.
void Arma::Disparar(const Vec3& origen, const Vec3& direccion, float alcance) {
  std::optional<RaycastHit> golpe = world().service<Physics>().raycast(origen, direccion);
  if (!golpe) return;
  // A hit out of range is still recorded, so the tracer ends on the surface, but it does nothing
  // more. With a range of 20, a wall at exactly 20 is already too far.
  toque = golpe;
  puntoImpacto = golpe->point;
  if (alcance > 0 && golpe->distance >= alcance) return;
  HacerDañoMarcarEscenario(*golpe);
}

// Empty when nobody drives or the driver's object is not known on this peer; the caller then
// raises no damage.
std::optional<std::uint32_t> Arma::conductorVehiculo(GameObject& objeto) const {
  const vehiculo* v = objeto.getComponent<vehiculo>();
  if (!v || !v->Equipado) return std::nullopt;
  const GameObject* conductor = v->jugadorAutoridad.get();
  const ControladorArmas* armas = conductor ? conductor->getComponent<ControladorArmas>() : nullptr;
  if (!armas) return std::nullopt;
  return armas->netId();
}

void Arma::HacerDañoMarcarEscenario(const RaycastHit& golpe) {
  miraOnFire();
  const RasgosArma rasgos = RasgosDe(nombre);
  // A missile's ray only picks the target point, so the damage by ray below is skipped.
  if (rasgos.disparo == Disparo::Misil) {
    LanzarProyectil(golpe.point);
    return;
  }
  GameObject& objeto = golpe.gameObject();
  ControladorArmas* controlador = controladorPortador();
  const std::uint32_t tirador = controlador ? controlador->netId() : kSinJugador;
  const std::string& nombreObjeto = objeto.name();

  // Vehicles are recognised by object name. Helicoptero::Start gives the helicopter this one, so
  // changing it there would end the damage to its driver here.
  if (nombreObjeto == "Carro" || nombreObjeto == "Helicoptero") {
    MostrarImpacto(golpe, "metal");
    auto& evento = OnDamagePlayer(world());
    // The driver's damage travels only as an event, so without subscribers the metal mark is all
    // that happens.
    if (!evento.hasSubscribers()) return;
    if (std::optional<std::uint32_t> conductor = conductorVehiculo(objeto)) {
      evento.raise(tirador, *conductor, DañoConductor(daño));
      if (controlador) controlador->SonidoAcertarEnemigo();
    }
    return;
  }
  std::string etiqueta;
  // The ray meets a part of the body, while the damage goes to the Agente on the root object. Only
  // the head uses DañoCabeza; the parts in the next branch take the plain damage.
  if (nombreObjeto == "cabeza") {
    agenteRecibirDanio(objeto.transform().root().gameObject(), DañoCabeza(daño), tirador);
    etiqueta = "sangre";
  } else if (nombreObjeto == "dragon(Clone)" || nombreObjeto == "TorretaCollider" || nombreObjeto == "cuerpo") {
    agenteRecibirDanio(objeto.transform().root().gameObject(), daño, tirador);
    etiqueta = "sangre";
  } else if (objeto.compareTag("jugador")) {
    VidaJugador* propia = jugador ? jugador->getComponent<VidaJugador>() : nullptr;
    VidaJugador* victima = objeto.getComponent<VidaJugador>();
    // Called on the shooter's own VidaJugador, with the victim named by network id.
    if (propia && victima) propia->RecivirDaño(tirador, victima->netId(), daño);
    etiqueta = "sangre";
  } else {
    etiqueta = objeto.tag();
    if (!EsSuperficieConImpacto(etiqueta)) return;
  }
  // "sangre" serves as the surface for the mark and also as the sign that a shooter should hear a
  // hit.
  if (etiqueta == "sangre" && controlador) controlador->SonidoAcertarEnemigo();
  MostrarImpacto(golpe, etiqueta);
}

void Arma::agenteRecibirDanio(GameObject& raiz, std::int32_t cantidad, std::uint32_t tirador) {
  if (Agente* a = raiz.getComponent<Agente>()) a->recibirDanio(tirador, cantidad);
}

// The rotation takes the up axis onto the surface normal, so the mark follows the slope of what
// was hit.
void Arma::MostrarImpacto(const RaycastHit& golpe, const std::string& etiqueta) {
  if (ControladorArmas* c = controladorPortador())
    c->Hit(golpe.point, math::fromToRotation(vec3::up, golpe.normal), etiqueta);
}

void Arma::LanzarProyectil(const Vec3& punto) {
  GameObject* e = efectos.get();
  ControladorArmas* c = controladorPortador();
  if (!e || !c) return;
  // The effects object is aimed first because the projectile takes its rotation from it on the
  // next line.
  e->transform().lookAt(punto);
  c->DispararBala(e->transform().position(), e->transform().rotation(), punto, nombre);
}

Routine Arma::RutinaCasquillo() {
  co_await WaitForSeconds{0.3f};
  AudioSource* f = AudSourceZoomYCasquilloBala.get();
  // An empty list has to leave here, since there would be no index to draw.
  if (!f || casquilloBala.empty()) co_return;
  f->setClip(
      casquilloBala[static_cast<std::size_t>(world().random().range(0, static_cast<int>(casquilloBala.size())))]);
  f->play();
}

Routine Arma::RutinaRetroceso() {
  // Three steps back and three forward of equal length: with 0.02 the weapon goes back 0.06 and
  // returns. Update pulls the same joint towards posOriginal meanwhile, so the end point is only
  // close to the start.
  for (int paso = 0; paso < 6; ++paso) {
    GameObject* h = HombroDerecho.get();
    if (!h) co_return;
    Transform& t = h->transform();
    // The backward direction is in world space, while the local position is measured in the
    // parent's, so it is turned by the inverse of the parent's rotation.
    const Vec3 atras = math::inverse(t.parent() ? t.parent()->rotation() : math::identity()) * -t.forward();
    t.setLocalPosition(t.localPosition() + atras * (paso < 3 ? DistanciaRetroceso : -DistanciaRetroceso));
    co_await WaitForSeconds{tiempoRetrosesoArma};
  }
}

Routine Arma::RutinaArmaVacia() {
  // At least a second passes, and then the sound of the last shot has to end before the weapon
  // leaves the hand.
  co_await WaitForSeconds{1};
  while (AudSourceDisparo && AudSourceDisparo->isPlaying()) co_await WaitForSeconds{0.2f};
  SoltarArmaVacia();
}

void Arma::SoltarArmaVacia() {
  // Tested again after the wait, because the player may have dropped the weapon meanwhile. The
  // drop comes first and the change to another weapon after it.
  if (ControladorArmas* c = controladorPortador(); c && EstaEquipada) {
    c->OnDrop(gameObject());
    c->CambiarArmaAlSoltarArmaVacia();
  }
  soltandoArma = false;
}

// --- reload ---

void Arma::OnReload() {
  // A weapon cloned by code reloads from a full reserve every time; filling it before the test
  // below keeps an empty reserve from refusing the reload.
  if (clonadaPorCodigo) MunicionReserva = MunicionMaximaReserva;
  if (MunicionActual >= MunicionMaximaActual || MunicionReserva <= 0 || !TiempoEntreDisparosTranscurrido()) return;
  // Holds back shots and zoom until RutinaRecarga, started through RecargandoArma, sets it again.
  RecargaCompletada = false;
  if (ZoomActivado) OnZoomOut();
  if (ControladorArmas* c = controladorPortador()) c->Recargar();
  // The rounds move now and not when the motion ends, so the screen shows the new counts while the
  // reload is still under way.
  const Municion m = MunicionTrasRecargar({MunicionActual, MunicionReserva}, MunicionMaximaActual);
  MunicionActual = m.actual;
  MunicionReserva = m.reserva;
  if (nombre != nombreArma::francotirador)
    if (AudioSource* r = AudSourceRecargar.get()) r->play();
  ActualizarMunicionEnPantalla();
}

void Arma::RecargandoArma() {
  // A second reload replaces the first, so two routines never turn the shoulder at once.
  if (recargaRutina_) StopCoroutine(recargaRutina_);
  recargaRutina_ = StartCoroutine(RutinaRecarga());
}

Routine Arma::RutinaRecarga() {
  tiempoEsperaTrasHabilitarTranscurrido = false;
  Recargando = true;
  tiempoTranscurridoRecargando = 0;
  const Quat inclinada = math::euler(Vec3{40, 0, 0});
  while (tiempoTranscurridoRecargando < tiempoEnRecargar) {
    const float dt = world().time().deltaTime;
    tiempoTranscurridoRecargando += dt;
    // Each frame covers a share of the angle still missing, so the tilt is quick at first and
    // slows as it nears its goal.
    if (GameObject* h = HombroDerecho.get())
      h->transform().setLocalRotation(math::slerp(h->transform().localRotation(), inclinada, tiempoSuavisado * dt));
    co_await NextFrame{};
  }
  const ControladorArmas* c = controladorPortador();
  if (!(c && c->isLocalPlayer())) {
    // Elsewhere nothing sways the weapon back: it is brought back here.
    while (GameObject* h = HombroDerecho.get()) {
      Transform& t = h->transform();
      // Turning by a share of the rest comes ever closer without a sure arrival, so below 0.5
      // degrees the rotation is set exactly and the loop ends.
      if (math::angle(t.localRotation(), math::identity()) < 0.5f) {
        t.setLocalRotation(math::identity());
        break;
      }
      t.setLocalRotation(math::slerp(t.localRotation(), math::identity(), tiempoSuavisado * world().time().deltaTime));
      co_await NextFrame{};
    }
    co_await WaitForSecondsRealtime{0.5};
  }
  Recargando = false;
  RecargaCompletada = true;
  // The flag cleared at the beginning comes back only after this extra wait: for the local player
  // a reload of 2 s holds back shots for about 2.65 s.
  Invoke(&Arma::TiempoEsperaTrasHabilitarTranscurrido, 0.65f);
}

// --- zoom ---

void Arma::OnZoomIn() {
  // Set before the routine starts, because RutinaZoomIn takes a false value as the order to turn
  // back.
  ZoomActivado = true;
  eventoZoom(world()).raise(true);
  if (AudioZoom) {
    if (AudioSource* f = AudSourceZoomYCasquilloBala.get()) {
      f->setClip(AudioZoom);
      f->play();
    }
    if (nombre == nombreArma::francotirador)
      if (Image* i = imagenBotonQuitarZoom.get()) i->setEnabled(true);
  }
  if (Image* i = ImagenUIEquiparArma.get()) i->setEnabled(false);
  // A posicionZoom of all zeros means the weapon has no separate zoom pose and stays where it is.
  if (posicionZoom != Vec3{0, 0, 0}) transform().setLocalPositionAndRotation(posicionZoom, rotacionZoom);
  if (zoomRutina_) StopCoroutine(zoomRutina_);
  zoomRutina_ = StartCoroutine(RutinaZoomIn());
  vistaCambiarSensibilidad(sensibilidadZoom);
  margenEntreDisparosActual = margenEntreDisparosMinimo;
}

void Arma::OnZoomOut() {
  if (Image* i = ImagenUIEquiparArma.get()) i->setEnabled(true);
  if (nombre == nombreArma::francotirador)
    if (Image* i = imagenBotonQuitarZoom.get()) i->setEnabled(false);
  // With the camera already at its normal view there is no motion to play, yet the state below is
  // reset all the same. OnSoltar can therefore call this without knowing whether the zoom was on.
  if (Camera* c = cam.get(); c && c->fieldOfView != kCampoVisionNormal) {
    if (zoomRutina_) StopCoroutine(zoomRutina_);
    zoomRutina_ = StartCoroutine(RutinaZoomOut(posicionZoomIn));
  }
  vistaCambiarSensibilidad(0);
  margenEntreDisparosActual = margenEntreDisparos;
  miraOnAim(false);
  ZoomActivado = false;
  eventoZoom(world()).raise(false);
}

Routine Arma::RutinaZoomIn() {
  haciendoZoom = true;
  Camera* c = cam.get();
  if (!c) {
    // Has to be cleared on this way out too, or OnShot would refuse every later shot.
    haciendoZoom = false;
    co_return;
  }
  const float f0 = c->fieldOfView;
  float t = 0;
  // The loop ends on exact equality, so it relies on lerp giving precisely Zoom once t has passed
  // 1. At 6 per second that takes about 0.17 s.
  while (cam && cam->fieldOfView != Zoom) {
    transform().setLocalPosition(posicion + (posicionZoomIn - posicion) * math::clamp01(t));
    cam->fieldOfView = math::lerp(f0, Zoom, t);
    t += world().time().deltaTime * 6;
    if (!ZoomActivado) {
      // A zoom cancelled halfway goes back from where the weapon is now, which avoids a jump to
      // the full zoom position.
      zoomRutina_ = StartCoroutine(RutinaZoomOut(transform().localPosition()));
      co_return;
    }
    co_await NextFrame{};
  }
  if (!ZoomActivado) co_return;
  miraOnAim(true);
  // The model gives way to the zoom picture only once the motion is over.
  if (GameObject* m = mesh.get()) m->setActive(false);
  if (Image* i = UIZoomCanvas.get(); i && i->sprite != UIZoom) i->sprite = UIZoom;
  if (GameObject* z = ObjZoomCanvas.get()) z->setActive(true);
  haciendoZoom = false;
}

Routine Arma::RutinaZoomOut(Vec3 desde) {
  haciendoZoom = true;
  if (GameObject* m = mesh.get()) m->setActive(true);
  if (GameObject* z = ObjZoomCanvas.get()) z->setActive(false);
  const float f0 = cam ? cam->fieldOfView : kCampoVisionNormal;
  float t = 0;
  // Relies on lerp reaching the normal view exactly, as the way in does with Zoom; at 5 per second
  // it takes about 0.2 s.
  while (cam && cam->fieldOfView != kCampoVisionNormal) {
    transform().setLocalPosition(desde + (posicion - desde) * math::clamp01(t));
    cam->fieldOfView = math::lerp(f0, kCampoVisionNormal, t);
    t += world().time().deltaTime * 5;
    co_await NextFrame{};
  }
  // haciendoZoom stays set for 0.1 s more, so OnShot still refuses during that time.
  co_await WaitForSeconds{0.1f};
  haciendoZoom = false;
  // Dropped during the motion: a player's own copy goes back to its parking place.
  if (!EstaEquipada && EsCopiaJugador(id)) transform().setPositionAndRotation(posicionInicial, rotacionInicial);
}

// --- muzzle effects ---

void Arma::EfectosDisparo(const Vec3& p1, const Vec3& p2) {
  if (reproducirEfectoLinea) {
    if (GameObject* l = efectoLinea.get()) {
      l->setActive(true);
      if (auto* linea = l->getComponent<LineRenderer>()) {
        linea->setPositionCount(2);
        linea->setPosition(0, p1);
        linea->setPosition(1, p2);
      }
      // A shot during the fade starts it over at full opacity instead of letting two fades write
      // the same colour.
      if (lineaRutina_) StopCoroutine(lineaRutina_);
      lineaRutina_ = StartCoroutine(RutinaLinea());
    }
  }
  jugarParticulas(efectoHumo);
  jugarParticulas(efectoDestello);
  if (reproducirEfectoDistorsion) jugarParticulas(efectoDistorsion);
  Invoke(&Arma::DesactivarEfectosDisparo, 0.17f);
}

Routine Arma::RutinaLinea() {
  float a = 1;
  LineRenderer* linea = efectoLinea ? efectoLinea->getComponent<LineRenderer>() : nullptr;
  // Opacity falls by 0.1 every 0.1 s of real time, a fade of about one second. The line is tested
  // on each pass because it may disappear during the wait.
  while (a > 0) {
    if (!efectoLinea) co_return;
    if (linea) linea->startColor = linea->endColor = Color{1, 1, 1, a};
    co_await WaitForSecondsRealtime{0.1};
    a -= 0.1f;
  }
  if (GameObject* l = efectoLinea.get()) l->setActive(false);
}

void Arma::DesactivarEfectosDisparo() {
  pararParticulas(efectoHumo);
  pararParticulas(efectoDestello);
  pararParticulas(efectoDistorsion);
}

// --- equip and drop ---

void Arma::ponerCapa(int capa) {
  GameObject* m = mesh.get();
  if (!m) return;
  // The whole model: it is built of several parts.
  std::vector<Transform*> pendientes{&m->transform()};
  // A stack in place of recursion: each part taken off gets the layer and puts its children on, so
  // every level below the mesh is reached.
  while (!pendientes.empty()) {
    Transform* t = pendientes.back();
    pendientes.pop_back();
    t->gameObject().setLayer(capa);
    for (Transform* h : t->children()) pendientes.push_back(h);
  }
}

// jugador and PosicionArma must be set beforehand, since the camera comes from the one and the
// shoulder from the other. Without the camera OnShot refuses to fire, and without the shoulder
// there is no sway or recoil.
void Arma::OnEquip() {
  EstaEquipada = true;
  setUpdating(true);
  ActualizarMunicionEnPantalla();
  if (GameObject* p = PosicionArma.get(); p && p->transform().parent())
    HombroDerecho = &p->transform().parent()->gameObject();
  if (GameObject* j = jugador.get()) {
    camara = hijo(j->transform(), "root/camara");
    cam = camara ? camara->getComponent<Camera>() : nullptr;
  }
  if (GameObject* col = hijo(transform(), "colisionadorJugador")) col->setActive(false);
  if (GameObject* m = mesh.get()) m->setActive(true);
  ponerCapa(kCapaArmaCamara);
  if (portadorInvisible()) HacerInvisible();
  // Blend 0 plays the carrier's shots without a place in the world; OnSoltar makes them mostly
  // spatial again with 0.7.
  if (AudioSource* f = AudSourceDisparo.get()) f->spatialBlend = 0;
  tiempoEsperaTrasHabilitarTranscurrido = false;
  Invoke(&Arma::TiempoEsperaTrasHabilitarTranscurrido, 0.4f);
  if (GameObject* h = HombroDerecho.get()) h->transform().setLocalPosition(posOriginal);
  if (ControladorJugador* m = movimientoPortador()) m->CambiarVelocidadMovimiento(velocidad);
}

void Arma::OnSoltar() {
  EstaEquipada = false;
  setUpdating(false);
  // Zoom follows the local player's input, so only on that peer are the camera, the look and the
  // crosshair reset. The carrier must still be set here, or the controller is not found.
  if (const ControladorArmas* c = controladorPortador(); c && c->isLocalPlayer()) OnZoomOut();
  ponerCapa(kCapaMundo);
  auto* r = gameObject().getComponentInChildren<MeshRenderer>(true);
  if (r && r->sharedMaterial() != matNormal) QuitarInvisibilidad();
  if (GameObject* col = hijo(transform(), "colisionadorJugador")) col->setActive(true);
  transform().setParent(nullptr, true);
  Quat q = transform().rotation();
  // Keeping only y and w leaves the turn about the vertical axis, so a weapon dropped while tilted
  // ends up level.
  q.x = 0;
  q.z = 0;
  transform().setRotation(q);  // normalised there
  // A player's own copies and empty weapons go back to their place refilled; any other weapon
  // stays where it fell with the rounds it has.
  if (EsCopiaJugador(id) || MunicionTotal() == 0) ReiniciarPosicion();
  if (GameObject* m = mesh.get())
    if (auto* caja = m->getComponent<BoxCollider>()) caja->setEnabled(true);
  if (AudioSource* f = AudSourceDisparo.get()) f->spatialBlend = 0.7f;
}

void Arma::ReiniciarPosicion() {
  transform().setPositionAndRotation(EsCopiaJugador(id) ? kParking : posicionInicial, rotacionInicial);
  RellenarMunicion();
}

// --- invisibility ---

// The carrier's invisible material comes with the invisibility power-up; until then a weapon
// keeps its own materials.
void Arma::HacerInvisible() {}
void Arma::QuitarInvisibilidad() {}

}  // namespace rf
