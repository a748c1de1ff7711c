// The input's console commands (press, release, tap, touch, joy, look) and its lines in `get`.
#pragma once

namespace rf {

class World;

void addInputConsole(World& world);

}  // namespace rf
