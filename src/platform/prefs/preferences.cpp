// Preferences service: the store of one world, its console command and its save on shutdown.
#include "platform/prefs/preferences.hpp"

#include "platform/console/console.hpp"
#include "platform/core/world.hpp"

#include <charconv>
#include <cmath>

namespace rf {

namespace {

// Ties a preference store to one world: the constructor sends the store's log lines to the world's
// log, points the store at the configured folder and registers a console command. The command's
// handler passes its arguments to runPrefCommand and prints the line that comes back. That
// function lets the key's current type decide how the text is read, stores the value, then reads
// it back for describe to format.
template <class T>
std::optional<T> parseWhole(const std::string& text) {
  T v{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  // The number must use up the whole text: "12abc" is refused, and so is "1.5" as an int. An int
  // out of range, such as 3000000000, fails through ec.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  // from_chars reads "inf" and "nan" as floats; refusing them here means a new key given "nan"
  // becomes a string.
  if constexpr (std::is_floating_point_v<T>)
    if (!std::isfinite(v)) return std::nullopt;
  return v;
}

std::string floatText(float v) {
  char buf[32];
  // Without a format argument to_chars writes the shortest text that reads back as the same float,
  // well under 32 characters, so res.ec needs no check.
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

std::string describe(const std::string& key, const PreferenceStore::Value& v) {
  if (const int* i = std::get_if<int>(&v)) return "pref " + key + " = " + std::to_string(*i) + " (int)";
  if (const float* f = std::get_if<float>(&v)) return "pref " + key + " = " + floatText(*f) + " (float)";
  return "pref " + key + " = " + std::get<std::string>(v) + " (string)";
}

}  // namespace

Preferences::Preferences(World& world)
    : Service(world), PreferenceStore([&world](const std::string& line) { world.log().info(line); }) {
  setDirectory(world.setting("prefs-dir"));
  world.service<Console>().add(
      {"pref", "pref KEY [VALUE]",
       "prints or sets a preference (a new key takes the type VALUE reads as: int, float, string)",
       1, 2, true, [this](const ConsoleArgs& a) {
         std::optional<std::string> value;
         if (a.size() > 1) value = a[1];
         this->world().service<Console>().print(runPrefCommand(*this, a[0], value));
       }});
}

void Preferences::shutdown() {
  if (dirty()) save();
}

std::string runPrefCommand(PreferenceStore& store, const std::string& key,
                           const std::optional<std::string>& value) {
  if (!value) {
    auto v = store.get(key);
    return v ? describe(key, *v) : "pref " + key + ": not set";
  }
  const std::string& text = *value;
  auto current = store.get(key);
  auto asInt = parseWhole<int>(text);
  auto asFloat = parseWhole<float>(text);
  if (current && std::holds_alternative<int>(*current)) {
    if (!asInt) throw ConsoleError("\"" + key + "\" holds an integer, not '" + text + "'");
    store.setInt(key, *asInt);
  } else if (current && std::holds_alternative<float>(*current)) {
    if (!asFloat) throw ConsoleError("\"" + key + "\" holds a number, not '" + text + "'");
    store.setFloat(key, *asFloat);
  } else if (current) {
    store.setString(key, text);
  } else if (asInt) {
    // Int goes before float because "5" reads as both; a new key meant to hold a float needs text
    // such as "5.0".
    store.setInt(key, *asInt);
  } else if (asFloat) {
    store.setFloat(key, *asFloat);
  } else {
    store.setString(key, text);
  }
  return describe(key, *store.get(key));
}

}  // namespace rf
