// Environment fields.
#include "platform/render/environment.hpp"

namespace rf {

// Registers each of the component's fields with the type builder under the member's own name, so a
// field added to the class needs a line here too; RenderSystem::buildFrame copies the values into
// a frame's fog, light and views.
void Environment::describe(TypeBuilder<Environment>& b) {
  b.field("skyZenith", &Environment::skyZenith)
      .field("skyHorizon", &Environment::skyHorizon)
      .field("skyGround", &Environment::skyGround)
      .field("ambientSky", &Environment::ambientSky)
      .field("ambientGround", &Environment::ambientGround)
      .field("fog", &Environment::fog)
      .field("fogColor", &Environment::fogColor)
      .field("fogStart", &Environment::fogStart)
      .field("fogEnd", &Environment::fogEnd)
      .field("shadowStrength", &Environment::shadowStrength)
      .field("shadowDistance", &Environment::shadowDistance);
}

}  // namespace rf
