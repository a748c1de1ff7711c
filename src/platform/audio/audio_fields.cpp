// Reading clip, mixer and snapshot fields from scene data against the world's audio.
#include "platform/audio/audio_fields.hpp"

#include "platform/audio/audio_system.hpp"
#include "platform/core/world.hpp"

namespace rf {

namespace {

// The readers below call this only after handling null, so a null field can be read without a
// world.
AudioSystem& audioOf(FieldContext& ctx) {
  World* world = ctx.world();
  if (!world) throw DataError("audio fields can only be read into a world");
  return world->service<AudioSystem>();
}

// `what` carries its own article: reading 5 as "a clip" gives "expected a clip name, got 5".
std::string expectName(const Json& j, const char* what) {
  if (!j.is_string()) throw DataError(std::string("expected ") + what + " name, got " + j.dump());
  return j.get<std::string>();
}

}  // namespace

// `out` is set only once the lookup succeeds, so a failed read leaves its old value. The clip must
// be in the library before the data is read.
void FieldCodec<ClipRef>::read(ClipRef& out, const Json& j, FieldContext& ctx) {
  if (j.is_null()) {
    out = nullptr;
    return;
  }
  const std::string name = expectName(j, "a clip");
  ClipRef clip = audioOf(ctx).clips().find(name);
  if (!clip) throw DataError("unknown clip \"" + name + "\"");
  out = std::move(clip);
}

void FieldCodec<AudioMixerRef>::read(AudioMixerRef& out, const Json& j, FieldContext& ctx) {
  if (j.is_null()) {
    out = AudioMixerRef{};
    return;
  }
  const std::string name = expectName(j, "a mixer");
  AudioSystem& audio = audioOf(ctx);
  // The name is only compared, since the pointer handed out is to the world's one mixer.
  if (name != audio.mixerName()) throw DataError("unknown mixer \"" + name + "\" (the world's is \"" + audio.mixerName() + "\")");
  out = AudioMixerRef(&audio.mixer());
}

void FieldCodec<AudioMixerSnapshot>::read(AudioMixerSnapshot& out, const Json& j, FieldContext& ctx) {
  if (j.is_null()) {
    out = AudioMixerSnapshot{};
    return;
  }
  const std::string name = expectName(j, "a snapshot");
  AudioSystem& audio = audioOf(ctx);
  if (!audio.mixer().hasSnapshot(name)) throw DataError("unknown mixer snapshot \"" + name + "\"");
  // Keeps the snapshot's name rather than its contents; transitionTo() passes that name to the
  // mixer when called.
  out = AudioMixerSnapshot{&audio.mixer(), name};
}

}  // namespace rf
