#include "player/AgitarCamara.hpp"

#include "platform/core/world.hpp"

namespace rf {

void AgitarCamara::describe(TypeBuilder<AgitarCamara>&) {}

void AgitarCamara::AgitarCamaraEnUso(float duracion, float cantidad, float factorDecreciente) {
  // A second explosion starts the shake again rather than stacking two.
  if (rutina_) StopCoroutine(rutina_);
  rutina_ = StartCoroutine(Agitar(duracion, cantidad, factorDecreciente));
}

Routine AgitarCamara::Agitar(float duracion, float cantidad, float factorDecreciente) {
  agitando_ = true;
  const Vec3 inicio = transform().localEulerAngles();
  float restante = duracion;
  // A factor of 0 or less would never end.
  while (restante > 0 && factorDecreciente > 0) {
    transform().setLocalEulerAngles(inicio + world().random().insideUnitSphere() * cantidad);
    co_await NextFrame{};
    restante -= world().time().deltaTime * factorDecreciente;
  }
  agitando_ = false;
}

}  // namespace rf
