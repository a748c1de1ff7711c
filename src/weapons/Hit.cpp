/*
 * Adds a random sound to a pooled effect on top of its base class, whose Awake and OnEnable run
 * first.
 */
#include "weapons/Hit.hpp"

#include "platform/audio/audio_fields.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/world.hpp"

namespace rf {

void Hit::describe(TypeBuilder<Hit>& b) {
  b.inherit<AutoDestruirPooledObject>().field("efectosColisionSuelo", &Hit::efectosColisionSuelo);
}

void Hit::Awake() {
  AutoDestruirPooledObject::Awake();
  source = getComponent<AudioSource>();
}

void Hit::OnEnable() {
  AutoDestruirPooledObject::OnEnable();
  AudioSource* s = source.get();
  // Also keeps range from being asked for an index into an empty list.
  if (!s || efectosColisionSuelo.empty()) return;
  s->setClip(efectosColisionSuelo[world().random().range(0, static_cast<int>(efectosColisionSuelo.size()))]);
  s->play();
}

}  // namespace rf
