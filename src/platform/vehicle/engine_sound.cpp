/*
 * Maps the car's unsigned speed linearly onto a pitch each frame, so reversing raises the note
 * too.
 */
#include "platform/vehicle/engine_sound.hpp"

#include "platform/audio/audio_source.hpp"
#include "platform/vehicle/car_physics.hpp"

namespace rf {

void EngineSound::Update() {
  const CarPhysics* car = getComponent<CarPhysics>();
  const float top = car ? car->maxSpeed : 0;
  // No car or a maxSpeed of 0 gives lowPitch; 45 of 90 km/h gives 1.5 with the default pitches.
  const float t = top > 0 ? math::clamp01(car->currentSpeed() / top) : 0;
  pitch_ = math::lerpUnclamped(lowPitch, highPitch, t);
  if (auto* source = getComponent<AudioSource>()) source->pitch = pitch_;
}

}  // namespace rf
