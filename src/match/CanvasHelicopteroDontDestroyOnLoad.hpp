// Keeps the one helicopter control canvas "CanvasHelicoptero" alive across scene loads.
#pragma once

#include "match/SingletonPersistente.hpp"

namespace rf {

class CanvasHelicopteroDontDestroyOnLoad : public SingletonPersistente<CanvasHelicopteroDontDestroyOnLoad> {
public:
  static constexpr const char* kTypeName = "CanvasHelicopteroDontDestroyOnLoad";
};

}  // namespace rf
