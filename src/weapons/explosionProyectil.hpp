// Where missiles and bombs set off the game's one explosion. It does nothing until the explosion
// component is in the game; then this is the only line to change.
#pragma once

#include "platform/math/math.hpp"

#include <cstdint>

namespace rf {

class World;

inline void ExplosionProyectil(World&, std::uint32_t /*netIdEmisor*/, const Vec3& /*posicion*/, float /*fuerza*/,
                               float /*radio*/) {}

}  // namespace rf
