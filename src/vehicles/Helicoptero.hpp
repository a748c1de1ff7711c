// The helicopter: a vehiculo flown by the flight model on its driver's peer. Ten times a second
// the driver's peer reports both rotor speeds and the rotor pitch, which the other peers show;
// the red marker is out only while someone flies it, and a helicopter that falls off the map
// kills its pilot and comes back where it started.
#pragma once

#include "vehicles/vehiculo.hpp"

namespace rf {

class AudioSource;
class HelicopterFlight;
class HelicopterRotor;

class Helicoptero : public vehiculo {
public:
  static constexpr const char* kTypeName = "Helicoptero";
  static void describe(TypeBuilder<Helicoptero>& b);

  void Start() override;
  void OnAutority(std::uint32_t _IdAutoridadJugador) override;
  void OnEquip(bool _equipar) override;
  const char* tipo() const override { return "helicopter"; }
  float velocidadActual() const override;

  void CmdTransmitirRotacionYAudio(float rot1, float rot2, float _pitch);
  void OnRot1Change(float v) { RotHelice1 = v; }
  void OnRot2Change(float v) { RotHelice2 = v; }
  void OnAudioPitchChange(float p) { audioPitch = p; }

  Ref<GameObject> helice1, helice2;
  Ref<HelicopterRotor> heliRotorController1, heliRotorController2;
  float RotHelice1 = 0, RotHelice2 = 0;
  Ref<AudioSource> audioSource;
  float audioPitch = 0;
  Ref<GameObject> miraRoja;
  Ref<Collider> colliderEquipar;

private:
  Routine Actualizar();
  float velocidadVista_ = 0;  // km/h as seen from the last report's interval
};

}  // namespace rf
