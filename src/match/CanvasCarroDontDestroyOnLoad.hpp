// Keeps the one car control canvas "CanvasCarro" alive across scene loads.
#pragma once

#include "match/SingletonPersistente.hpp"

namespace rf {

class CanvasCarroDontDestroyOnLoad : public SingletonPersistente<CanvasCarroDontDestroyOnLoad> {
public:
  static constexpr const char* kTypeName = "CanvasCarroDontDestroyOnLoad";
};

}  // namespace rf
