/*
 * Steps a number whose working copy is the label itself: a press parses the text, adds or
 * subtracts one, clamps the result and writes it back, keeping valorActual in step for valor().
 * Awake takes the default from the label, and OnEnable puts that default back over whatever was
 * shown or assigned before.
 */
#include "ui/horizontalSelector.hpp"

#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_call.hpp"

#include <algorithm>
#include <charconv>

namespace rf {

void horizontalSelector::describe(TypeBuilder<horizontalSelector>& b) {
  b.field("text", &horizontalSelector::text)
      .field("minimo", &horizontalSelector::minimo)
      .field("maximo", &horizontalSelector::maximo)
      .field("habilitado", &horizontalSelector::habilitado)
      .field("fondo", &horizontalSelector::fondo)
      .field("botonIncrementar", &horizontalSelector::botonIncrementar)
      .field("botonDecrementar", &horizontalSelector::botonDecrementar);
  uiMethod(b, "Increment", &horizontalSelector::Increment);
  uiMethod(b, "Decrement", &horizontalSelector::Decrement);
  uiMethod(b, "Habilitar", &horizontalSelector::Habilitar);
  uiMethod(b, "Deshabilitar", &horizontalSelector::Deshabilitar);
  uiMethod(b, "AsignarValor", &horizontalSelector::AsignarValor);
}

// A text that is not a number reads as 0, so a mistyped label never stops the control.
int horizontalSelector::valorDelTexto() const {
  if (!text) return 0;
  const std::string& s = text->text;
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be one int: "12" gives 12, while "12a", an empty label or a number too
  // large for int gives 0.
  return ec == std::errc() && end == s.data() + s.size() ? v : 0;
}

void horizontalSelector::Mostrar(int v) {
  if (text) text->text = std::to_string(v);
}

void horizontalSelector::Awake() {
  // Read before OnEnable writes the default over the label.
  valorActual = valorPorDefecto = valorDelTexto();
  if (!fondo)
    if (Transform* t = transform().find("fondo")) fondo = t->gameObject().getComponent<Image>();
  if (!botonIncrementar)
    if (Transform* t = transform().find("botonIncrementar")) botonIncrementar = &t->gameObject();
  if (!botonDecrementar)
    if (Transform* t = transform().find("botonDecrementar")) botonDecrementar = &t->gameObject();
}

void horizontalSelector::OnEnable() {
  Mostrar(valorPorDefecto);
  valorActual = valorPorDefecto;
}

void horizontalSelector::Paso(int delta) {
  if (!habilitado) return;
  // std::clamp needs ordered bounds, so a maximo below minimo is raised to it. With bounds 0 and
  // 5, +1 on "5" gives 6 and shows 5.
  const int v = std::clamp(valorDelTexto() + delta, minimo, std::max(minimo, maximo));
  Mostrar(v);
  valorActual = v;
}

void horizontalSelector::Increment() { Paso(+1); }
void horizontalSelector::Decrement() { Paso(-1); }

void horizontalSelector::AsignarValor(int v) {
  valorActual = std::clamp(v, minimo, std::max(minimo, maximo));
  Mostrar(valorActual);
}

void horizontalSelector::Deshabilitar() {
  // Without a background the call changes nothing, habilitado included.
  if (!fondo) return;
  habilitado = false;
  fondo->color = Color::grey();
  valorActual = 0;
  Mostrar(0);
  if (botonIncrementar) botonIncrementar->setActive(false);
  if (botonDecrementar) botonDecrementar->setActive(false);
}

// Leaves the value at the 0 that Deshabilitar wrote, so the next step counts from 0.
void horizontalSelector::Habilitar() {
  if (!fondo) return;
  habilitado = true;
  fondo->color = Color::white();
  if (botonIncrementar) botonIncrementar->setActive(true);
  if (botonDecrementar) botonDecrementar->setActive(true);
}

}  // namespace rf
