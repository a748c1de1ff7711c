// One playing sound: where it is in its clip, and how it is advanced and mixed.
#pragma once

#include <cstddef>

#include "platform/audio/audio_clip.hpp"
#include "platform/math/math.hpp"

namespace rf {

struct Voice {
  ClipRef clip;
  double position = 0;     // seconds into the clip, at its own rate
  float volumeScale = 1;   // a one-shot's own volume
  bool loop = false;
  bool playing = false;
};

// Moves the voice on by `seconds` of real time at `pitch` (clip seconds per real second). A
// voice that is not looping stops at the clip's end; a looping one wraps.
void advanceVoice(Voice& v, double seconds, float pitch);

// Adds `frames` frames of the voice to interleaved stereo `out` (left, right, left, ...) with
// the given channel gains, resampling the clip linearly, then advances it exactly as
// advanceVoice(v, frames / outputRate, pitch) does.
void renderVoice(Voice& v, float* out, std::size_t frames, int outputRate, float pitch, float gainLeft,
                 float gainRight);

struct StereoGains {
  float left = 1, right = 1;
};

// Where a source sits for a listener. Distance: full level within minDistance, then
// minDistance / distance (the inverse-distance rolloff), no quieter than at maxDistance.
// Pan: the source's direction across the listener's right axis, a balance where a source
// straight ahead or behind plays fully on both sides and one fully to the right plays on the
// right only. spatialBlend 0 ignores both (a 2D sound), 1 applies both, in between mixes.
StereoGains spatialGains(const Vec3& listenerPosition, const Quat& listenerRotation,
                         const Vec3& sourcePosition, float spatialBlend, float minDistance,
                         float maxDistance);

}  // namespace rf
