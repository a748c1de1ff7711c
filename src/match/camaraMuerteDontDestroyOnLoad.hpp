// Keeps the one death camera alive across scene loads; it waits switched off until a death.
#pragma once

#include "match/SingletonPersistente.hpp"

namespace rf {

class camaraMuerteDontDestroyOnLoad : public SingletonPersistente<camaraMuerteDontDestroyOnLoad> {
public:
  static constexpr const char* kTypeName = "camaraMuerteDontDestroyOnLoad";

protected:
  void AlQuedarseComoInstancia() override { gameObject().setActive(false); }
};

}  // namespace rf
