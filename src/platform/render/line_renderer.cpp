// LineRenderer points.
#include "platform/render/line_renderer.hpp"

#include "platform/core/world.hpp"

#include <algorithm>

namespace rf {

// Registers the line's fields and keeps its points in whichever space useWorldSpace selects.
// worldPositions() converts them on request, and bounds() builds its sphere from that result, so
// local points follow the transform without being stored again.
void LineRenderer::describe(TypeBuilder<LineRenderer>& b) {
  b.inherit<Renderer>()
      .field("positions", &LineRenderer::positions_)
      .field("useWorldSpace", &LineRenderer::useWorldSpace)
      .field("startWidth", &LineRenderer::startWidth)
      .field("endWidth", &LineRenderer::endWidth)
      .field("startColor", &LineRenderer::startColor)
      .field("endColor", &LineRenderer::endColor);
}

void LineRenderer::setPositionCount(int count) {
  count = std::clamp(count, 0, 100000);
  // back() is undefined on an empty list, so the origin fills that case.
  positions_.resize(std::size_t(count), positions_.empty() ? Vec3(0) : positions_.back());
}

void LineRenderer::setPosition(int index, const Vec3& position) {
  if (index < 0 || index >= positionCount()) {
    world().log().warning("LineRenderer.setPosition on '" + gameObject().path() + "': index " +
                          std::to_string(index) + " is outside its " + std::to_string(positionCount()) +
                          " points");
    return;
  }
  positions_[std::size_t(index)] = position;
}

Vec3 LineRenderer::getPosition(int index) const {
  if (index < 0 || index >= positionCount()) return Vec3(0);
  return positions_[std::size_t(index)];
}

std::vector<Vec3> LineRenderer::worldPositions() const {
  if (useWorldSpace) return positions_;
  std::vector<Vec3> out;
  out.reserve(positions_.size());
  for (const Vec3& p : positions_) out.push_back(transform().transformPoint(p));
  return out;
}

BoundingSphere LineRenderer::bounds() const {
  std::vector<Vec3> points = worldPositions();
  // With no points there is no box to measure, so the sphere shrinks to the object's position,
  // even when useWorldSpace is set.
  if (points.empty()) return {transform().position(), 0};
  Vec3 lo = points[0], hi = points[0];
  for (const Vec3& p : points) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // Half the diagonal of the points' box, plus the wider width as a margin: points (0,0,0) and
  // (4,0,0) with widths of 0.1 give centre (2,0,0) and radius 2.1.
  return {(lo + hi) * 0.5f, math::distance(lo, hi) * 0.5f + std::max(startWidth, endWidth)};
}

}  // namespace rf
