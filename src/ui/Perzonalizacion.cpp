/*
 * Keeps one face number in step between Preferences, the stepper and the picture. Opening loads
 * the stored number into both, a change redraws the picture from the stepper, and closing stores
 * the stepper's number.
 */
#include "ui/Perzonalizacion.hpp"

#include "platform/core/world.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/ui_call.hpp"
#include "ui/horizontalSelector.hpp"

namespace rf {

void Perzonalizacion::describe(TypeBuilder<Perzonalizacion>& b) {
  b.field("rostroActual", &Perzonalizacion::rostroActual)
      .field("Rostros", &Perzonalizacion::Rostros)
      .field("horizontalSelector", &Perzonalizacion::horizontalSelector);
  uiMethod(b, "Abrir", &Perzonalizacion::Abrir);
  uiMethod(b, "Cerrar", &Perzonalizacion::Cerrar);
  uiMethod(b, "CambiarRostro", &Perzonalizacion::CambiarRostro);
}

// A number outside the list (a hand-edited file) shows nothing rather than stopping the panel.
void Perzonalizacion::mostrar(int rostro) {
  if (!rostroActual) return;
  // With three faces, 0 to 2 pass, while -1 and 3 log a warning and leave the current picture in
  // place.
  if (rostro < 0 || static_cast<std::size_t>(rostro) >= Rostros.size()) {
    world().log().warning("face " + std::to_string(rostro) + " is not in the list");
    return;
  }
  rostroActual->sprite = Rostros[static_cast<std::size_t>(rostro)];
}

void Perzonalizacion::Abrir() {
  const int rostro = world().service<Preferences>().getInt("rostro", 0);
  if (horizontalSelector) horizontalSelector->AsignarValor(rostro);
  // Drawn from the stored number, not the stepper, so the face appears even when no stepper is
  // set.
  mostrar(rostro);
}

void Perzonalizacion::CambiarRostro() {
  if (horizontalSelector) mostrar(horizontalSelector->valorActual);
}

void Perzonalizacion::Cerrar() {
  // Without a stepper there is no choice to read, so the stored face is left untouched.
  if (!horizontalSelector) return;
  Preferences& prefs = world().service<Preferences>();
  prefs.setInt("rostro", horizontalSelector->valorActual);
  prefs.save();
}

}  // namespace rf
