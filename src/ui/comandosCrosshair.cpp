/*
 * Registers one command that finds the world's crosshair, carries out an action if one is given,
 * and then logs the state, so the line already reflects what the action changed at once. Printing
 * alone needs no cheats; passing an argument does.
 */
#include "ui/comandosCrosshair.hpp"

#include "platform/console/console.hpp"
#include "platform/core/world.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/rect_transform.hpp"
#include "ui/Crosshair.hpp"

#include <cstdio>

namespace rf {

void registrarComandosCrosshair(World& world) {
  world.service<Console>().add(
      {"crosshair", "crosshair [fire | hit | aim on|off | style N]",
       "prints the crosshair's state; with --cheats, fires, hits, aims or changes its style", 0, 2, false,
       [&world](const ConsoleArgs& a) {
         Crosshair* c = Crosshair::Instance(world).get();
         if (!c) throw ConsoleError("no crosshair in this world");
         if (a.size() > 0) {
           if (world.setting("cheats") != "1") throw ConsoleError("a cheat: start this world with --cheats");
           // Each action requires its exact argument count, so "fire 3" falls through to the
           // unknown action error just as a misspelt name does.
           if (a[0] == "fire" && a.size() == 1)
             c->OnFire();
           else if (a[0] == "hit" && a.size() == 1)
             c->OnHit();
           else if (a[0] == "aim" && a.size() == 2)
             c->OnAim(a.boolean(1));
           else if (a[0] == "style" && a.size() == 2)
             c->Change(a.integer(1));
           else
             throw ConsoleError("unknown action '" + a[0] + "'");
         }
         // Missing parts are printed as zeros, so the line keeps the same fields.
         const Vec2 s = c->RootContent ? c->RootContent->sizeDelta() : Vec2{0, 0};
         const float alfa = c->m_HitAlpha ? c->m_HitAlpha->alpha : 0;
         char linea[160];
         // Output is cut to fit the 160 characters, terminator included. Sizes are rounded to
         // whole numbers and the hit alpha to two decimals.
         std::snprintf(linea, sizeof linea, "crosshair: style=%d size=%.0fx%.0f aim=%s target=%s hit=%.2f",
                       c->currentCross, s.x, s.y, c->isAim ? "yes" : "no", c->objetivoDetectado(), alfa);
         world.log().info(linea);
       }});
}

}  // namespace rf
