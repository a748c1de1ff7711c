// Marks the waiting-room scene; it has no behaviour of its own.
#pragma once

#include "platform/core/component.hpp"

namespace rf {

class salaEspera : public Component {
public:
  static constexpr const char* kTypeName = "salaEspera";
};

}  // namespace rf
