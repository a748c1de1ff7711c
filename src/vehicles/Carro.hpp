// The car: a vehiculo driven by the car physics on its driver's peer. Ten times a second the
// driver's peer reports the four wheels' rotations, the engine pitch and the speed, which the
// other peers show; the ramming trigger and the red marker are out only while someone drives,
// and a car that falls off the map kills its driver and comes back where it started.
#pragma once

#include "vehicles/vehiculo.hpp"

namespace rf {

class AudioSource;
class CarPhysics;
class CarUserControl;
class EngineSound;
class Image;

class Carro : public vehiculo {
public:
  static constexpr const char* kTypeName = "Carro";
  static void describe(TypeBuilder<Carro>& b);

  // Faster than this the driver's run indicator shows.
  static constexpr float kVelocidadIndicador = 50;

  void Start() override;
  void OnAutority(std::uint32_t _IdAutoridadJugador) override;
  void OnEquip(bool _equipar) override;
  const char* tipo() const override { return "car"; }
  float velocidadActual() const override;

  void CmdTransmitirRotacionYAudio(Quat rot1, Quat rot2, Quat rot3, Quat rot4, float _pitch, float _speed);
  void OnRot1Change(Quat q) { RotLlanta1 = q; }
  void OnRot2Change(Quat q) { RotLlanta2 = q; }
  void OnRot3Change(Quat q) { RotLlanta3 = q; }
  void OnRot4Change(Quat q) { RotLlanta4 = q; }
  void OnSpeedChange(float _speed);
  void OnAudioPitchChange(float p) { audioPitch = p; }

  Ref<CarUserControl> carUserControl;
  Ref<EngineSound> carAudio;
  Ref<GameObject> llanta1, llanta2, llanta3, llanta4;
  Quat RotLlanta1{1, 0, 0, 0}, RotLlanta2{1, 0, 0, 0}, RotLlanta3{1, 0, 0, 0}, RotLlanta4{1, 0, 0, 0};
  float currentSpeed = 0;
  Ref<AudioSource> audio;
  float audioPitch = 0;
  Ref<Collider> ColliderEquipar;
  Ref<Image> correrUIimg;
  Ref<GameObject> ColliderCenter;
  Ref<GameObject> Colliderbody2;
  Ref<GameObject> miraRoja;

private:
  Routine Actualizar();
  CarPhysics* fisica() const;
};

}  // namespace rf
