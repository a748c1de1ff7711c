// The customisation panel: the face of the player's character, chosen with a stepper and
// stored when the panel closes; the other peers see it through the player object.
#pragma once

#include "platform/core/component.hpp"

#include <string>
#include <vector>

namespace rf {

class Image;
class horizontalSelector;

class Perzonalizacion : public Component {
public:
  static constexpr const char* kTypeName = "Perzonalizacion";
  static void describe(TypeBuilder<Perzonalizacion>& b);

  Ref<Image> rostroActual;
  std::vector<std::string> Rostros;  // face sprites; index = face number
  Ref<rf::horizontalSelector> horizontalSelector;

  void Abrir();
  void Cerrar();
  void CambiarRostro();

private:
  void mostrar(int rostro);
};

}  // namespace rf
