// LineRenderer: a ribbon through its points (world space, or its object's space), from
// startWidth to endWidth and startColor to endColor, times its material's drawn colour (the
// "_TintColor" property tints it).
#pragma once

#include "platform/render/renderer.hpp"

#include <vector>

namespace rf {

class LineRenderer : public Renderer {
public:
  static constexpr const char* kTypeName = "LineRenderer";
  static void describe(TypeBuilder<LineRenderer>& b);

  LineRenderer() { castShadows = false; }

  bool useWorldSpace = true;
  float startWidth = 0.1f, endWidth = 0.1f;  // metres
  Color startColor = Color::white(), endColor = Color::white();

  int positionCount() const { return int(positions_.size()); }
  // Grows with copies of the last point (or the origin), or drops points from the end.
  void setPositionCount(int count);
  // An index out of range is logged and ignored (the origin is read back).
  void setPosition(int index, const Vec3& position);
  Vec3 getPosition(int index) const;
  void setPositions(std::vector<Vec3> positions) { positions_ = std::move(positions); }
  const std::vector<Vec3>& positions() const { return positions_; }
  // The points in world space.
  std::vector<Vec3> worldPositions() const;

  BoundingSphere bounds() const override;

private:
  std::vector<Vec3> positions_;
};

}  // namespace rf
