// An empty controller of the menu scene that lives until the process ends.
#pragma once

#include "match/SingletonPersistente.hpp"

namespace rf {

class ControladorJuego : public SingletonPersistente<ControladorJuego> {
public:
  static constexpr const char* kTypeName = "ControladorJuego";
};

}  // namespace rf
