// The local player's look, on the camera rig "root": the look field's drag turns yaw and
// clamped pitch with a short smoothing; slower while the crosshair is over a target, at a
// scope's own sensitivity while zoomed; shots lean the camera. Runs after the movement, which
// reduces the rig to its yaw first.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "player/reglasVista.hpp"

namespace rf {

class ControladorJugador;
class Image;
class TouchField;

class Vista : public Component {
public:
  static constexpr const char* kTypeName = "Vista";
  static void describe(TypeBuilder<Vista>& b);

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // A scope's sensitivity for both axes while zoomed; 0 gives the normal pair back.
  void CambiarSensibilidad(float sensibilidad);
  // A shot's lean: `duracion` is the rate in degrees per second. Ignored while one runs.
  void EfectoDisparo(float grados, float duracion, bool direccionAleatoria, bool escalarUIZoomAlLadearCamara);
  void ObjetivoDetectado(bool hayObjetivo) { objetivo = hayObjetivo; }
  // The settings panel's stored sensitivity, applied as on start for the stored resolution.
  void AsignarSensibilidadTouch(float sensibilidadTouch);
  // Turns (smoothly, as a drag would) to look at `punto`.
  void MirarHacia(const Vec3& punto);

  Ref<ControladorJugador> controladorVehiculos;  // says whether the player drives
  Ref<TouchField> touchField;
  float sensibilidadTouchX = 0.15f, sensibilidadTouchY = 0.1f;           // degrees per pixel
  float sensibilidadTouchXLento = 0.1f, sensibilidadTouchYLento = 0.07f;  // over a target
  bool Zoom = false;
  float sensibilidadX = 0, sensibilidadY = 0;  // in use
  float suavisarVista = 0.03f;                 // seconds
  float minX = -85, maxX = 85;                 // pitch limits, degrees
  float yRot = 0, xRot = 0;
  float rotacionActualY = 0, rotacionActualX = 0;
  float velocidadRotacionY = 0, velocidadRotacionX = 0;
  Ref<Image> UIzoom;  // the scope overlay, grown by the lean
  Ref<GameObject> cam;  // "camara"
  bool objetivo = false;
  bool EjecutandoCorrutinaLadearCamara = false;

private:
  Routine ladearCamaraIzquierda(float grados, float duracion, bool escalar);
  Routine ladearCamaraDerecha(float grados, float duracion, bool escalar);
  float rollCamara() const;  // the camera's world roll, 0 to 360
  void rolar(float grados);
  void escalarZoom(float delta, bool escalar);
  void buscarReferencias();

  SubscriptionId objetivo_ = 0;
};

}  // namespace rf
