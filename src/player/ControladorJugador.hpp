// The local player on foot: the floating joystick steers the character controller relative to
// where the camera looks; walking, running (joystick past its run marker), crouching, jumping
// (also off slopes) and, where the mode allows it, flying with the jetpack for at most 3 s
// before a recharge. Crouching and standing are sent to the other peers, which animate them.
#pragma once

#include "platform/audio/audio_fields.hpp"
#include "platform/math/math.hpp"
#include "platform/net/network_behaviour.hpp"
#include "platform/tween/tween_service.hpp"

#include <cstdint>
#include <vector>

namespace rf {

class AdministradorRed;
class AudioSource;
class CharacterController;
class Collider;
class ControladorVehiculos;
class FloatingJoystick;
class HeadBob;
class Image;
class PropulsorJugador;
class VidaJugador;

class ControladorJugador : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "ControladorJugador";
  static void describe(TypeBuilder<ControladorJugador>& b);

  static constexpr float kAlturaAgachado = 1;
  static constexpr float kAlturaDePie = 2;
  static constexpr float kSegundosVuelo = 3;  // jetpack fuel, in seconds of flight

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnControllerColliderHit(const ControllerColliderHit& hit) override;

  // A weapon sets its walking speed; running is 3 faster.
  void CambiarVelocidadMovimiento(float velocidad);
  bool VelocidadCorriendo() const { return velocidadJugador == velocidadCorrer; }
  bool VelocidadCaminandoRapido() const { return velocidadJugador == velocidadCaminar; }
  bool VelocidadCaminandoDespacio() const { return velocidadJugador == velocidadAgachado; }
  void onOffVuelo(bool estado) { puedeVolar = estado; }
  // The local player of this world may (or may not) use the jetpack in this map.
  static void AsignarPuedeVolarJugadorLocal(World& world, bool estado);
  void Agacharse();
  void Reincorporarse();
  bool agachado() const;
  bool manejandoVehiculo() const;  // while true the player's own input and triggers are ignored

  Ref<FloatingJoystick> floatingJoystick;
  float movimientoHorizontal = 0, movimientoVertical = 0;  // last joystick axes
  Vec3 entradaJugador{0, 0, 0};     // (horizontal, 0, vertical), at most length 1
  Ref<AdministradorRed> administradorRed;
  Ref<CharacterController> characterController;
  Ref<HeadBob> headBob;
  Ref<VidaJugador> vidaJugador;
  float velocidadAgachado = 2;      // metres per second
  float velocidadCaminar = 5;
  float velocidadCorrer = 8;
  float velocidadJugador = 2;       // the speed in use
  Vec3 movimientoJugador{0, 0, 0};  // velocity applied this frame
  float gravedad = 15;              // metres per second squared
  float velocidadCaida = 0;         // vertical speed
  float fuerzaBrinco = 6.5f;        // take-off speed of a jump
  Ref<GameObject> camara;           // the camera rig "root"
  Vec3 camForward{0, 0, 0}, camRight{0, 0, 0};
  bool brincando = false;           // a jump is asked for
  float tiempoDeEsperaEntreBrincos = 0;        // seconds before another jump may be asked for
  float tiempoEntreActivarBrincoYBrincar = 0;  // seconds since the jump was asked for
  float velocidadMaximaPresicion = 2;          // fastest horizontal speed that still aims steadily
  float tiempoVolando = 0;          // jetpack time used, 0 to 3 seconds
  Ref<AudioSource> AudioSourceBrincarCaer;
  ClipRef clipBrincar, clipCaer;
  Ref<Image> ValorProgresorRadial;  // jetpack fuel left, a radial fill
  Ref<GameObject> ProgresoRadial;   // the jetpack gauge
  bool estaVolando = false;         // the jetpack was started since the last landing
  bool puedeVolarNuevamente = true; // false during the lock-out after the fuel ran out
  Ref<PropulsorJugador> propulsorJugador;
  Ref<GameObject> cuerpo;
  bool puedeVolar = false;          // the mode allows the jetpack
  bool EstaMoviendoce = false;      // the joystick is off centre this frame
  Quat q{1, 0, 0, 0};               // the camera rig's rotation reduced to yaw
  Vec3 direccionCamara{0, 0, 0};    // the rig's forward this frame, pitch included
  bool moverNavmeshAgent = false;   // the body is walked by the navigation agent: no movement
  bool previousGrounded = false;
  float velocidadPreviaCaida = 0;   // the controller's vertical velocity last frame
  bool apuntandoEstable = false;    // grounded and no faster than velocidadMaximaPresicion

  // Standing still on fixed ground the controller is not swept again: the last move's answer
  // (grounded, no motion) still holds. `barridos` counts the moves made, `ahorrados` those left out.
  static constexpr float kSegundosReposo = 0.5f;  // even at rest, one real move this often
  bool enReposo() const { return reposo_; }
  std::uint64_t barridos() const { return barridos_; }
  std::uint64_t ahorrados() const { return ahorrados_; }

private:
  void CmdAgacharse();
  void RpcAgacharse();
  void CmdReincorporarse();
  void RpcReincorporarse();

  void Gravedad(bool enSuelo);
  void Habilidades(bool enSuelo);
  void Brincar();
  // The crouch and stand animation of the controller's height; false when it is already
  // there or on its way.
  bool RutinaEscalar(float valorFinal);
  Routine PermitirVolar();
  float salud() const;
  void fijarRelleno();

  TweenHandle escalado_;          // the height animation in progress
  float alturaObjetivo_ = kAlturaDePie;

  // What the last move stood on, to tell whether its answer can be reused.
  struct Apoyo {
    Ref<Collider> collider;
    std::uint64_t firma = 0;  // of its transform chain
    int capa = 0;
  };
  bool puedeOmitirMovimiento(const CharacterController& cc, const Vec3& paso) const;
  void mover(CharacterController& cc, const Vec3& paso);
  bool mismosApoyos() const;  // the last two moves met the same ground, unmoved
  mutable Ref<ControladorVehiculos> vehiculos_;
  mutable bool vehiculosBuscados_ = false;
  std::vector<Apoyo> apoyos_, apoyosPrevios_;
  double pasoFijoMovimiento_ = -1;  // the world's fixed time at the last move
  bool recogiendoApoyos_ = false;  // inside this controller's own move
  bool reposo_ = false;            // the last move found ground and went nowhere
  Vec3 posicionReposo_{0, 0, 0};
  std::uint64_t firmaReposo_ = 0;  // of the player's own transform chain after that move
  float alturaReposo_ = 0;
  int capaReposo_ = 0;
  float segundosReposo_ = 0;       // since that move
  std::uint64_t barridos_ = 0, ahorrados_ = 0;
};

}  // namespace rf
