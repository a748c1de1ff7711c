// The world's preference store as a service, and the `pref KEY [VALUE]` console command.
#pragma once

#include "platform/core/service.hpp"
#include "platform/prefs/preference_store.hpp"

#include <optional>
#include <string>

namespace rf {

// world.service<Preferences>().getInt("fps", 60) and so on (the PreferenceStore contract).
// - The folder comes from the world's "prefs-dir" setting (the app fills it from --prefs or
//   the user's configuration folder). A world without that setting, as tests build them,
//   keeps its preferences in memory and touches no file; setDirectory() changes that.
// - Values changed and not yet saved are saved when the world shuts down, as a player
//   quitting the game expects.
// - Creating the service adds the console command `pref KEY [VALUE]`.
class Preferences : public Service, public PreferenceStore {
public:
  explicit Preferences(World& world);
  void shutdown() override;
};

// The console's `pref` command on any store. KEY alone prints "pref KEY = VALUE (TYPE)" or
// "pref KEY: not set"; KEY VALUE sets it, keeping the key's type when it has one, else as an
// integer, a float or a string, whichever reads the whole VALUE first. Throws ConsoleError
// for a VALUE that does not fit the key's type. Returns the line to print.
std::string runPrefCommand(PreferenceStore& store, const std::string& key,
                           const std::optional<std::string>& value);

}  // namespace rf
