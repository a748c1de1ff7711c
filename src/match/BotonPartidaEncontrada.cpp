/*
 * Runs one found-match entry: it counts down its own life and turns a touch into a join. A
 * broadcast from its host refills tiempoVida through the manager, which finds the button by
 * comparing ip(), and the countdown hands a silent host's button back to the manager for removal.
 */
#include "match/BotonPartidaEncontrada.hpp"

#include "match/AdministradorRed.hpp"
#include "platform/core/world.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/ui_call.hpp"

#include <algorithm>

namespace rf {

void BotonPartidaEncontrada::describe(TypeBuilder<BotonPartidaEncontrada>& b) {
  b.field("tiempoVida", &BotonPartidaEncontrada::tiempoVida)
      .field("PanelEstableciendoConexion", &BotonPartidaEncontrada::PanelEstableciendoConexion);
  uiMethod(b, "OnClickButton", &BotonPartidaEncontrada::OnClickButton);
}

// A button is touchable from its creation, before its first frame.
void BotonPartidaEncontrada::Awake() {
  administradorRed = world().findObjectOfType<AdministradorRed>(true);
  if (Button* boton = getComponent<Button>()) boton->onClick.addListener(this, [this] { OnClickButton(); });
}

void BotonPartidaEncontrada::Start() {
  StopAllCoroutines();
  StartCoroutine(Vida());
}

std::string BotonPartidaEncontrada::ip() const {
  Transform* primero = transform().child(0);
  return primero ? primero->gameObject().name() : std::string();
}

// The wait uses real time, so the time scale does not alter it. From 5, five ticks bring
// tiempoVida to 0 and the sixth removes the button, between five and six seconds after the last
// broadcast.
Routine BotonPartidaEncontrada::Vida() {
  while (true) {
    co_await WaitForSecondsRealtime{1};
    if (tiempoVida > 0) {
      --tiempoVida;
      continue;
    }
    // The manager destroys this object here, so nothing but the return may follow.
    if (AdministradorRed* red = administradorRed.get()) red->QuitarPartidaEncontrada(gameObject());
    co_return;
  }
}

void BotonPartidaEncontrada::OnClickButton() {
  GameObject* panel = PanelEstableciendoConexion.get();
  if (!panel) {
    // The button sits in the container, in the list, in the search view that holds the panel.
    Transform* vista = transform().parent();
    for (int i = 0; i < 2 && vista; ++i) vista = vista->parent();
    if (Transform* p = vista ? vista->find("PanelEstableciendoConexion") : nullptr) panel = &p->gameObject();
  }
  if (panel) panel->setActive(true);
  if (AdministradorRed* red = administradorRed.get()) red->JoinGame(ip());
}

}  // namespace rf
