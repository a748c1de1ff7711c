/*
 * Makes the physics service ignore contacts within layer 2 on Awake.
 */
#include "player/SetPhysicsLayersMatrix.hpp"

#include "platform/core/world.hpp"
#include "platform/physics/physics.hpp"

namespace rf {

void SetPhysicsLayersMatrix::Awake() { world().service<Physics>().ignoreLayerCollision(2, 2); }

}  // namespace rf
