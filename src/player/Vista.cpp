/*
 * Keeps two sets of angles: a target pair that input moves, and a current pair that PasoVista
 * brings towards it each frame and that is written to the rig. A drag and MirarHacia both change
 * only the target, so they share the smoothing. The in-use sensitivity is chosen again each frame
 * unless a scope has set Zoom. A shot's lean runs beside this as a coroutine rolling the child
 * camera, and one flag keeps Update from straightening the camera meanwhile.
 */
#include "player/Vista.hpp"

#include "match/AdministradorRed.hpp"
#include "platform/core/world.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/ui/image.hpp"
#include "player/ControladorJugador.hpp"
#include "player/TouchField.hpp"
#include "ui/eventoObjetivoDetectado.hpp"

#include <cmath>

namespace rf {

void Vista::describe(TypeBuilder<Vista>& b) {
  b.field("sensibilidadTouchX", &Vista::sensibilidadTouchX)
      .field("sensibilidadTouchY", &Vista::sensibilidadTouchY)
      .field("sensibilidadTouchXLento", &Vista::sensibilidadTouchXLento)
      .field("sensibilidadTouchYLento", &Vista::sensibilidadTouchYLento)
      .field("suavisarVista", &Vista::suavisarVista)
      .field("minX", &Vista::minX)
      .field("maxX", &Vista::maxX);
}

// Fills only references that are still empty, so ones already set are kept. The early return skips
// the search by name when both UI parts are known; whatever isn't found stays null, and its users
// test for that.
void Vista::buscarReferencias() {
  if (!controladorVehiculos) controladorVehiculos = getComponentInParent<ControladorJugador>();
  if (!cam)
    if (Transform* t = transform().find("camara")) cam = &t->gameObject();
  if (touchField && UIzoom) return;
  GameObject* administrador = world().find("AdministradorRed");
  AdministradorRed* red = administrador ? administrador->getComponent<AdministradorRed>() : nullptr;
  if (!red || !red->Canvas) return;
  if (!touchField)
    if (Transform* t = red->Canvas->transform().find("Touchfield")) touchField = t->gameObject().getComponent<TouchField>();
  if (!UIzoom)
    if (Transform* t = red->Canvas->transform().find("zoom")) UIzoom = t->gameObject().getComponent<Image>();
}

void Vista::Start() {
  buscarReferencias();
  Preferences& prefs = world().service<Preferences>();
  AsignarSensibilidadTouch(prefs.getFloat("sensibilidadTouch", 0.3f));
  // Start looking where the rig already looks (a spawn point's heading).
  const Vec3 e = transform().eulerAngles();
  // Target and current yaw start equal; otherwise the first frames would swing the view round from
  // 0.
  yRot = rotacionActualY = e.y;
}

void Vista::AsignarSensibilidadTouch(float sensibilidadTouch) {
  const std::string resolucion = world().service<Preferences>().getString("resolucion");
  // The current four values go in and the results replace them, so a second call works from the
  // first call's results.
  const Sensibilidades s = SensibilidadesPara(
      resolucion, sensibilidadTouch,
      {sensibilidadTouchX, sensibilidadTouchY, sensibilidadTouchXLento, sensibilidadTouchYLento});
  sensibilidadTouchX = s.x;
  sensibilidadTouchY = s.y;
  sensibilidadTouchXLento = s.xLento;
  sensibilidadTouchYLento = s.yLento;
  // While zoomed, the scope's sensitivity stays in use; the new pair takes over once
  // CambiarSensibilidad(0) ends the zoom.
  if (!Zoom) {
    sensibilidadX = sensibilidadTouchX;
    sensibilidadY = sensibilidadTouchY;
  }
}

void Vista::OnEnable() {
  objetivo_ = eventoObjetivoDetectado(world()).subscribe(this, [this](bool o) { ObjetivoDetectado(o); });
}

void Vista::OnDisable() { eventoObjetivoDetectado(world()).unsubscribe(objetivo_); }

void Vista::Update() {
  // While driving, the rig is left alone and the angles keep their last values.
  if (ControladorJugador* c = controladorVehiculos.get(); c && c->manejandoVehiculo()) return;
  if (!Zoom) {
    sensibilidadX = objetivo ? sensibilidadTouchXLento : sensibilidadTouchX;
    sensibilidadY = objetivo ? sensibilidadTouchYLento : sensibilidadTouchY;
  }
  const Vec2 toque = touchField ? touchField->TouchDist : Vec2{0, 0};
  EjesVista e{xRot, yRot, rotacionActualX, rotacionActualY, velocidadRotacionX, velocidadRotacionY};
  PasoVista(e, toque, sensibilidadX, sensibilidadY, suavisarVista, world().time().deltaTime, minX, maxX);
  xRot = e.xRot;
  yRot = e.yRot;
  rotacionActualX = e.rotacionActualX;
  rotacionActualY = e.rotacionActualY;
  velocidadRotacionX = e.velocidadRotacionX;
  velocidadRotacionY = e.velocidadRotacionY;
  transform().setRotation(math::euler(rotacionActualX, rotacionActualY, 0));
  // Straightens the camera relative to the rig; during a lean this would wipe out the roll every
  // frame.
  if (!EjecutandoCorrutinaLadearCamara)
    if (GameObject* c = cam.get()) c->transform().setLocalRotation(Quat{1, 0, 0, 0});
}

void Vista::CambiarSensibilidad(float sensibilidad) {
  if (sensibilidad != 0) {
    sensibilidadX = sensibilidadY = sensibilidad;
    Zoom = true;
  } else {
    sensibilidadX = sensibilidadTouchX;
    sensibilidadY = sensibilidadTouchY;
    Zoom = false;
  }
}

void Vista::MirarHacia(const Vec3& punto) {
  const Vec3 desde = cam ? cam->transform().position() : transform().position();
  const Vec3 d = punto - desde;
  const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
  // A point at the camera itself gives no direction to turn to.
  if (horizontal < 1e-4f && std::abs(d.y) < 1e-4f) return;
  const float yaw = std::atan2(d.x, d.z) * math::kRad2Deg;
  const float pitch = -std::atan2(d.y, horizontal) * math::kRad2Deg;  // a positive pitch looks down
  // Adds the shortest turn instead of assigning the yaw: from 350 to a heading of 10 the target
  // becomes 370, a turn of 20 rather than 340 back.
  yRot += math::deltaAngle(yRot, yaw);
  xRot = std::clamp(pitch, minX, maxX);
}

// --- shot lean ---

void Vista::EfectoDisparo(float grados, float duracion, bool direccionAleatoria, bool escalarUIZoomAlLadearCamara) {
  // A shot during a lean is dropped, since two coroutines rolling the same camera would disturb
  // each other's end tests.
  if (EjecutandoCorrutinaLadearCamara || !cam) return;
  const bool derecha = direccionAleatoria && world().random().range(0, 2) == 1;
  if (derecha)
    StartCoroutine(ladearCamaraDerecha(grados, duracion, escalarUIZoomAlLadearCamara));
  else
    StartCoroutine(ladearCamaraIzquierda(grados, duracion, escalarUIZoomAlLadearCamara));
}

float Vista::rollCamara() const { return cam ? cam->transform().eulerAngles().z : 0; }

void Vista::rolar(float grados) {
  if (GameObject* c = cam.get()) c->transform().rotate(vec3::forward, grados, Space::Self);
}

void Vista::escalarZoom(float delta, bool escalar) {
  if (!escalar) return;
  if (Image* z = UIzoom.get()) {
    const Vec3 s = z->transform().localScale();
    z->transform().setLocalScale({s.x + delta, s.y + delta, s.z});
  }
}

// The roll reads 0 to 360: leaning left climbs from 0, and coming back past 0 reads near 360.
Routine Vista::ladearCamaraIzquierda(float grados, float duracion, bool escalar) {
  EjecutandoCorrutinaLadearCamara = true;
  // At 60 degrees per second and 0.02 s frames each step is 1.2, so a lean of 3 stops at 3.6.
  while (cam && rollCamara() < grados) {
    rolar(duracion * world().time().deltaTime);
    escalarZoom(0.1f, escalar);
    co_await EndOfFrame{};
  }
  while (cam) {
    rolar(-duracion * world().time().deltaTime);
    escalarZoom(-0.1f, escalar);
    const float r = rollCamara();
    // Above 50 means the roll has passed 0 and wrapped: 359.4 is then corrected by 0.6. The peak
    // must therefore stay below 50, or the way back ends on its first step.
    if (r > 50 || r == 0) {
      rolar(r > 180 ? 360 - r : -r);
      // The ways out and back can differ in step count, so the scale is set to exactly 1.
      if (Image* z = UIzoom.get(); z && escalar) z->transform().setLocalScale({1, 1, 1});
      break;
    }
    co_await EndOfFrame{};
  }
  EjecutandoCorrutinaLadearCamara = false;
}

Routine Vista::ladearCamaraDerecha(float grados, float duracion, bool escalar) {
  EjecutandoCorrutinaLadearCamara = true;
  // Steps before testing because an upright camera reads 0, which would fail the test at once;
  // after one step it reads about 358.8.
  do {
    rolar(-duracion * world().time().deltaTime);
    escalarZoom(0.1f, escalar);
    co_await EndOfFrame{};
  } while (cam && rollCamara() > 360 - grados);
  while (cam) {
    rolar(duracion * world().time().deltaTime);
    escalarZoom(-0.1f, escalar);
    const float r = rollCamara();
    // Mirror of the left lean: coming back, the roll climbs through 360 and restarts near 0, so a
    // small reading marks the end and is taken off.
    if (r < 50) {
      rolar(-r);
      if (Image* z = UIzoom.get(); z && escalar) z->transform().setLocalScale({1, 1, 1});
      break;
    }
    co_await EndOfFrame{};
  }
  EjecutandoCorrutinaLadearCamara = false;
}

}  // namespace rf
