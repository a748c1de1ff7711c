// The player's side of the vehicles, on every player object: the vehicle whose boarding volume
// the local player stands in (the equip button shows its icon), boarding with "Equipar" and
// leaving when it is released again, the switch between the player's cameras and the vehicle's,
// the body hidden and parked far above the map while it drives, the vehicles the host creates
// from a map's placeholders and the ones it puts back when they vanish with their driver.
#pragma once

#include "platform/core/event.hpp"
#include "platform/core/field_codec.hpp"
#include "platform/input/key_bindings.hpp"
#include "platform/math/math.hpp"
#include "platform/net/network_behaviour.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace rf {

class AdministradorRed;
class Image;
class NetworkIdentity;
class vehiculo;

class ControladorVehiculos : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "ControladorVehiculos";
  static void describe(TypeBuilder<ControladorVehiculos>& b);

  // How far above the vehicle a driver gets off, along its up direction.
  static constexpr float kAlturaBajada = 2.5f;
  // Where a driver's body waits, straight above where it boarded.
  static constexpr float kAlturaAparcado = 9999;

  void Start() override;
  void OnDestroy() override;
  void Update() override;
  void OnStartLocalPlayer() override;
  void OnTriggerEnter(Collider& otro) override;
  void OnTriggerExit(Collider& otro) override;

  bool manejandoVehiculo() const { return _manejandoVehiculo; }
  void SubirseVehiculo();
  void BajarseVehiculo();
  // Boards `v` as the button would from inside its volume; false (with why) when it may not.
  bool IntentarSubirse(GameObject& v, std::string& porque);
  void OcultarBotonEquipar();
  // Host: a fresh vehicle of the kind ("car" or "helicopter") at that pose.
  void ReponerVehiculo(const std::string& tipo, const Vec3& pos, const Quat& rot);

  void CmdAparecerVehiculo(Template _vehiculo, Vec3 pos, Quat rot);
  void CmdAsignarAutoridad(Ref<GameObject> _vehiculo, Ref<NetworkIdentity> _playerIdentity);
  void CmdSoltarVehiculo(Ref<GameObject> _vehiculo);
  void OnEquipar(bool v);

  Ref<GameObject> AdministradorRed;
  Ref<Image> equipar;
  std::string equiparVehiculo;  // the equip button's vehicle icon
  Ref<GameObject> _equiparVehiculo;
  Template Carro, Helicoptero;
  Ref<GameObject> camaraVehiculo;
  bool VehiculoEquipadoPorAlguien = false;
  Ref<GameObject> vehiculoEquipado;
  Ref<GameObject> VehiculoColisionado;
  bool puedeBajarseVehiculo = false;

private:
  void AlCargarEscena(const std::string& escena);
  void PermitirBajarseVehiculo() { puedeBajarseVehiculo = true; }
  void DeshabilitarManejandoVehiculo();
  void camarasJugador(bool activas);
  void teclasHelicoptero(bool activas);
  void ponerEn(const Vec3& p);
  // Boarding raced with another player's and lost: back on foot without asking the server.
  void RevisarCarrera();
  Routine AparecerTrasEspera(Ref<GameObject> copia);

  bool _manejandoVehiculo = false;
  double subidaEn_ = 0;  // when this peer last boarded, real time
  std::unique_ptr<KeyBindings> teclasPrevias_;
  SubscriptionId escenaCargada_ = 0;
};

}  // namespace rf
