// A screen-space canvas: the root of a tree of UI objects, drawn over the 3D view and scaled to
// the screen. A phone layout is authored at `referenceResolution`; on another screen the canvas
// scales by the screen's width, its height, or a blend of both (`matchWidthOrHeight`), or, in
// Expand mode, by whichever keeps the whole reference rectangle on the screen at any aspect
// ratio; anchors place each object relative to the canvas edges. A canvas inside another canvas is an
// ordinary part of it (it can hide its subtree by being disabled; it has no order of its own).
#pragma once

#include "platform/core/component.hpp"
#include "platform/ui/screen_size.hpp"

#include <span>

namespace rf {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize, Expand };
std::span<const char* const> enumNames(CanvasScaleMode);

class Canvas : public Component {
public:
  static constexpr const char* kTypeName = "Canvas";
  static void describe(TypeBuilder<Canvas>& b);

  int sortingOrder = 0;  // higher draws on top and takes touches first (the game sets 10 / 0)
  CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1920, 1080};  // the screen the layout was authored for, pixels
  float matchWidthOrHeight = 0.5f;       // 0: follow the width, 1: the height; blended in between
  float constantScaleFactor = 1;         // pixels per canvas unit in ConstantPixelSize mode

  bool isRootCanvas() const;
  // The canvas that owns this one's tree (itself when it is a root).
  const Canvas* rootCanvas() const;
  // Pixels per canvas unit on the current screen.
  float scaleFactor() const { return scaleFactor(screenSize(world())); }
  float scaleFactor(ScreenSize screen) const;
  // The canvas rectangle in canvas units (the screen divided by the scale factor).
  Vec2 size() const { return size(screenSize(world())); }
  Vec2 size(ScreenSize screen) const;
  // Puts a root canvas's Transform over the screen: its centre at the screen centre, scaled so
  // that one canvas unit is scaleFactor() pixels.
  void place() const { place(screenSize(world())); }
  void place(ScreenSize screen) const;

  void Awake() override;

private:
  // The last factor worked out and what it was worked out from: the UI asks every frame, and
  // the answer changes only with the screen or the scaler's settings.
  struct Factor {
    ScreenSize screen{0, 0};
    CanvasScaleMode mode = CanvasScaleMode::ConstantPixelSize;
    Vec2 reference{0, 0};
    float match = -1, value = 1;
  };
  mutable Factor factor_;
};

}  // namespace rf
