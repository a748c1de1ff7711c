// Haptics: counts pulses and hands them to the device, if there is one.
#include "platform/haptics/haptics.hpp"

namespace rf {

void Haptics::heavyImpact() {
  ++heavyImpacts_;
  if (device_) device_(Pulse::HeavyImpact);
}

}  // namespace rf
