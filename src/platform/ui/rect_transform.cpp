// RectTransform: anchors against the parent rectangle, kept in step with the Transform.
#include "platform/ui/rect_transform.hpp"

#include "platform/core/world.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/screen_size.hpp"

#include <cmath>

namespace rf {

// Turns anchors, pivot and size delta into a Transform position and a cached size, and reads
// direct Transform moves back into the anchored position. push goes from the layout to the
// Transform, pull the other way, and sync picks what is needed. Setters sync first, so that a
// direct move is measured against the old anchors, then change their field and push. Those that
// can alter the rectangle also lay out the descendants again.
void RectTransform::describe(TypeBuilder<RectTransform>& b) {
  b.field("anchoredPosition", &RectTransform::anchoredPosition_)
      .field("sizeDelta", &RectTransform::sizeDelta_)
      .field("pivot", &RectTransform::pivot_)
      .field("anchorMin", &RectTransform::anchorMin_)
      .field("anchorMax", &RectTransform::anchorMax_);
}

// A canvas that is not a root gives null, so its object is laid out like any other rectangle.
const Canvas* RectTransform::placingCanvas() const {
  const Canvas* c = gameObject().getComponent<Canvas>();
  return c && c->isRootCanvas() ? c : nullptr;
}

Rect RectTransform::parentRect() const {
  const Transform* p = transform().parent();
  if (!p) {
    // A root rectangle without a canvas measures itself against the screen itself.
    const ScreenSize s = screenSize(world());
    return {0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
  }
  const GameObject& parent = p->gameObject();
  if (const Canvas* c = parent.getComponent<Canvas>(); c && c->isRootCanvas()) {
    const Vec2 size = c->size();
    // The origin is the centre here: a 1920x1080 canvas gives (-960, -540, 1920, 1080).
    return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
  }
  if (const RectTransform* rt = parent.getComponent<RectTransform>()) return rt->rect();
  // A parent with no rectangle counts as an empty one at its origin, so the anchors have no
  // effect.
  return {};
}

Vec2 RectTransform::anchorReference() const {
  const Rect pr = parentRect();
  // The pivot picks the point between the anchors. With anchors 0 and 0.5 and pivot 0.5 this is
  // 0.25, which in a parent running from -960 to 960 puts the reference at -480.
  const Vec2 anchor = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
  return pr.min() + pr.size() * anchor;
}

Vec2 RectTransform::computeSize() const {
  if (const Canvas* c = placingCanvas()) return c->size();
  // For example, a parent 1920 wide with anchors 0 and 0.5 and a delta of -20 gives 960 - 20 =
  // 940.
  return parentRect().size() * (anchorMax_ - anchorMin_) + sizeDelta_;
}

Vec2 RectTransform::size() const {
  sync();
  return size_;
}

void RectTransform::setSize(Vec2 s) {
  setSizeDelta(s - parentRect().size() * (anchorMax_ - anchorMin_));
}

Rect RectTransform::rect() const {
  const Vec2 s = size();
  // Centred whatever the pivot field says, to agree with what parentRect gives the children.
  const Vec2 pv = placingCanvas() ? Vec2{0.5f, 0.5f} : pivot_;
  return {-pv.x * s.x, -pv.y * s.y, s.x, s.y};
}

void RectTransform::pull() const {
  const std::uint32_t v = transform().version();
  if (v == syncedVersion_) return;
  syncedVersion_ = v;
  if (placingCanvas()) return;
  const Vec3 lp = transform().localPosition();
  // The inverse of the target computed in push.
  anchoredPosition_ = Vec2{lp.x, lp.y} - anchorReference();
}

void RectTransform::push() const {
  size_ = computeSize();
  sizedUnder_ = transform().parent();
  if (!placingCanvas()) {
    const Vec2 target = anchorReference() + anchoredPosition_;
    const Vec3 lp = transform().localPosition();
    if (std::abs(lp.x - target.x) > 1e-4f || std::abs(lp.y - target.y) > 1e-4f)
      transform().setLocalPosition({target.x, target.y, lp.z});
  }
  synced_ = true;
  // Read after the move above, so the next pull does not take push's own change for a direct one.
  syncedVersion_ = transform().version();
}

void RectTransform::sync() const {
  if (fresh()) {
    pull();
    return;
  }
  refresh();
}

void RectTransform::refresh() const {
  // Before the first push the Transform does not yet reflect the anchors, and pulling would
  // overwrite the anchored position with wherever it happens to be.
  if (synced_) pull();
  push();
}

void RectTransform::refreshChildren() const {
  for (Transform* ch : transform().children())
    if (const RectTransform* rt = ch->gameObject().getComponent<RectTransform>()) {
      // Parent before children, since each level measures itself against the rectangle above it. A
      // child without a RectTransform ends the descent on its branch.
      rt->refresh();
      rt->refreshChildren();
    }
}

void RectTransform::Awake() { sync(); }

Vec2 RectTransform::anchoredPosition() const {
  sync();
  return anchoredPosition_;
}

void RectTransform::setAnchoredPosition(Vec2 p) {
  sync();
  anchoredPosition_ = p;
  push();
}

void RectTransform::setSizeDelta(Vec2 s) {
  sync();
  sizeDelta_ = s;
  push();
  refreshChildren();
}

void RectTransform::setPivot(Vec2 p) {
  sync();
  pivot_ = p;
  push();
  refreshChildren();
}

void RectTransform::setAnchors(Vec2 min, Vec2 max) {
  sync();
  anchorMin_ = min;
  anchorMax_ = max;
  push();
  refreshChildren();
}

std::array<Vec2, 4> RectTransform::screenCorners() const {
  sync();
  const Rect r = rect();
  const Vec2 local[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
  std::array<Vec2, 4> out;
  for (int i = 0; i < 4; ++i) {
    const Vec3 w = transform().transformPoint({local[i].x, local[i].y, 0});
    out[static_cast<std::size_t>(i)] = {w.x, w.y};
  }
  return out;
}

Rect RectTransform::screenRect() const {
  const auto c = screenCorners();
  // Starts from a real corner and grows over all four, so a rotated rectangle still gets its full
  // bounding box.
  Vec2 lo = c[0], hi = c[0];
  for (const Vec2& p : c) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vec2 RectTransform::screenPosition() const {
  sync();
  const Vec3 p = transform().position();
  return {p.x, p.y};
}

void RectTransform::setScreenPosition(Vec2 pixels) {
  sync();
  const Vec3 p = transform().position();
  transform().setPosition({pixels.x, pixels.y, p.z});
  pull();
}

Vec2 RectTransform::screenToLocalPoint(Vec2 pixels) const {
  sync();
  // Uses the object's own depth, so that the point lies level with its pivot.
  const Vec3 local = transform().inverseTransformPoint({pixels.x, pixels.y, transform().position().z});
  return {local.x, local.y};
}

bool RectTransform::containsScreenPoint(Vec2 pixels) const {
  const Vec3 scale = transform().lossyScale();
  if (scale.x == 0 || scale.y == 0) return false;  // flattened: it covers nothing
  const Vec2 local = screenToLocalPoint(pixels);
  return rect().contains(local);
}

}  // namespace rf
