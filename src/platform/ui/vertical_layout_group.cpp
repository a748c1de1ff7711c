// VerticalLayoutGroup: top-down stacking.
#include "platform/ui/vertical_layout_group.hpp"

#include "platform/core/game_object.hpp"
#include "platform/ui/rect_transform.hpp"

namespace rf {

// Stacks active children downwards from the padding, writing only values that differ, so a settled
// list sets nothing.
void VerticalLayoutGroup::arrange() {
  float y = padding;
  for (Transform* hijo : transform().children()) {
    GameObject& go = hijo->gameObject();
    auto* rt = go.getComponent<RectTransform>();
    if (!rt || !go.activeSelf()) continue;
    // Read before the anchors change. With padding 10, spacing 8 and heights of 30, the rows land
    // at y -10 and -48.
    const float alto = rt->anchorMin().y == rt->anchorMax().y ? rt->sizeDelta().y : rt->size().y;
    const Vec2 anclaMin{0, 1}, anclaMax{1, 1};
    if (rt->anchorMin() != anclaMin || rt->anchorMax() != anclaMax) rt->setAnchors(anclaMin, anclaMax);
    if (rt->pivot() != Vec2{0.5f, 1}) rt->setPivot({0.5f, 1});
    if (rt->sizeDelta() != Vec2{-2 * padding, alto}) rt->setSizeDelta({-2 * padding, alto});
    if (rt->anchoredPosition() != Vec2{0, -y}) rt->setAnchoredPosition({0, -y});
    y += alto + spacing;
  }
}

}  // namespace rf
