/*
 * Fills a text field with an address and turns a submit into a join through the manager. Enter and
 * the join button share Unirse, so both pass the same check.
 */
#include "match/CampoDireccionIp.hpp"

#include "match/AdministradorRed.hpp"
#include "platform/core/world.hpp"
#include "platform/net/net_address.hpp"
#include "platform/ui/input_field.hpp"
#include "platform/ui/ui_call.hpp"

namespace rf {

void CampoDireccionIp::describe(TypeBuilder<CampoDireccionIp>& b) {
  b.field("campo", &CampoDireccionIp::campo)
      .field("PanelEstableciendoConexion", &CampoDireccionIp::PanelEstableciendoConexion);
  uiMethod(b, "Unirse", &CampoDireccionIp::Unirse);
}

void CampoDireccionIp::Awake() {
  if (!campo) campo = getComponent<InputField>();
  if (InputField* f = campo.get()) f->onSubmit.addListener(this, [this](const std::string&) { Unirse(); });
}

// Runs whenever the field is enabled, so an address typed earlier is replaced by the device's own.
void CampoDireccionIp::OnEnable() {
  if (InputField* f = campo.get()) f->setTextWithoutNotify(net::deviceIpv4(world().setting("ip")));
}

void CampoDireccionIp::Unirse() {
  InputField* f = campo.get();
  if (!f) return;
  const std::string ip = f->text();
  // Checked before the panel is shown, so a malformed address leaves the field focused and no
  // connecting panel up.
  if (!net::isValidIpv4(ip)) {
    world().log().warning("join: '" + ip + "' is not a dotted IPv4 address");
    return;
  }
  f->unfocus();
  if (GameObject* panel = PanelEstableciendoConexion.get()) panel->setActive(true);
  if (auto* red = world().findObjectOfType<AdministradorRed>(true)) red->JoinGame(ip);
}

}  // namespace rf
