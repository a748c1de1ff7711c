// Keeps the whole menu scene (match manager, master canvas, settings, cameras, canvases) alive
// for the life of the process. It sits on the menu's first object: the first time the menu
// loads it marks every object of the scene to survive loads; when the menu is loaded again it
// destroys the fresh copies before any of them wakes, so nothing exists twice and nothing half
// set up (drop-down listeners, network manager) ever runs.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/per_world.hpp"

namespace rf {

class PersistenciaMenu : public Component {
public:
  static constexpr const char* kTypeName = "PersistenciaMenu";
  static inline PerWorld<Ref<PersistenciaMenu>> Instance;

  void Awake() override;
};

}  // namespace rf
