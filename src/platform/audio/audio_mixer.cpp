// Audio mixer parameters and timed snapshot transitions.
#include "platform/audio/audio_mixer.hpp"

#include <algorithm>
#include <cmath>

namespace rf {

// Holds named values that snapshots, timed transitions and game overrides act on, and folds them
// into one output gain and one cutoff. transitionTo() fixes each parameter's start and goal, and
// advance() then moves the values between them. Overrides sit beside those values, so a transition
// keeps running underneath and shows again once the override is cleared. Adding a name again
// replaces the parameter, override included, and it rests at its default until the next
// transition.
void AudioMixer::addParameter(std::string name, float defaultValue, Role role, bool exposed) {
  Param p;
  p.defaultValue = p.value = p.from = p.to = defaultValue;
  p.role = role;
  p.exposed = exposed;
  params_.insert_or_assign(std::move(name), p);
  settled_ = false;
}

bool AudioMixer::hasParameter(std::string_view name) const { return params_.find(name) != params_.end(); }

std::vector<std::string> AudioMixer::parameterNames() const {
  std::vector<std::string> out;
  for (const auto& [name, p] : params_) out.push_back(name);
  return out;
}

std::vector<std::string> AudioMixer::snapshotNames() const {
  std::vector<std::string> out;
  for (const auto& [name, s] : snapshots_) out.push_back(name);
  return out;
}

bool AudioMixer::setFloat(std::string_view name, float value) {
  auto it = params_.find(name);
  // NaN and infinity are refused as well, since one would spread through outputDb() into the gain.
  if (it == params_.end() || !it->second.exposed || !std::isfinite(value)) return false;
  it->second.overridden = true;
  it->second.overrideValue = value;
  return true;
}

bool AudioMixer::getFloat(std::string_view name, float& value) const {
  auto it = params_.find(name);
  if (it == params_.end()) return false;
  value = it->second.effective();
  return true;
}

bool AudioMixer::clearFloat(std::string_view name) {
  auto it = params_.find(name);
  if (it == params_.end() || !it->second.exposed) return false;
  it->second.overridden = false;
  return true;
}

void AudioMixer::addSnapshot(std::string name, std::map<std::string, float> values) {
  snapshots_.insert_or_assign(std::move(name), std::move(values));
}

bool AudioMixer::hasSnapshot(std::string_view name) const { return snapshots_.find(name) != snapshots_.end(); }

bool AudioMixer::transitionTo(std::string_view snapshot, float seconds) {
  auto snap = snapshots_.find(snapshot);
  if (snap == snapshots_.end()) return false;
  current_ = snap->first;
  for (auto& [name, p] : params_) {
    auto v = snap->second.find(name);
    // Starts from value rather than effective(), so an override does not leak into the transition.
    p.from = p.value;
    p.to = v == snap->second.end() ? p.defaultValue : v->second;
  }
  transitionTotal_ = transitionLeft_ = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
  settled_ = false;
  advance(0);  // a zero-length transition lands now
  return true;
}

void AudioMixer::advance(double seconds) {
  if (transitionLeft_ <= 0 && transitionTotal_ <= 0) {
    // After a timed transition ends or a parameter is added, settled_ is still false for one call,
    // which pins the values to their goals.
    if (settled_) return;
    for (auto& [name, p] : params_) p.value = p.to;
    settled_ = true;
    return;
  }
  transitionLeft_ = transitionLeft_ - std::max(0.0, seconds);
  if (transitionLeft_ < 1e-6) transitionLeft_ = 0;  // float seconds never sum exactly
  // From 0 to -20 over 2 s, a first step of 0.5 s leaves 1.5 s, so progress is 0.25 and the value
  // -5.
  double progress = transitionTotal_ > 0 ? 1.0 - transitionLeft_ / transitionTotal_ : 1.0;
  for (auto& [name, p] : params_) p.value = float(p.from + (double(p.to) - p.from) * progress);
  if (transitionLeft_ <= 0) transitionTotal_ = 0;
}

float AudioMixer::outputDb() const {
  float db = 0;
  for (const auto& [name, p] : params_)
    if (p.role == Role::VolumeDb) db += p.effective();
  return db;
}

float AudioMixer::dbToGain(float db) { return db <= kSilenceDb ? 0.0f : std::pow(10.0f, db / 20.0f); }

float AudioMixer::outputGain() const { return dbToGain(outputDb()); }

float AudioMixer::lowpassHz() const {
  // Zero stands for none found yet, so cutoffs are raised to at least 1 Hz; a parameter at 0 would
  // otherwise read as no filter.
  float hz = 0;
  for (const auto& [name, p] : params_)
    if (p.role == Role::LowpassHz && (hz == 0 || p.effective() < hz)) hz = std::max(1.0f, p.effective());
  return hz;
}

}  // namespace rf
