/*
 * Answers the match code's questions about screen, quality and input from the world's settings,
 * screen size and input service. What has to be remembered between calls is kept per world, so
 * several worlds do not share it.
 */
#include "match/enlacesPlataforma.hpp"

#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/screen_size.hpp"

#include <optional>
#include <string>

namespace rf::plataforma {

namespace {

struct EstadoPantalla {
  std::optional<TamañoPantalla> monitor;  // the screen the world started with
  int fps = 60;
  bool vsync = true;
  bool cursor = true;
};
const PerWorld<EstadoPantalla> kEstado;

TamañoPantalla leer(World& w) {
  const ScreenSize s = screenSize(w);
  return {s.width, s.height};
}

}  // namespace

// The first call reads the size and fixes the answer; later calls return it even after the
// resolution has changed.
TamañoPantalla tamañoMonitor(World& world) {
  EstadoPantalla& e = kEstado(world);
  if (!e.monitor) e.monitor = leer(world);
  return *e.monitor;
}

TamañoPantalla tamañoPantalla(World& world) { return leer(world); }

void fijarResolucion(World& world, TamañoPantalla t) {
  // Must come before the setting changes: a first reading taken afterwards could mistake the
  // chosen resolution for the display's own.
  tamañoMonitor(world);
  if (t.ancho <= 0 || t.alto <= 0) return;
  world.setSetting("screen", std::to_string(t.ancho) + "x" + std::to_string(t.alto));
}

void fijarFotogramasObjetivo(World& world, int fps) { kEstado(world).fps = fps; }
void fijarSincronizacionVertical(World& world, bool activa) { kEstado(world).vsync = activa; }
void mostrarCursor(World& world, bool visible) { kEstado(world).cursor = visible; }
int nivelCalidad(World& world) {
  const std::string q = world.setting("quality", "");
  // Just the exact text "0" selects the lowest level; an unset quality counts as 1.
  return q == "0" ? 0 : 1;
}
bool botonSoltado(World& world, std::string_view nombre) { return world.service<Input>().getButtonUp(nombre); }
bool punteroPresionado(World& world) { return world.service<Input>().pointerDown(); }

}  // namespace rf::plataforma
