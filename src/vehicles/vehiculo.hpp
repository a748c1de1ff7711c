// The networked base of the car and the helicopter: who drives it, which peer simulates it (the
// last driver's), the trip back to the starting pose 120 s after it was left, the safe-zone
// contacts it passes on for its driver, and its replacement when it vanishes with its driver's
// connection.
#pragma once

#include "platform/core/routine.hpp"
#include "platform/math/math.hpp"
#include "platform/net/network_behaviour.hpp"

#include <cstdint>
#include <string>

namespace rf {

class Collider;
class Rigidbody;

class vehiculo : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "vehiculo";
  static void describe(TypeBuilder<vehiculo>& b);

  // Below this height a vehicle has fallen off the map.
  static constexpr float kAlturaCaida = -30;

  void Start() override;
  void OnStartClient() override;
  void OnDestroy() override;
  void OnTriggerEnter(Collider& otro) override;
  void OnTriggerStay(Collider& otro) override;
  void OnTriggerExit(Collider& otro) override;

  // Hooks of the synchronised variables, on every peer.
  virtual void OnAutority(std::uint32_t _IdAutoridadJugador);
  virtual void OnEquip(bool _equipar);

  // "car" or "helicopter", for the console; the speed in km/h as this peer knows it.
  virtual const char* tipo() const = 0;
  virtual float velocidadActual() const = 0;
  // Back at the pose it started in, standing still.
  void VolverPosicionInicial();
  // The 999 damage of a fall, on the driver's peer, and the return to the starting pose.
  void RevisarCaida();
  bool reinicioPendiente() const { return reinicio_.id != 0; }

  bool Equipado = false;                // synchronised: someone drives it
  std::uint32_t IdAutoridadJugador = 0;  // synchronised: the network id of who boarded last
  Ref<GameObject> jugadorAutoridad;     // that player's object on this peer
  Ref<GameObject> JugadorLocal;         // this peer's own player object
  bool TieneAutoridad = false;          // this peer's player is the last driver
  Vec3 posicionInicial{0, 0, 0};
  Quat rotacionInicial{1, 0, 0, 0};
  Ref<Rigidbody> rb;
  float segundosReinicio = 120;  // how long a vehicle stays where it was left

protected:
  // The local player object, looked up again when it was not there yet.
  GameObject* jugadorLocal();

private:
  Routine ReiniciarPosicion();
  void relevarZona(const char* evento, Collider& otro);
  // A client's line for a change of driver, once both synchronised values of it have arrived.
  void anunciarConductorLuego();
  void anunciarConductor();

  RoutineHandle reinicio_;
  bool inicioHecho_ = false;
  std::uint32_t conductorAnunciado_ = 0;  // the driver this client last printed (0: none)
};

}  // namespace rf
