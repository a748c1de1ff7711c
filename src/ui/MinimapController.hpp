// The minimap: a top-down disc centred on the local player and turned with the player's view,
// listing where each visible marker lies on it. The windowed client draws what `blips` returns;
// headless worlds and tests read it directly.
#pragma once

#include "platform/core/component.hpp"
#include "platform/math/math.hpp"

#include <vector>

namespace rf {

class MapMarker;

class MinimapController : public Component {
public:
  static constexpr const char* kTypeName = "MinimapController";
  static void describe(TypeBuilder<MinimapController>& b);

  struct Blip {
    const MapMarker* marker;
    Vec2 point;      // on the disc: (0, 0) is the player, (0, 1) straight ahead at `range`
    bool clamped;    // beyond `range`, pinned to the rim
  };

  // The player whose surroundings the map shows, and the object whose yaw turns the map.
  void setPlayer(GameObject& position, GameObject& rotationSource);
  GameObject* player() const { return player_.get(); }
  GameObject* rotationSource() const { return rotationSource_.get(); }

  // Every visible marker of the world but those on the player itself.
  std::vector<Blip> blips() const;
  // Where a world point lies on the disc; `clamped` set when it is outside `range`.
  Vec2 mapPoint(const Vec3& world, bool& clamped) const;

  float range = 60;  // metres from the centre to the rim (set in data)

private:
  Ref<GameObject> player_;
  Ref<GameObject> rotationSource_;
};

}  // namespace rf
