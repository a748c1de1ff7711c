// Per-world preference store: integers, floats and strings, saved as one JSON file.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rf {

// Contract:
// - A key holds one value of one type; setting it with another type replaces it. A getter asked
//   for a missing key, or for a key of another type, returns its fallback (the latter is logged
//   once per key and load).
// - The file is read lazily, on the first access after construction or setDirectory(), so a
//   world that never touches its preferences never touches the disk.
// - A value of the wrong kind in its section of the file (a text among the integers, an integer
//   out of range) is logged and left out; the other keys load.
// - A file that cannot be parsed, or whose layout is wrong, is logged, renamed aside to
//   "prefs.json.bad-N" (first free N) and the store starts from defaults (empty).
// - save() writes a temporary file in the same folder, flushes it and renames it over
//   prefs.json, so a crash leaves either the old file or the new one, never half of one.
// - Nothing is written until save() is called.
class PreferenceStore {
public:
  using Log = std::function<void(const std::string&)>;
  using Value = std::variant<int, float, std::string>;
  static constexpr const char* kFileName = "prefs.json";

  // `log` receives one line per notable event (damaged file, failed save).
  explicit PreferenceStore(Log log = {});

  // Folder that holds prefs.json; the in-memory values are dropped and read again from there.
  void setDirectory(std::filesystem::path dir);
  // No file at all: values live and die with the store (tests, throw-away worlds).
  void setMemoryOnly();
  // Empty when memory-only.
  std::filesystem::path filePath() const;

  int getInt(std::string_view key, int fallback = 0);
  float getFloat(std::string_view key, float fallback = 0.0f);
  std::string getString(std::string_view key, std::string fallback = {});
  void setInt(std::string_view key, int value);
  void setFloat(std::string_view key, float value);  // non-finite values are refused and logged
  void setString(std::string_view key, std::string value);
  bool has(std::string_view key);
  void deleteKey(std::string_view key);
  void deleteAll();
  // The stored value as it is, whatever its type (the console prints it this way).
  std::optional<Value> get(std::string_view key);
  std::vector<std::string> keys();  // sorted

  // Writes the file atomically; false (and logged) when it cannot be written. In memory-only
  // mode it does nothing and succeeds.
  bool save();
  // Changed since the last load or save.
  bool dirty() const { return dirty_; }

private:
  void ensureLoaded();
  void load();
  void log(const std::string& line) const;
  void wrongType(const std::string& key, const Value& held, const char* wanted);

  Log log_;
  std::filesystem::path dir_;  // empty = memory only
  bool loaded_ = false;
  bool dirty_ = false;
  std::map<std::string, Value, std::less<>> values_;
  std::set<std::string, std::less<>> warnedKeys_;  // keys read as another type, logged once
};

// $XDG_CONFIG_HOME/refriega when that is an absolute path, else $HOME/.config/refriega; empty
// when neither is usable. Takes the variables' values so it can be tested without the
// environment.
std::filesystem::path defaultPrefsDirectory(const char* xdgConfigHome, const char* home);
// The same, read from this process's environment.
std::filesystem::path defaultPrefsDirectory();

}  // namespace rf
