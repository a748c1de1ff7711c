// The running icon: the image "correr" is shown while the local player moves at running speed.
#pragma once

#include "platform/core/component.hpp"

namespace rf {

class ControladorJugador;
class Image;

class correrUI : public Component {
public:
  static constexpr const char* kTypeName = "correrUI";

  void Start() override;
  void Update() override;

  Ref<Image> correrUIimg;  // the image on the scene object "correr"
  Ref<rf::ControladorJugador> ControladorJugador;
};

}  // namespace rf
