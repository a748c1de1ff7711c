// A numeric stepper: a number between a decrement and an increment button, within bounds. The
// waiting room's bot count and the face choice use it; disabling it greys it out, hides its
// buttons and reads 0.
#pragma once

#include "platform/core/component.hpp"

namespace rf {

class Image;
class Text;

class horizontalSelector : public Component {
public:
  static constexpr const char* kTypeName = "horizontalSelector";
  static void describe(TypeBuilder<horizontalSelector>& b);

  void Awake() override;
  void OnEnable() override;

  void Increment();
  void Decrement();
  void Habilitar();
  void Deshabilitar();
  void AsignarValor(int v);
  int valor() const { return valorActual; }

  Ref<Text> text;        // shows the value; its text in data is the initial value
  int minimo = 0;
  int maximo = 0;
  int valorActual = 0;
  int valorPorDefecto = 0;  // restored whenever the control is enabled
  // Child "fondo" (white when usable, grey when disabled) and the two buttons; data may set
  // them, so that a stepper in a view not yet shown can already be disabled.
  Ref<Image> fondo;
  bool habilitado = true;   // the buttons change the value only while true
  Ref<GameObject> botonIncrementar;
  Ref<GameObject> botonDecrementar;

private:
  int valorDelTexto() const;
  void Mostrar(int v);
  void Paso(int delta);
};

}  // namespace rf
