// The audio mixer: named parameters, the exposed ones settable by game code, and snapshots
// (named sets of parameter values) reached over a transition time.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

// Contract:
// - A parameter has a default; what it does to the output is its role: VolumeDb parameters
//   add up to the output level in decibels (-80 dB and below is silence); LowpassHz
//   parameters cut the output above the lowest of them; Plain parameters only hold a value.
// - setFloat() works on exposed parameters only; the value then overrides any snapshot until
//   clearFloat().
// - transitionTo(snapshot, seconds) moves every parameter linearly from where it is now to
//   the snapshot's value (a parameter the snapshot does not name goes to its default); 0 s
//   jumps at once. A new transition starts from wherever the last one had got to.
// - Time is advanced by the audio system on the world's unscaled clock.
class AudioMixer {
public:
  enum class Role { Plain, VolumeDb, LowpassHz };
  static constexpr float kSilenceDb = -80;

  void addParameter(std::string name, float defaultValue, Role role = Role::Plain,
                    bool exposed = false);
  bool hasParameter(std::string_view name) const;
  std::vector<std::string> parameterNames() const;
  std::vector<std::string> snapshotNames() const;

  bool setFloat(std::string_view name, float value);  // false: not an exposed parameter
  bool getFloat(std::string_view name, float& value) const;  // false: no such parameter
  bool clearFloat(std::string_view name);             // back under snapshot control

  // Values for parameters that do not exist are kept but do nothing.
  void addSnapshot(std::string name, std::map<std::string, float> values);
  bool hasSnapshot(std::string_view name) const;
  bool transitionTo(std::string_view snapshot, float seconds);  // false: unknown snapshot
  const std::string& currentSnapshot() const { return current_; }  // empty before any
  bool transitioning() const { return transitionLeft_ > 0; }

  void advance(double seconds);

  // Sum of the VolumeDb parameters.
  float outputDb() const;
  // Linear factor for the output: 10^(dB/20), 0 at kSilenceDb or below.
  float outputGain() const;
  // Lowest LowpassHz parameter; 0 when there is none (no filtering).
  float lowpassHz() const;

  static float dbToGain(float db);

private:
  struct Param {
    float defaultValue = 0;
    Role role = Role::Plain;
    bool exposed = false;
    float value = 0;        // where snapshots have put it
    float from = 0, to = 0; // the running transition
    bool overridden = false;
    float overrideValue = 0;
    float effective() const { return overridden ? overrideValue : value; }
  };
  std::map<std::string, Param, std::less<>> params_;
  std::map<std::string, std::map<std::string, float>, std::less<>> snapshots_;
  std::string current_;
  double transitionTotal_ = 0, transitionLeft_ = 0;
  bool settled_ = false;  // every value is where it is going: an idle frame has nothing to do
};

}  // namespace rf
