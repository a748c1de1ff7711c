// The crosshair's report of what lies under it, class-wide per world: true over a target's hit
// box, false over anything else, nothing over empty sky. The camera look slows down on it.
#pragma once

#include "platform/core/event.hpp"
#include "platform/core/per_world.hpp"

namespace rf {

inline PerWorld<Event<bool>> eventoObjetivoDetectado;

}  // namespace rf
