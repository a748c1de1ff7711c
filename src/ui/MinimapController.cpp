/*
 * Maps world positions onto a disc of radius 1 around the player, ignoring height. Each call to
 * blips scans the world's markers afresh, drops the hidden ones and those in the player's
 * hierarchy, and passes the rest through mapPoint. Until setPlayer is called the list is empty.
 */
#include "ui/MinimapController.hpp"

#include "platform/core/world.hpp"
#include "ui/MapMarker.hpp"

#include <cmath>

namespace rf {

void MinimapController::describe(TypeBuilder<MinimapController>& b) { b.field("range", &MinimapController::range); }

void MinimapController::setPlayer(GameObject& position, GameObject& rotationSource) {
  player_ = &position;
  rotationSource_ = &rotationSource;
}

Vec2 MinimapController::mapPoint(const Vec3& worldPoint, bool& clamped) const {
  clamped = false;
  GameObject* p = player_.get();
  if (!p || !(range > 0)) return {0, 0};
  const Vec3 d = worldPoint - p->transform().position();
  // The map turns so that the player's view points up.
  const float yaw = rotationSource_ ? rotationSource_->transform().eulerAngles().y * math::kDeg2Rad : 0.0f;
  const float c = std::cos(yaw), s = std::sin(yaw);
  // With range 60 and yaw 90 degrees, c is 0 and s is 1, so a point 30 metres along +x lands at
  // (0, 0.5), straight ahead.
  Vec2 q{(d.x * c - d.z * s) / range, (d.x * s + d.z * c) / range};
  const float len = std::sqrt(q.x * q.x + q.y * q.y);
  if (len > 1) {
    clamped = true;
    // Dividing by the length keeps the direction: (3, 4) becomes (0.6, 0.8).
    q = {q.x / len, q.y / len};
  }
  return q;
}

std::vector<MinimapController::Blip> MinimapController::blips() const {
  std::vector<Blip> out;
  GameObject* p = player_.get();
  if (!p) return out;
  for (MapMarker* m : world().findObjectsOfType<MapMarker>()) {
    if (!m->visible() || m->transform().isChildOf(p->transform())) continue;
    Blip b{m, {}, false};
    b.point = mapPoint(m->transform().position(), b.clamped);
    out.push_back(b);
  }
  return out;
}

}  // namespace rf
