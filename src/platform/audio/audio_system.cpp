// Audio system: definitions from data, time keeping, the stereo mix and the console's view.
#include "platform/audio/audio_system.hpp"

#include "platform/audio/audio_listener.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/console/console.hpp"
#include "platform/core/world.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace rf {

using nlohmann::json;

namespace {

// Loads clips and mixer settings from JSON, then moves the attached sources and the mixer through
// time once per frame. render() hands the frame time to the device, which moves things on through
// advance(), without sound, or through mix(), which also fills a buffer. Both step voices and
// mixer, so one stretch of time must go through one of them, not both. Sources and listeners
// register themselves through attach() and detach(), and the lists hold plain pointers that own
// nothing. A second list names the sources with a sound going: wake() adds to it and dropSilent()
// removes.
constexpr double kTwoPi = 6.283185307179586;

// Finished one-shots must go, because a source counts as sounding while its one-shot list is not
// empty and would otherwise stay in sounding_.
void pruneFinished(std::vector<Voice>& voices) {
  std::erase_if(voices, [](const Voice& v) { return !v.playing; });
}

std::string fixed(double v) {
  char buf[32];
  // snprintf cuts a very long number to fit the buffer instead of writing past it.
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// Replaces the whole mixer, then reads parameters, snapshots and the starting snapshot in that
// order, as each step checks names against the one before. A value that is not an object leaves
// the old mixer in place, and a missing name keeps the old name.
std::vector<std::string> readMixer(const json& m, AudioMixer& mixer, std::string& name) {
  std::vector<std::string> errors;
  if (!m.is_object()) return {"\"mixer\" must be an object"};
  mixer = AudioMixer{};
  if (m.contains("name")) {
    if (m["name"].is_string()) name = m["name"].get<std::string>();
    else errors.push_back("mixer \"name\" must be a string");
  }
  if (m.contains("parameters")) {
    const json& ps = m["parameters"];
    if (!ps.is_object()) errors.push_back("mixer \"parameters\" must be an object");
    // A value of the wrong type starts at its end, so it is reported once and the loop is skipped.
    for (auto it = ps.is_object() ? ps.begin() : ps.end(); it != ps.end(); ++it) {
      const std::string where = "mixer parameter \"" + it.key() + "\": ";
      const json& p = it.value();
      if (!p.is_object()) {
        errors.push_back(where + "must be an object");
        continue;
      }
      float def = 0;
      AudioMixer::Role role = AudioMixer::Role::Plain;
      bool exposed = false;
      // Holds the last problem found, so a parameter gives at most one message. With a problem
      // set, the parameter is left out entirely, and snapshots that name it are then refused too.
      std::string bad;
      for (auto f = p.begin(); f != p.end(); ++f) {
        if (f.key() == "default") {
          if (f.value().is_number() && std::isfinite(f.value().get<double>())) def = f.value().get<float>();
          else bad = "\"default\" must be a number";
        } else if (f.key() == "role") {
          std::string r = f.value().is_string() ? f.value().get<std::string>() : "";
          if (r == "plain") role = AudioMixer::Role::Plain;
          else if (r == "volumeDb") role = AudioMixer::Role::VolumeDb;
          else if (r == "lowpassHz") role = AudioMixer::Role::LowpassHz;
          else bad = "\"role\" must be \"plain\", \"volumeDb\" or \"lowpassHz\"";
        } else if (f.key() == "exposed") {
          if (f.value().is_boolean()) exposed = f.value().get<bool>();
          else bad = "\"exposed\" must be true or false";
        } else {
          bad = "unknown key \"" + f.key() + "\"";
        }
      }
      if (bad.empty()) mixer.addParameter(it.key(), def, role, exposed);
      else errors.push_back(where + bad);
    }
  }
  if (m.contains("snapshots")) {
    const json& ss = m["snapshots"];
    if (!ss.is_object()) errors.push_back("mixer \"snapshots\" must be an object");
    for (auto it = ss.is_object() ? ss.begin() : ss.end(); it != ss.end(); ++it) {
      const std::string where = "mixer snapshot \"" + it.key() + "\": ";
      if (!it.value().is_object()) {
        errors.push_back(where + "must be an object of parameter values");
        continue;
      }
      std::map<std::string, float> values;
      std::string bad;
      for (auto v = it.value().begin(); v != it.value().end(); ++v) {
        // One bad value drops the whole snapshot, since a half-read one would send the missing
        // parameters to their defaults.
        if (!mixer.hasParameter(v.key())) bad = "no parameter \"" + v.key() + "\"";
        else if (!v.value().is_number() || !std::isfinite(v.value().get<double>()))
          bad = "\"" + v.key() + "\" must be a number";
        else values[v.key()] = v.value().get<float>();
      }
      if (bad.empty()) mixer.addSnapshot(it.key(), std::move(values));
      else errors.push_back(where + bad);
    }
  }
  if (m.contains("snapshot")) {
    const json& s = m["snapshot"];
    // Zero seconds puts the values in force at once, before the first frame. The type test comes
    // first because get<std::string>() throws on other types.
    if (!s.is_string() || !mixer.transitionTo(s.get<std::string>(), 0))
      errors.push_back("mixer \"snapshot\" must name one of its snapshots");
  }
  for (auto it = m.begin(); it != m.end(); ++it)
    if (it.key() != "name" && it.key() != "parameters" && it.key() != "snapshots" && it.key() != "snapshot")
      errors.push_back("mixer: unknown key \"" + it.key() + "\"");
  return errors;
}

}  // namespace

void NullAudioDevice::frame(AudioSystem& audio, double seconds) { audio.advance(seconds); }

// A missing file is no error: the mixer stays empty and the output gain is 1. Bad JSON is caught
// and logged with the other problems, so creation carries on and the console command is still
// added.
AudioSystem::AudioSystem(World& world) : Service(world), device_(std::make_unique<NullAudioDevice>()) {
  const std::filesystem::path file = std::filesystem::path(world.config().assetsDir) / kDefinitionsFile;
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> errors;
    try {
      errors = loadDefinitions(json::parse(text.str()));
    } catch (const json::exception& e) {
      errors.push_back(std::string("bad JSON: ") + e.what());
    }
    for (const std::string& e : errors) world.log().error("audio: " + file.string() + ": " + e);
  }
  addConsole();
}

AudioSystem::~AudioSystem() = default;

std::vector<std::string> AudioSystem::loadDefinitions(const json& data) {
  if (!data.is_object()) return {"audio definitions must be an object"};
  std::vector<std::string> errors;
  // Sections are read independently, so an error in one does not stop the others. A "comment" key
  // is accepted and ignored.
  for (auto it = data.begin(); it != data.end(); ++it) {
    std::vector<std::string> more;
    if (it.key() == "clips") more = clips_.addRecipes(it.value());
    else if (it.key() == "mixer") more = readMixer(it.value(), mixer_, mixerName_);
    else if (it.key() != "comment") more = {"unknown key \"" + it.key() + "\""};
    errors.insert(errors.end(), more.begin(), more.end());
  }
  return errors;
}

void AudioSystem::setDevice(std::unique_ptr<AudioDevice> device) {
  // device_ is never left null, since render(), device() and the console command use it without a
  // test.
  device_ = device ? std::move(device) : std::make_unique<NullAudioDevice>();
}

// NaN or infinity keeps the previous volume; other values are clamped, so 1.5 becomes 1.
void AudioSystem::setMasterVolume(float v) { masterVolume_ = std::isfinite(v) ? math::clamp01(v) : masterVolume_; }

void AudioSystem::advance(double seconds) {
  // Written as a negated test so that NaN is turned away along with zero and negative time.
  if (!(seconds > 0)) return;
  if (!paused_) {
    for (AudioSource* s : sounding_) {
      // A source paused since the last step is still listed here; dropSilent() takes it out below.
      if (s->isPaused()) continue;
      const float pitch = s->effectivePitch();
      s->mainVoice().loop = s->loop;  // the game may change it while the clip plays
      advanceVoice(s->mainVoice(), seconds, pitch);
      for (Voice& v : s->oneShots()) advanceVoice(v, seconds, pitch);
      pruneFinished(s->oneShots());
    }
    // Runs after the loop, because erasing from sounding_ inside it would invalidate the
    // iteration.
    dropSilent();
  }
  mixer_.advance(seconds);
}

void AudioSystem::dropSilent() {
  std::erase_if(sounding_, [](AudioSource* s) {
    if (s->sounding()) return false;
    // Without this reset wake() would take the source for one already listed, and its next sound
    // would not be stepped by advance().
    s->listed_ = false;
    return true;
  });
}

void AudioSystem::mix(float* out, std::size_t frames, int outputRate) {
  // Cleared before the early return, so a bad rate still yields silence rather than old data. The
  // buffer must hold 2 * frames floats.
  std::fill(out, out + 2 * frames, 0.0f);
  if (outputRate <= 0 || frames == 0) return;
  const double seconds = double(frames) / outputRate;
  if (!paused_) {
    const AudioListener* ear = listener();
    const float level = mixer_.outputGain() * masterVolume_;
    // Walks every attached source, not just the sounding ones; renderVoice() returns at once for a
    // voice that is not playing.
    for (AudioSource* s : sources_) {
      if (s->isPaused()) continue;
      // The zeros are needed, as StereoGains defaults to full level. With both gains at zero,
      // renderVoice() writes nothing but still moves the voice on.
      StereoGains g{0, 0};
      if (ear && !s->mute) {
        g = spatialGains(ear->transform().position(), ear->transform().rotation(), s->transform().position(),
                         s->spatialBlend, s->minDistance, s->maxDistance);
        // With volume 0.5, a mixer at -20 dB (gain 0.1) and master volume 1, k is 0.05.
        const float k = math::clamp01(s->volume) * level;
        g.left *= k;
        g.right *= k;
      }
      const float pitch = s->effectivePitch();
      s->mainVoice().loop = s->loop;
      renderVoice(s->mainVoice(), out, frames, outputRate, pitch, g.left, g.right);
      for (Voice& v : s->oneShots()) renderVoice(v, out, frames, outputRate, pitch, g.left, g.right);
      pruneFinished(s->oneShots());
    }
    dropSilent();
  }
  // Runs even when paused or silent, so the filter state keeps following the signal between
  // blocks.
  lowpass(out, frames, outputRate);
  // The mixer moves last, so one block is mixed at the levels it began with and a transition
  // advances in block-sized steps.
  mixer_.advance(seconds);
}

// Needs at least one frame, because the branch with the filter off reads the last one; mix() has
// already returned on zero.
void AudioSystem::lowpass(float* out, std::size_t frames, int outputRate) {
  const float cutoff = mixer_.lowpassHz();
  if (cutoff <= 0 || cutoff >= outputRate / 2.0f) {
    // Off: follow the signal, so turning the filter on later does not click.
    filterState_[0] = out[2 * (frames - 1)];
    filterState_[1] = out[2 * (frames - 1) + 1];
    return;
  }
  // At a cutoff of 1000 Hz and a rate of 48000, a is about 0.123, so each output sample moves that
  // fraction of the way to its input.
  const float a = float(1.0 - std::exp(-kTwoPi * cutoff / outputRate));  // one-pole smoothing
  for (std::size_t i = 0; i < frames; ++i)
    for (int ch = 0; ch < 2; ++ch) {
      // A reference, so the last output carries over into the next call and blocks join without a
      // step.
      float& y = filterState_[ch];
      y += a * (out[2 * i + ch] - y);
      out[2 * i + ch] = y;
    }
}

// Listeners stand in the order they were enabled; when the front one is detached, the next takes
// over.
AudioListener* AudioSystem::listener() const { return listeners_.empty() ? nullptr : listeners_.front(); }

void AudioSystem::render() { device_->frame(*this, world().time().unscaledDeltaTime); }

void AudioSystem::shutdown() {
  // Forgets the pointers without touching the components. A later detach() finds nothing to erase
  // and just clears the source's flags.
  sources_.clear();
  sounding_.clear();
  listeners_.clear();
}

void AudioSystem::attach(AudioSource& s) {
  // A source listed twice would be rendered twice per block, so its sound would double and its
  // time run fast.
  if (std::find(sources_.begin(), sources_.end(), &s) == sources_.end()) sources_.push_back(&s);
  s.attached_ = true;
  // Must follow attached_ = true, or wake() would turn the source away.
  wake(s);
}
void AudioSystem::detach(AudioSource& s) {
  // Both lists have to let go, or a later frame could follow a pointer to a destroyed component.
  std::erase(sources_, &s);
  std::erase(sounding_, &s);
  s.attached_ = s.listed_ = false;
}
void AudioSystem::wake(AudioSource& s) {
  // listed_ keeps a source from being added twice, and so stepped twice a frame, without searching
  // the list.
  if (!s.attached_ || s.listed_ || !s.sounding()) return;
  s.listed_ = true;
  sounding_.push_back(&s);
}
void AudioSystem::attach(AudioListener& l) {
  if (std::find(listeners_.begin(), listeners_.end(), &l) == listeners_.end()) listeners_.push_back(&l);
}
void AudioSystem::detach(AudioListener& l) { std::erase(listeners_, &l); }

void AudioSystem::addConsole() {
  Console& console = world().service<Console>();
  // Adds a line for each source on the inspected object, with the raw pitch field rather than the
  // clamped one used for playback.
  console.addInspector([](GameObject& go, std::vector<std::string>& lines) {
    for (AudioSource* s : go.getComponents<AudioSource>()) {
      lines.push_back("AudioSource clip=" + (s->clip() ? s->clip()->name : std::string("none")) +
                      " playing=" + (s->isPlaying() ? "yes" : "no") + " time=" + fixed(s->time()) +
                      " volume=" + fixed(s->volume) + " pitch=" + fixed(s->pitch) +
                      (s->loop ? " loop" : "") + (s->mute ? " muted" : ""));
    }
    if (go.getComponent<AudioListener>()) lines.push_back("AudioListener");
  });
  // The command captures this, so it must not run once the audio system is gone.
  console.add({"audio", "audio", "prints the playing sounds and the mixer's state", 0, 0, false,
               [this](const ConsoleArgs&) {
                 Console& c = world().service<Console>();
                 c.print("audio: device " + std::string(device_->name()) + ", mixer " + mixerName_ +
                         (mixer_.currentSnapshot().empty() ? "" : " at snapshot " + mixer_.currentSnapshot()) +
                         (listener() ? "" : ", no listener") + (paused_ ? ", paused" : ""));
                 for (const std::string& p : mixer_.parameterNames()) {
                   float v = 0;
                   // Gives the value in effect, so an override set by the game shows here instead
                   // of the snapshot's value.
                   mixer_.getFloat(p, v);
                   c.print("audio: mixer " + p + " = " + fixed(v));
                 }
                 for (AudioSource* s : sources_)
                   if (s->isPlaying())
                     c.print("audio: " + s->gameObject().path() + " plays " +
                             (s->clip() ? s->clip()->name : std::string("one-shots")) + " at " + fixed(s->time()));
               }});
}

}  // namespace rf
