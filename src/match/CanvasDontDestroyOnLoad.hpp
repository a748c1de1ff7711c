// Keeps the one on-foot control canvas "Canvas" alive across scene loads.
#pragma once

#include "match/SingletonPersistente.hpp"

namespace rf {

class CanvasDontDestroyOnLoad : public SingletonPersistente<CanvasDontDestroyOnLoad> {
public:
  static constexpr const char* kTypeName = "CanvasDontDestroyOnLoad";
};

}  // namespace rf
