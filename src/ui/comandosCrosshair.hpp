// The console's door to the crosshair: `crosshair` prints its state on one line; with --cheats,
// `crosshair fire`, `crosshair hit`, `crosshair aim on|off` and `crosshair style N` drive it as
// the weapons do.
#pragma once

namespace rf {

class World;

void registrarComandosCrosshair(World& world);

}  // namespace rf
