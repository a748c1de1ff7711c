/*
 * Registers four console commands: three print the state of the ads, the players' faces and the
 * on-screen controls, and one shows an ad when cheats are on. Handlers look up their objects each
 * time they run, so they follow scene changes. They hold the world by reference, so it must
 * outlive them.
 */
#include "ui/comandosAjustes.hpp"

#include "platform/ads/ads.hpp"
#include "platform/console/console.hpp"
#include "platform/core/world.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "player/Controles.hpp"
#include "player/VidaJugador.hpp"
#include "player/reglasControles.hpp"
#include "ui/AdministradorAnuncios.hpp"
#include "ui/RewardedAdsButton.hpp"
#include "ui/reglasAjustes.hpp"

namespace rf {

namespace {

// Only the exact text "1" turns cheats on; other values, such as "true", do not.
bool trampas(const World& world) { return world.setting("cheats") == "1"; }

// Shared by both kinds of ad so that their lines have the same form. The state comes from the ad
// service, the tries from the component's own counter.
std::string lineaAnuncio(World& world, const std::string& placement, int intentos) {
  return "ad: " + placement + " state=" + Ads::stateName(world.service<Ads>().state(placement)) +
         " tries=" + std::to_string(intentos);
}

}  // namespace

void registrarComandosAjustes(World& world) {
  Console& console = world.service<Console>();
  console.add({"ads", "ads", "prints the interstitial and rewarded placements", 0, 0, false, [&world](const ConsoleArgs&) {
                 Console& c = world.service<Console>();
                 // This does not end the command: the placements are still listed, with whatever
                 // state the service reports.
                 if (!world.service<Ads>().initialized()) c.print("ads: not initialised");
                 // A scene may lack either component, in which case its line is left out without
                 // an error.
                 if (auto* a = world.findObjectOfType<AdministradorAnuncios>(true))
                   c.print(lineaAnuncio(world, a->_adUnitId, a->intentos));
                 if (auto* r = world.findObjectOfType<RewardedAdsButton>(true))
                   c.print(lineaAnuncio(world, r->_adUnitId, r->intentos));
               }});
  console.add({"ad_show", "ad_show interstitial|rewarded", "shows an ad as the game would (cheat)", 1, 1, false,
               [&world](const ConsoleArgs& a) {
                 // Checked before the argument is read, so without cheats even a misspelt kind
                 // gets this message.
                 if (!trampas(world)) throw ConsoleError("ad_show is a cheat: start with --cheats");
                 // Read without a size test, relying on the bounds of 1 and 1 given at
                 // registration.
                 if (a[0] == "interstitial") {
                   auto* m = world.findObjectOfType<AdministradorAnuncios>(true);
                   if (!m) throw ConsoleError("no interstitial manager in this scene");
                   m->ShowAd();
                 } else if (a[0] == "rewarded") {
                   auto* r = world.findObjectOfType<RewardedAdsButton>(true);
                   if (!r) throw ConsoleError("no rewarded button in this scene");
                   // Goes through the component's own ShowAd, so the button is disabled and the
                   // callbacks arrive as after a click.
                   r->ShowAd();
                 } else {
                   throw ConsoleError("expected interstitial or rewarded, not '" + a[0] + "'");
                 }
               }});
  console.add({"faces", "faces", "prints the face every player shows on this peer", 0, 0, false,
               [&world](const ConsoleArgs&) {
                 Console& out = world.service<Console>();
                 for (VidaJugador* v : world.findObjectsOfType<VidaJugador>(true)) {
                   const SpriteRenderer* r = v->rostro.get();
                   // A missing renderer and an empty sprite name both print as "none".
                   out.print("face: " + std::to_string(v->netId()) + " sprite=" + (r && !r->sprite.empty() ? r->sprite : "none") +
                             (v->isLocalPlayer() ? " local" : ""));
                 }
               }});
  console.add({"controls", "controls", "prints every on-screen control's position and scale", 0, 0, false,
               [&world](const ConsoleArgs&) {
                 auto* c = world.findObjectOfType<Controles>(true);
                 if (!c) throw ConsoleError("no control layout in this scene");
                 Console& out = world.service<Console>();
                 out.print(std::string("controls: edit=") + (c->modoEdicion ? "yes" : "no"));
                 // Walks the fixed list of names, not the objects found, so a control absent from
                 // the layout is reported as missing.
                 for (const char* n : controles::kNombres) {
                   GameObject* go = c->control(n);
                   if (!go) {
                     out.print(std::string("control: ") + n + " missing");
                     continue;
                   }
                   const Vec3 p = go->transform().position();
                   // The std::string is needed because two character pointers cannot be joined
                   // with +. Of the scale, only x is printed.
                   out.print(std::string("control: ") + n + " x=" + ajustes::textoDecimal(p.x) +
                             " y=" + ajustes::textoDecimal(p.y) +
                             " scale=" + ajustes::textoDecimal(go->transform().localScale().x));
                 }
               }});
}

}  // namespace rf
