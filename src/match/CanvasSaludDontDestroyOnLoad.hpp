// Keeps the one health canvas "CanvasSalud" alive across scene loads.
#pragma once

#include "match/SingletonPersistente.hpp"

namespace rf {

class CanvasSaludDontDestroyOnLoad : public SingletonPersistente<CanvasSaludDontDestroyOnLoad> {
public:
  static constexpr const char* kTypeName = "CanvasSaludDontDestroyOnLoad";
};

}  // namespace rf
