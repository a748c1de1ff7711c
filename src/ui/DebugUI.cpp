/*
 * Keeps one readout per world: the first instance to start registers itself, is kept across scene
 * loads and begins the size loop, while a later one destroys its own object.
 */
#include "ui/DebugUI.hpp"

#include "platform/core/world.hpp"
#include "platform/render/screen.hpp"
#include "platform/ui/text.hpp"

#include <cmath>

namespace rf {

void DebugUI::describe(TypeBuilder<DebugUI>& b) { b.field("fpsText", &DebugUI::fpsText); }

void DebugUI::Start() {
  Ref<DebugUI>& instancia = Instance(world());
  if (!instancia) {
    instancia = this;
    world().dontDestroyOnLoad(gameObject());
    if (Transform* t = transform().find("resolucion")) textoResolucion = t->gameObject().getComponent<Text>();
    StartCoroutine(Resolucion());
  } else if (instancia.get() != this) {
    world().destroy(&gameObject());
  }
}

void DebugUI::Update() {
  // Each frame moves the average a tenth of the way to the newest frame time: from 0.020, a frame
  // of 0.030 gives 0.021.
  deltaTime += (world().time().unscaledDeltaTime - deltaTime) * 0.1f;
  // The smoothed time of a steady 60 fps lands a rounding error either side of 1/60; that error
  // must not read as 61.
  if (Text* t = fpsText.get(); t && deltaTime > 0)
    t->text = std::to_string(static_cast<int>(std::ceil(1.0f / deltaTime - 1e-3f)));
}

Routine DebugUI::Resolucion() {
  for (;;) {
    // The wait comes first, so the size is not written until ten seconds after the start.
    co_await WaitForSeconds{10};
    const Screen& pantalla = world().service<Screen>();
    if (Text* t = textoResolucion.get())
      t->text = std::to_string(pantalla.width()) + "  x  " + std::to_string(pantalla.height());
  }
}

}  // namespace rf
