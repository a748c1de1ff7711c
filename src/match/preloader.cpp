/*
 * Loads scene 1 as soon as its component wakes.
 */
#include "match/preloader.hpp"

#include "platform/core/world.hpp"

namespace rf {

void preloader::Awake() { world().loadScene(1); }

}  // namespace rf
