// Everything the animation area offers to data and worlds: its component and its service.
#pragma once

#include "platform/anim/anim_library.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/component_type.hpp"

namespace rf {

inline void registerAnimComponents(ComponentRegistry& r) { r.add<Animator>(); }

}  // namespace rf
