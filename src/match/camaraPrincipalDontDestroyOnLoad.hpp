// Keeps the one main (menu) camera alive across scene loads.
#pragma once

#include "match/SingletonPersistente.hpp"

namespace rf {

class camaraPrincipalDontDestroyOnLoad : public SingletonPersistente<camaraPrincipalDontDestroyOnLoad> {
public:
  static constexpr const char* kTypeName = "camaraPrincipalDontDestroyOnLoad";
};

}  // namespace rf
