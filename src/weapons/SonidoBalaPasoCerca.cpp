/*
 * Each time the pool hands the object out and switches it on, OnEnable plays one clip picked at
 * random and starts the routine that gives the object back a second later.
 */
#include "weapons/SonidoBalaPasoCerca.hpp"

#include "platform/audio/audio_fields.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/world.hpp"
#include "weapons/PoolManager.hpp"

namespace rf {

void SonidoBalaPasoCerca::describe(TypeBuilder<SonidoBalaPasoCerca>& b) {
  b.field("clips", &SonidoBalaPasoCerca::clips);
}

void SonidoBalaPasoCerca::Awake() {
  audioSource = getComponent<AudioSource>();
  poolManager = PoolManager::De(world());
}

void SonidoBalaPasoCerca::OnEnable() {
  AudioSource* s = audioSource.get();
  if (s && !clips.empty()) {
    s->setClip(clips[world().random().range(0, static_cast<int>(clips.size()))]);
    s->play();
  }
  // Started even with no source or no clips, so a silent copy still goes back.
  StartCoroutine(Devolver());
}

Routine SonidoBalaPasoCerca::Devolver() {
  co_await WaitForSeconds{1};
  // Looked up again when Awake found no pool or the reference has since gone empty.
  if (!poolManager) poolManager = PoolManager::De(world());
  if (PoolManager* pool = poolManager.get()) pool->ReturnPooledObject("SonidoBalaPasoCerca", &gameObject());
}

}  // namespace rf
