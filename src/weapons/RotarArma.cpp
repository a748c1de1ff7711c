#include "weapons/RotarArma.hpp"

namespace rf {

// Started both at start and on every enable: on the first activation two routines turn it, so it
// spins twice as fast until it is next disabled.
void RotarArma::Start() { StartCoroutine(Rotar()); }
void RotarArma::OnEnable() { StartCoroutine(Rotar()); }

Routine RotarArma::Rotar() {
  for (;;) {
    transform().rotate(vec3::up, 10);
    co_await WaitForSeconds{0.05f};
  }
}

}  // namespace rf
