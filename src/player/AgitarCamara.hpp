// The camera shake after a nearby explosion, on the player's camera: random turns that die
// away; the look takes the camera back every frame once it ends.
#pragma once

#include "platform/core/component.hpp"

namespace rf {

class AgitarCamara : public Component {
public:
  static constexpr const char* kTypeName = "AgitarCamara";
  static void describe(TypeBuilder<AgitarCamara>& b);

  // Shakes by up to `cantidad` degrees per axis; the time left, from `duracion`, falls by
  // frame time x `factorDecreciente` each frame.
  void AgitarCamaraEnUso(float duracion, float cantidad, float factorDecreciente);
  bool agitando() const { return agitando_; }

private:
  Routine Agitar(float duracion, float cantidad, float factorDecreciente);

  RoutineHandle rutina_;
  bool agitando_ = false;
};

}  // namespace rf
