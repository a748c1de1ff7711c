// The world's UI as the 2D layer of a frame: every visible graphic of its canvases, from the
// bottom up (canvas sorting order, then the hierarchy), with its canvas groups' alpha.
#pragma once

#include "platform/render/frame.hpp"

#include <vector>

namespace rf {

class World;

// Appends to `out`; images become quads (sprite, colour, fill, the rectangle's turn), texts
// become text in their rectangle at their size on screen.
void paintUi(World& world, std::vector<render::UiCommand>& out);

}  // namespace rf
