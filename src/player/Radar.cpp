/*
 * Runs on the local player only: the minimap gets the player object and its "root" child, or the
 * object twice when there is none.
 */
#include "player/Radar.hpp"

#include "platform/core/world.hpp"
#include "ui/MapMarker.hpp"
#include "ui/MinimapController.hpp"

namespace rf {

void Radar::Start() {
  if (!isLocalPlayer()) return;
  if (auto* minimapa = world().findObjectOfType<MinimapController>(true)) {
    Transform* root = transform().find("root");
    minimapa->setPlayer(gameObject(), root ? root->gameObject() : gameObject());
  }
  if (auto* marcador = getComponent<MapMarker>()) world().destroyImmediate(marcador);
}

}  // namespace rf
