// NavMeshSurface: build settings of a scene's navigation mesh, set in the scene. Without one,
// the defaults of NavMeshSettings and every layer apply.
#pragma once

#include "platform/core/component.hpp"
#include "platform/nav/nav_mesh_builder.hpp"

namespace rf {

class NavMeshSurface : public Component {
public:
  static constexpr const char* kTypeName = "NavMeshSurface";
  static void describe(TypeBuilder<NavMeshSurface>& b) {
    b.field("agentRadius", &NavMeshSurface::agentRadius)
        .field("agentHeight", &NavMeshSurface::agentHeight)
        .field("agentClimb", &NavMeshSurface::agentClimb)
        .field("agentSlope", &NavMeshSurface::agentSlope)
        .field("cellSize", &NavMeshSurface::cellSize)
        .field("cellHeight", &NavMeshSurface::cellHeight)
        .field("tileSize", &NavMeshSurface::tileSize)
        .field("layers", &NavMeshSurface::layers);
  }

  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float agentClimb = 0.4f;
  float agentSlope = 45.0f;  // degrees
  float cellSize = 0.3f;
  float cellHeight = 0.2f;
  int tileSize = 64;         // cells
  std::uint32_t layers = 0xffffffffu;  // colliders on these layers make the mesh

  NavMeshSettings settings() const {
    NavMeshSettings s;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.agentMaxClimb = agentClimb;
    s.agentMaxSlope = agentSlope;
    s.cellSize = cellSize;
    s.cellHeight = cellHeight;
    s.tileSize = tileSize;
    return s;
  }
};

}  // namespace rf
