// Everything the navigation area offers to data and worlds: its components and its service.
#pragma once

#include "platform/core/component_type.hpp"
#include "platform/nav/nav_mesh_agent.hpp"
#include "platform/nav/nav_mesh_surface.hpp"
#include "platform/nav/navigation.hpp"

namespace rf {

inline void registerNavigationComponents(ComponentRegistry& r) { r.add<NavMeshAgent>().add<NavMeshSurface>(); }

}  // namespace rf
