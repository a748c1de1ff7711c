// AudioListener: registers the world's ears with its audio system.
#include "platform/audio/audio_listener.hpp"

#include "platform/audio/audio_system.hpp"
#include "platform/core/world.hpp"

namespace rf {

void AudioListener::OnEnable() { world().service<AudioSystem>().attach(*this); }
void AudioListener::OnDisable() { world().service<AudioSystem>().detach(*this); }

}  // namespace rf
