// Preference store: lazy load, damaged-file recovery and atomic saves of prefs.json.
#include "platform/prefs/preference_store.hpp"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace rf {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Keeps typed preferences in a map that is filled from JSON on first use and written back only on
// save(). Getters, setters, deletes and save() go through ensureLoaded(), so load() runs once per
// directory and its result, even an empty one, stands until setDirectory() resets it. decode() and
// encode() translate between the map and a versioned object with one section per type; the section
// a key sits in is what tells its type. An empty directory turns the disk off for both load and
// save.
constexpr int kFormatVersion = 1;

// The shortest decimal text that reads back as the same float, so the file shows 0.3, not
// 0.30000001192092896.
double readableFloat(float v) {
  char buf[32];
  // to_chars writes no terminating zero, so the text is cut at res.ptr before strtod reads it.
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::strtod(std::string(buf, res.ptr).c_str(), nullptr);
}

const char* typeName(const PreferenceStore::Value& v) {
  return std::holds_alternative<int>(v) ? "an integer" : std::holds_alternative<float>(v) ? "a number" : "a text";
}

// Throws std::runtime_error naming what is wrong with the layout. A single value of the wrong
// kind only loses that key: it is named in `dropped` and the rest of the file loads.
std::map<std::string, PreferenceStore::Value, std::less<>> decode(const json& root, std::vector<std::string>& dropped) {
  if (!root.is_object()) throw std::runtime_error("top level is not an object");
  // A file without a version is accepted; a newer or non-integer one is rejected whole.
  if (root.contains("version") &&
      (!root["version"].is_number_integer() || root["version"].get<long long>() > kFormatVersion))
    throw std::runtime_error("unknown version");
  std::map<std::string, PreferenceStore::Value, std::less<>> values;
  auto section = [&](const char* name, const char* kind, auto&& take) {
    if (!root.contains(name)) return;
    const json& s = root[name];
    if (!s.is_object()) throw std::runtime_error(std::string("\"") + name + "\" is not an object");
    for (auto it = s.begin(); it != s.end(); ++it) {
      if (!take(it.key(), it.value()))
        dropped.push_back("\"" + it.key() + "\" is not " + kind + " (" + it.value().dump() + ")");
    }
  };
  section("ints", "an integer", [&](const std::string& key, const json& v) {
    // Unsigned numbers are compared as unsigned, because a huge one converted to long long could
    // turn negative and pass the range test. 3000000000 is above INT_MAX, so that key is dropped.
    if (v.is_number_unsigned()) {
      if (v.get<unsigned long long>() > static_cast<unsigned long long>(INT_MAX)) return false;
    } else if (!v.is_number_integer() || v.get<long long>() < INT_MIN || v.get<long long>() > INT_MAX) {
      return false;
    }
    values[key] = v.get<int>();
    return true;
  });
  section("floats", "a number", [&](const std::string& key, const json& v) {
    // Integers count as numbers here, so a hand-written 1 loads as 1.0.
    if (!v.is_number()) return false;
    double d = v.get<double>();
    // Tested after narrowing: 1e39 is finite as a double but too large for a float.
    if (!std::isfinite(static_cast<float>(d))) return false;
    values[key] = static_cast<float>(d);
    return true;
  });
  section("strings", "a text", [&](const std::string& key, const json& v) {
    if (!v.is_string()) return false;
    values[key] = v.get<std::string>();
    return true;
  });
  return values;
}

json encode(const std::map<std::string, PreferenceStore::Value, std::less<>>& values) {
  json ints = json::object(), floats = json::object(), strings = json::object();
  for (const auto& [key, value] : values) {
    if (const int* i = std::get_if<int>(&value)) ints[key] = *i;
    else if (const float* f = std::get_if<float>(&value)) floats[key] = readableFloat(*f);
    else strings[key] = std::get<std::string>(value);
  }
  return json{{"version", kFormatVersion}, {"ints", ints}, {"floats", floats}, {"strings", strings}};
}

// First free "<file>.bad-N".
fs::path backupName(const fs::path& file) {
  for (int n = 1;; ++n) {
    fs::path candidate = file;
    candidate += ".bad-" + std::to_string(n);
    // With the error code, a failed lookup counts as "does not exist" instead of throwing, so the
    // name is returned and the caller's rename reports the trouble.
    std::error_code ec;
    if (!fs::exists(candidate, ec)) return candidate;
  }
}

bool writeAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    // write() may take only part of the data, so the loop goes on from what is done; an
    // interrupted call is simply repeated. On failure errno is left for save() to read.
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

fs::path defaultPrefsDirectory(const char* xdgConfigHome, const char* home) {
  // Unset, empty and relative values all fall through to the home folder.
  if (xdgConfigHome && *xdgConfigHome && fs::path(xdgConfigHome).is_absolute())
    return fs::path(xdgConfigHome) / "refriega";
  if (home && *home) return fs::path(home) / ".config" / "refriega";
  return {};
}

fs::path defaultPrefsDirectory() {
  return defaultPrefsDirectory(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

PreferenceStore::PreferenceStore(Log log) : log_(std::move(log)), dir_(defaultPrefsDirectory()) {}

// Unsaved changes are discarded. Clearing loaded_ makes the next access read from the new folder.
void PreferenceStore::setDirectory(fs::path dir) {
  dir_ = std::move(dir);
  values_.clear();
  loaded_ = false;
  dirty_ = false;
}

void PreferenceStore::setMemoryOnly() { setDirectory({}); }

fs::path PreferenceStore::filePath() const { return dir_.empty() ? fs::path() : dir_ / kFileName; }

void PreferenceStore::log(const std::string& line) const {
  // Calling an empty std::function would throw, so a store without a log stays silent.
  if (log_) log_(line);
}

void PreferenceStore::wrongType(const std::string& key, const Value& held, const char* wanted) {
  // insert() reports whether the key was new, which makes the set both the test and the record.
  // load() empties it.
  if (!warnedKeys_.insert(key).second) return;
  log("prefs: \"" + key + "\" holds " + typeName(held) + ", not " + wanted + "; its default is used");
}

void PreferenceStore::ensureLoaded() {
  if (!loaded_) load();
}

void PreferenceStore::load() {
  // Set before anything can fail, so a missing or damaged file is not retried and logged on each
  // access, and a log callback that reads the store does not start a second load.
  loaded_ = true;
  values_.clear();
  warnedKeys_.clear();
  dirty_ = false;
  if (dir_.empty()) return;
  fs::path file = filePath();
  std::error_code ec;
  if (!fs::exists(file, ec)) return;
  if (!fs::is_regular_file(file, ec)) {
    log("prefs: " + file.string() + " is not a file; starting from defaults");
    return;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    log("prefs: cannot read " + file.string() + "; starting from defaults");
    return;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string reason;
  try {
    std::vector<std::string> dropped;
    // Both parse errors and layout errors throw before the assignment, so values_ is never half
    // filled.
    values_ = decode(json::parse(text.str()), dropped);
    for (const std::string& d : dropped) log("prefs: " + d + " in " + file.string() + "; its default is used");
    return;
  } catch (const std::exception& e) {
    reason = e.what();
  }
  values_.clear();
  fs::path backup = backupName(file);
  // Moving the damaged file away keeps the next save() from overwriting it.
  fs::rename(file, backup, ec);
  if (ec)
    log("prefs: damaged file " + file.string() + " (" + reason + "); could not keep it aside (" +
        ec.message() + "); starting from defaults");
  else
    log("prefs: damaged file " + file.string() + " (" + reason + "); kept as " + backup.string() +
        "; starting from defaults");
}

int PreferenceStore::getInt(std::string_view key, int fallback) {
  ensureLoaded();
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const int* v = std::get_if<int>(&it->second);
  if (!v) wrongType(it->first, it->second, "an integer");
  return v ? *v : fallback;
}

// There is no conversion between types: a key set with setInt() to 3 gives the fallback here, not
// 3.0.
float PreferenceStore::getFloat(std::string_view key, float fallback) {
  ensureLoaded();
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const float* v = std::get_if<float>(&it->second);
  if (!v) wrongType(it->first, it->second, "a number");
  return v ? *v : fallback;
}

std::string PreferenceStore::getString(std::string_view key, std::string fallback) {
  ensureLoaded();
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const std::string* v = std::get_if<std::string>(&it->second);
  if (!v) wrongType(it->first, it->second, "a text");
  return v ? *v : fallback;
}

std::optional<PreferenceStore::Value> PreferenceStore::get(std::string_view key) {
  ensureLoaded();
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> PreferenceStore::keys() {
  ensureLoaded();
  std::vector<std::string> out;
  out.reserve(values_.size());
  for (const auto& [key, value] : values_) out.push_back(key);
  return out;
}

void PreferenceStore::setInt(std::string_view key, int value) {
  ensureLoaded();
  values_.insert_or_assign(std::string(key), value);
  // Set even when the new value equals the old one.
  dirty_ = true;
}

void PreferenceStore::setFloat(std::string_view key, float value) {
  ensureLoaded();
  // JSON has no NaN or infinity, so such a value could not be read back. The key keeps its
  // previous value.
  if (!std::isfinite(value)) {
    log("prefs: refusing a non-finite value for \"" + std::string(key) + "\"");
    return;
  }
  values_.insert_or_assign(std::string(key), value);
  dirty_ = true;
}

void PreferenceStore::setString(std::string_view key, std::string value) {
  ensureLoaded();
  values_.insert_or_assign(std::string(key), std::move(value));
  dirty_ = true;
}

bool PreferenceStore::has(std::string_view key) {
  ensureLoaded();
  return values_.find(key) != values_.end();
}

void PreferenceStore::deleteKey(std::string_view key) {
  ensureLoaded();
  auto it = values_.find(key);
  // Removing a missing key changes nothing, so the store does not become dirty.
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

void PreferenceStore::deleteAll() {
  ensureLoaded();
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

bool PreferenceStore::save() {
  // Without this, a save before any other access would replace an existing file with an empty
  // store.
  ensureLoaded();
  if (dir_.empty()) {
    dirty_ = false;
    return true;
  }
  fs::path file = filePath();
  auto fail = [&](const std::string& what) {
    log("prefs: could not save " + file.string() + ": " + what);
    return false;
  };
  std::error_code ec;
  fs::create_directories(dir_, ec);
  if (ec) return fail(ec.message());

  // The temporary file shares the folder because rename() replaces atomically only within one
  // filesystem.
  std::string tmpl = (dir_ / (std::string(kFileName) + ".tmp-XXXXXX")).string();
  // mkstemp() overwrites the X's in place, so tmpl holds the real file name from here on.
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return fail(std::strerror(errno));
  // Strings that are not valid UTF-8 (typed at the console, say) are saved with U+FFFD in place.
  std::string data = encode(values_).dump(2, ' ', false, json::error_handler_t::replace) + "\n";
  // The contents must reach the disk before the rename, or a crash could leave the new name on
  // incomplete data.
  bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
  // Kept now because close() and unlink() below may change errno.
  int err = errno;
  // A close error is reported only when nothing failed earlier, so the first cause is the one
  // logged.
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(tmpl.c_str(), file.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmpl.c_str());
    // dirty_ is untouched on this path, so the changes still count as unsaved and save() can be
    // called again.
    return fail(std::strerror(err));
  }
  // The rename itself is durable once the folder's entry is flushed.
  int dirFd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
  // By now the new file is in place, so failing to open the folder does not make the save fail.
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  dirty_ = false;
  return true;
}

}  // namespace rf
