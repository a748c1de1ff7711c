/*
 * A pick-up's collider stays off for 0.2 seconds after each enable, then Invoke switches it on.
 */
#include "weapons/EquiparGranada.hpp"

#include "platform/physics/box_collider.hpp"

namespace rf {

void EquiparGranada::describe(TypeBuilder<EquiparGranada>& b) { b.field("id", &EquiparGranada::id); }

void EquiparGranada::OnEnable() {
  colision(false);
  Invoke(&EquiparGranada::ActivarColision, 0.2f);
}

void EquiparGranada::OnDisable() {
  // Without the cancel, a pending call could switch the collider on after disabling.
  CancelInvoke(&EquiparGranada::ActivarColision);
  colision(false);
}

void EquiparGranada::ActivarColision() { colision(true); }

void EquiparGranada::colision(bool activa) {
  if (auto* c = getComponent<BoxCollider>()) c->setEnabled(activa);
}

}  // namespace rf
