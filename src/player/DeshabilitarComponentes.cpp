/*
 * Decides once, in Start, which parts of a player object stay on for this peer. The owner's copy
 * takes one branch, hiding its body and registering with the match manager; other copies take the
 * second, which shows the body and switches off the view and the listed components and objects.
 * Nothing here switches them back on.
 */
#include "player/DeshabilitarComponentes.hpp"

#include "match/AdministradorRed.hpp"
#include "platform/render/quality.hpp"
#include "platform/core/world.hpp"

namespace rf {

namespace {

// Empty references are skipped, and only the component is disabled, so its object stays active.
void apagar(const std::vector<ComponenteReferido>& lista) {
  for (const ComponenteReferido& c : lista)
    if (Component* comp = c.get()) comp->setEnabled(false);
}

}  // namespace

void DeshabilitarComponentes::describe(TypeBuilder<DeshabilitarComponentes>& b) {
  b.inherit<NetworkBehaviour>()
      .field("componentesDeshabilitar", &DeshabilitarComponentes::componentesDeshabilitar)
      .field("componentesGamaAltaDeshabilitar", &DeshabilitarComponentes::componentesGamaAltaDeshabilitar)
      .field("objetosDeshabilitar", &DeshabilitarComponentes::objetosDeshabilitar);
}

void DeshabilitarComponentes::Awake() { world().dontDestroyOnLoad(gameObject()); }

void DeshabilitarComponentes::Start() {
  Transform* cuerpo = transform().find("cuerpo");
  if (isLocalPlayer()) {
    if (cuerpo) cuerpo->gameObject().setActive(false);  // nobody sees their own body
    if (world().service<Quality>().level() == 0) apagar(componentesGamaAltaDeshabilitar);
    // The match manager hears of its local player here; the weapon controller says the same
    // once it exists.
    if (auto* red = world().findObjectOfType<AdministradorRed>(true); red && !red->jugador)
      red->AsignarJugadorLocal(gameObject());
    return;
  }
  if (cuerpo) cuerpo->gameObject().setActive(true);
  if (Transform* root = transform().find("root"))
    if (Component* vista = root->gameObject().getComponent("Vista")) vista->setEnabled(false);
  apagar(componentesDeshabilitar);
  // Unlike the owner's copy, the others lose these at any quality level.
  apagar(componentesGamaAltaDeshabilitar);
  for (const auto& objeto : objetosDeshabilitar)
    if (objeto) objeto->setActive(false);
}

}  // namespace rf
