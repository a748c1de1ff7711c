// The look area on the right of the screen ("Touchfield" under the control canvas): turns the
// look finger's movement into this frame's drag. With a mouse, the captured pointer drives the
// same finger.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/ui/screen_size.hpp"
#include "player/reglasVista.hpp"

namespace rf {

class TouchField : public Component {
public:
  static constexpr const char* kTypeName = "TouchField";
  static void describe(TypeBuilder<TouchField>& b);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // The resolution changed: the field's left edge and the movement scale follow.
  void CambioResolucion();

  float limiteEjeX = 0;  // screen pixels: look fingers begin right of it
  Vec2 TouchDist{0, 0};  // this frame's look movement, pixels
  int fingerId = kSinDedo;
  Vec2 PosicionAnterior{0, 0};
  float escala = 1;  // 1.5 at "480p (low)"

private:
  SubscriptionId resolucion_ = 0;
  ScreenSize pantalla_{0, 0};  // the screen limiteEjeX was taken on
};

}  // namespace rf
