// A weapon, wherever it is: lying on the map, carried, or parked as one of a player's own copies.
// While it is the local player's primary it reads fire, zoom and reload, casts the shot ray from
// the player camera and routes the damage; everything other peers must see goes through the
// carrier's weapon controller, never from here.
#pragma once

#include "platform/audio/audio_clip.hpp"
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/per_world.hpp"
#include "platform/physics/contact.hpp"
#include "platform/render/material.hpp"
#include "weapons/reglasArmas.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rf {

class AdministradorRed;
class AudioSource;
class BoxCollider;
class Camera;
class ControladorArmas;
class ControladorJugador;
class Image;
class LineRenderer;
class MeshRenderer;
class ParticleSystem;
class Text;
class TouchField;
class Vista;
class Crosshair;

class Arma : public Component {
public:
  static constexpr const char* kTypeName = "Arma";
  static void describe(TypeBuilder<Arma>& b);
  using nombreArma = rf::nombreArma;

  static constexpr float distanciaEntreBalas = kDistanciaEntreBalas;
  static constexpr float kCampoVisionNormal = 60;

  // Raised with true when a weapon zooms in and false when it zooms out.
  static inline PerWorld<Event<bool>> eventoZoom;
  // A shot hit an occupied vehicle: (shooter, driver's controller, damage).
  static inline PerWorld<Event<std::uint32_t, std::uint32_t, std::int32_t>> OnDamagePlayer;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  int MunicionTotal() const { return MunicionActual + MunicionReserva; }
  bool AgregarMunicion(int municion);
  bool TiempoEntreDisparosTranscurrido() const { return tiempoTranscurridoTrasDisparar >= TiempoEntreDisparos; }
  void OnEquip();
  void OnSoltar();
  void OnZoomIn();
  void OnZoomOut();
  void OnShot();
  void OnReload();
  void ActualizarMunicionEnPantalla();
  void ReiniciarUIMunicion();
  void EfectosDisparo(const Vec3& posicionEfectoLinea1, const Vec3& posicionEfectoLinea2);
  void DesactivarEfectosDisparo();
  void RecargandoArma();
  void bloquearRecogerArma();
  void HacerInvisible();
  void QuitarInvisibilidad();
  // Back to its start pose with full ammunition (a map weapon to its spawn point, a copy parked).
  void ReiniciarPosicion();
  void RellenarMunicion();
  ControladorArmas* controladorPortador() const;

  // Set in the template or the map.
  std::int32_t id = 0;
  nombreArma nombre = nombreArma::m4;
  std::int32_t daño = 20;
  int MunicionActual = 30;
  int MunicionMaximaActual = 30;
  int MunicionReserva = 90;
  int MunicionMaximaReserva = 90;
  float Zoom = 0;                    // field of view when zoomed, degrees; 0: no zoom
  float TiempoEntreDisparos = 0.1f;  // seconds
  float margenEntreDisparos = 0.2f;  // largest offset of the ray's origin, metres (hip fire)
  float margenEntreDisparosMinimo = 0.1f;
  float margenEntreDisparosActual = 0.2f;
  float tiempoEnRecargar = 1;  // seconds of the reload motion
  bool reproducirEfectoDistorsion = false;
  bool reproducirEfectoLinea = true;
  float sensibilidadZoom = 1;  // times the scope sensitivity preference
  Vec3 posicion{0, 0, 0};
  Vec3 rotacion{0, 0, 0};
  Vec3 posicionEspalda{0, 0, 0};
  Vec3 rotacionEspalda{0, 0, 0};
  Vec3 posicionZoom{0, 0, 0};  // zero: the zoom keeps the weapon's pose
  Quat rotacionZoom{1, 0, 0, 0};
  Vec3 posicionZoomIn{0, 0, 0};
  ClipRef AudioDisparar, AudioSinMunicion, AudioZoom;
  std::vector<ClipRef> casquilloBala;
  std::string UIArma;  // HUD icon sprite
  std::string UIZoom;  // scope overlay sprite
  int mira = 1;        // crosshair style while primary
  float gradosLadearCamaraAlDisparar = 7;
  float velocidadLadearCamaraAlDisparar = 40;
  bool direccionAleatoriaLadearCamara = false;
  bool escalarUIZoomAlLadearCamara = false;
  float velocidad = 5;           // carrier's movement speed
  bool clonadaPorCodigo = true;  // a player's own copy; map weapons set false
  bool hacerZoomAlDisparar = false;
  bool hacerZoomYDispararAlSoltar = false;
  float DistanciaRetroceso = 0.02f;
  float tiempoRetrosesoArma = 0.02f;
  float tiempoSuavisado = 10;

  // Runtime state.
  float tiempoTranscurridoTrasDisparar = 10;
  bool ContarTiempoEntreDisparos = false;
  bool Recargando = false;
  bool RecargaCompletada = true;
  bool EstaEquipada = false;
  float tiempoTranscurridoRecargando = 0;
  double horaArmaRecogidaServidor = -1e9;  // server time of the last accepted pick-up
  bool tiempoEsperaTrasHabilitarTranscurrido = false;
  float tiempoArmaEnPosicion = 0;
  bool DesactivarZoomAlDejarDisparar = false;
  bool dispararAlSoltar = false;
  bool haciendoZoom = false;
  bool soltandoArma = false;
  bool ZoomActivado = false;
  float MouseXInput = 0, MouseYInput = 0;
  Vec3 posOriginal{0.657f, -0.42f, 0.1886258f};
  Vec3 posCorriendo{0, -80, 0};
  Vec3 posicionInicial{0, 0, 0};
  Quat rotacionInicial{1, 0, 0, 0};
  std::optional<RaycastHit> toque;
  Vec3 puntoImpacto{0, 0, 0};  // where the last shot's effects end

  Ref<AdministradorRed> administradorRed;
  Ref<TouchField> touchField;
  Ref<GameObject> PosicionArma, HombroDerecho, jugador, camara;
  Ref<Camera> cam;
  Ref<GameObject> efectos, efectoHumo, efectoDestello, efectoDistorsion, efectoLinea, mesh;
  Ref<AudioSource> AudSourceDisparo, AudSourceZoomYCasquilloBala, AudSourceRecargar;
  Ref<Text> UIMunicionActual, UIMunicionReserva;
  Ref<GameObject> Canvas;
  Ref<Image> UIZoomCanvas;
  Ref<GameObject> ObjZoomCanvas;
  Ref<GameObject> BotonQuitarZoom;
  Ref<Image> imagenBotonQuitarZoom;
  Ref<GameObject> UIEquiparArma;
  Ref<Image> ImagenUIEquiparArma;
  MaterialRef matNormal;

private:
  void TiempoEsperaTrasHabilitarTranscurrido() { tiempoEsperaTrasHabilitarTranscurrido = true; }
  bool puedeActuar() const;
  bool corriendo() const;
  void Disparar(const Vec3& origen, const Vec3& direccion, float alcance);
  void HacerDañoMarcarEscenario(const RaycastHit& golpe);
  void LanzarProyectil(const Vec3& punto);
  void MostrarImpacto(const RaycastHit& golpe, const std::string& etiqueta);
  void ponerCapa(int capa);
  ControladorJugador* movimientoPortador() const;
  // The carrier's components, asked for several times a frame: looked up once per carrier.
  mutable Ref<GameObject> portadorControlador_, portadorMovimiento_;
  mutable Ref<ControladorArmas> controladorVisto_;
  mutable Ref<ControladorJugador> movimientoVisto_;
  Routine RutinaZoomIn();
  Routine RutinaZoomOut(Vec3 desde);
  Routine RutinaRecarga();
  Routine RutinaRetroceso();
  Routine RutinaArmaVacia();
  Routine RutinaCasquillo();
  Routine RutinaLinea();
  void SoltarArmaVacia();
  void buscarHUD();

  Vista* vista() const;  // the carrier's look, on the camera's parent
  Crosshair* mira_() const;
  void vistaEfectoDisparo();
  void vistaCambiarSensibilidad(float sensibilidad);
  void miraOnFire();
  void miraOnAim(bool aim);
  // The hit agent on the root of what the ray hit takes the damage in the shooter's name.
  void agenteRecibirDanio(GameObject& raiz, std::int32_t daño, std::uint32_t tirador);
  // The weapon controller's network id of who drives the vehicle hit, if anybody does.
  std::optional<std::uint32_t> conductorVehiculo(GameObject& vehiculo) const;
  void lanzarGranada(const Vec3& posicion);
  bool portadorInvisible() const { return false; }

  RoutineHandle zoomRutina_;
  RoutineHandle recargaRutina_;
  RoutineHandle lineaRutina_;
};

}  // namespace rf
