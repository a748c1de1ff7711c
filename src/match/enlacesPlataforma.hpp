// The few platform services the match flow needs whose areas are still being built (the
// screen, the quality level, virtual buttons, the pointer), behind one small set of calls so
// that the match code does not change when they arrive: only this file's definitions do.
#pragma once

#include "match/reglasResolucion.hpp"

#include <string_view>

namespace rf {

class World;

namespace plataforma {

// The display's own size (what "nativa" is computed from) and the current screen size.
TamañoPantalla tamañoMonitor(World& world);
TamañoPantalla tamañoPantalla(World& world);
void fijarResolucion(World& world, TamañoPantalla t);  // full screen
void fijarFotogramasObjetivo(World& world, int fps);
void fijarSincronizacionVertical(World& world, bool activa);
void mostrarCursor(World& world, bool visible);
int nivelCalidad(World& world);  // 0 is the lowest
// A virtual button released in this frame, and the primary pointer pressed in this frame.
bool botonSoltado(World& world, std::string_view nombre);
bool punteroPresionado(World& world);

}  // namespace plataforma
}  // namespace rf
