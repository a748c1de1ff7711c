// The rectangle of a UI object: where it sits relative to its parent's rectangle (anchors,
// pivot, anchored position) and how big it is (size delta). It drives the object's Transform:
// under a canvas, a UI object's world position is its pivot in screen pixels (bottom-left
// origin), so game code may also move it through transform().setPosition(); the anchored
// position follows such direct moves.
#pragma once

#include "platform/core/component.hpp"

#include <array>
#include <cstdint>

namespace rf {

class Canvas;

// An axis-aligned rectangle: (x, y) is its bottom-left corner.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

class RectTransform : public Component {
public:
  static constexpr const char* kTypeName = "RectTransform";
  static void describe(TypeBuilder<RectTransform>& b);

  // The pivot's offset from the anchor reference point, in the parent's units.
  Vec2 anchoredPosition() const;
  void setAnchoredPosition(Vec2 p);
  // The size beyond what the anchors span (the whole size when both anchors are equal).
  Vec2 sizeDelta() const { return sizeDelta_; }
  void setSizeDelta(Vec2 s);
  // The pivot in the rectangle's own 0..1 coordinates.
  Vec2 pivot() const { return pivot_; }
  void setPivot(Vec2 p);
  // Anchors in the parent rectangle's 0..1 coordinates.
  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  void setAnchors(Vec2 min, Vec2 max);

  // The rectangle's size in its own units, and the rectangle relative to the pivot.
  Vec2 size() const;
  void setSize(Vec2 s);  // adjusts the size delta so the rectangle has this size
  Rect rect() const;

  // On screen, in pixels: the corners (bottom-left, top-left, top-right, bottom-right), their
  // bounding box, and the pivot.
  std::array<Vec2, 4> screenCorners() const;
  Rect screenRect() const;
  Vec2 screenPosition() const;
  void setScreenPosition(Vec2 pixels);
  bool containsScreenPoint(Vec2 pixels) const;
  // A screen point in this rectangle's own units, relative to the pivot.
  Vec2 screenToLocalPoint(Vec2 pixels) const;

  // Brings the anchored position up to date with direct moves of the Transform (and, the first
  // time or after a change of parent, the Transform with the anchors). Every getter runs it.
  void sync() const;
  // Lays the rectangle out again against its parent's (after the parent's rectangle changed),
  // then its descendants'.
  void refresh() const;
  void refreshChildren() const;

  void Awake() override;

private:
  const Canvas* placingCanvas() const;  // the root canvas on this very object, if any
  Rect parentRect() const;
  Vec2 anchorReference() const;
  Vec2 computeSize() const;
  bool fresh() const { return synced_ && sizedUnder_ == transform().parent(); }
  void pull() const;
  void push() const;

  mutable Vec2 anchoredPosition_{0, 0};  // follows direct Transform moves, even in getters
  Vec2 sizeDelta_{100, 100};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  // The Transform version the anchored position last agreed with; a different version means
  // something moved the Transform directly.
  mutable std::uint32_t syncedVersion_ = 0;
  mutable bool synced_ = false;
  // The size as last laid out, and under which parent: parents lay their children out again
  // whenever their own rectangle changes, so it stays right until the object changes parent.
  mutable Vec2 size_{0, 0};
  mutable const Transform* sizedUnder_ = nullptr;
};

}  // namespace rf
