// Key bindings: the desktop defaults and the bindings file.
#include "platform/input/key_bindings.hpp"

#include <nlohmann/json.hpp>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace rf {

// Maps key names to lists of actions, where an action is a virtual button or a joystick direction.
// Names pass through this lower-casing both when stored and when looked up, so "Left Shift" and
// "left shift" reach one entry. load reads a file and hands the text to parse, which checks its
// entries against the known keys and actions and calls bind to replace a key's whole list. Keys
// the file does not name keep what they had, so load a file after defaults().
std::string keyName(std::string_view key) {
  std::string out(key);
  // tolower is undefined for negative values, hence the cast to unsigned char first.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool isKnownKey(std::string_view key) {
  // Built once, on the first call. The entries must be lower case, because the argument is lowered
  // before the lookup.
  static const std::set<std::string, std::less<>> keys = [] {
    std::set<std::string, std::less<>> k;
    for (char c = 'a'; c <= 'z'; ++c) k.insert(std::string(1, c));
    for (char c = '0'; c <= '9'; ++c) {
      k.insert(std::string(1, c));
      k.insert(std::string("keypad ") + c);
    }
    for (int f = 1; f <= 12; ++f) k.insert("f" + std::to_string(f));
    for (const char* n : {"return", "escape", "backspace", "tab", "space", "left shift", "right shift", "left ctrl",
                          "right ctrl", "left alt", "right alt", "left gui", "right gui", "up", "down", "left", "right",
                          "insert", "delete", "home", "end", "pageup", "pagedown", "capslock", "keypad enter",
                          "keypad +", "keypad -", "keypad *", "keypad /", "keypad .", "`", "-", "=", "[", "]", "\\", ";",
                          "'", ",", ".", "/", "mouse left", "mouse right", "mouse middle"})
      k.insert(n);
    return k;
  }();
  return keys.count(keyName(key)) > 0;
}

// Case matters here, unlike for keys: "Zoom" matches and "zoom" does not.
bool isVirtualButton(std::string_view name) {
  static const std::set<std::string, std::less<>> buttons = {
      "Disparar", "DispararSecundario", "Zoom",       "ZoomCancelar",  "Recargar",  "Equipar",  "CambiarArma",
      "Brincar",  "Volar",              "Agacharse",  "Especial",      "LanzarGranada", "CambiarGranada",
      "Correr",   "Cancelar",           "Adelante",   "Atras",         "Izquierda", "Derecha"};
  return buttons.count(name) > 0;
}

namespace {

// Leaves `out` untouched when it returns false. "stick up" gives an empty button with (0, 1);
// "Brincar" gives that button with (0, 0).
bool actionFrom(const std::string& text, KeyAction& out) {
  static const std::pair<const char*, Vec2> sticks[] = {
      {"stick up", {0, 1}}, {"stick down", {0, -1}}, {"stick left", {-1, 0}}, {"stick right", {1, 0}}};
  for (const auto& [name, dir] : sticks)
    if (text == name) {
      out = {{}, dir};
      return true;
    }
  if (!isVirtualButton(text)) return false;
  out = {text, {0, 0}};
  return true;
}

}  // namespace

KeyBindings KeyBindings::defaults() {
  KeyBindings b;
  auto stick = [](Vec2 d) { return KeyAction{{}, d}; };
  auto button = [](const char* n) { return KeyAction{n, {0, 0}}; };
  // Direction keys carry two actions: W pushes the stick to (0, 1) and also drives "Adelante".
  for (const char* k : {"W", "Up"}) b.bind(k, {stick({0, 1}), button("Adelante")});
  for (const char* k : {"S", "Down"}) b.bind(k, {stick({0, -1}), button("Atras")});
  for (const char* k : {"A", "Left"}) b.bind(k, {stick({-1, 0}), button("Izquierda")});
  for (const char* k : {"D", "Right"}) b.bind(k, {stick({1, 0}), button("Derecha")});
  const std::pair<const char*, const char*> buttons[] = {
      {"Return", "Disparar"},      {"V", "DispararSecundario"}, {"Z", "Zoom"},     {"R", "Recargar"},
      {"E", "Equipar"},            {"Q", "CambiarArma"},        {"Space", "Brincar"}, {"F", "Volar"},
      {"C", "Agacharse"},          {"Left Ctrl", "Agacharse"},  {"X", "Especial"}, {"G", "LanzarGranada"},
      {"H", "CambiarGranada"},     {"Left Shift", "Correr"},    {"Escape", "Cancelar"},
      {"Tab", "Estadisticas"}};
  for (const auto& [key, name] : buttons) b.bind(key, {button(name)});
  return b;
}

// Replaces the list rather than adding to it. An empty list stays in the map, so find then returns
// a pointer to an empty vector, not null.
void KeyBindings::bind(std::string_view key, std::vector<KeyAction> actions) { keys_[keyName(key)] = std::move(actions); }

// The pointer leads into the map: binding other keys leaves it valid, while rebinding the same key
// changes the list behind it.
const std::vector<KeyAction>* KeyBindings::find(std::string_view key) const {
  auto it = keys_.find(keyName(key));
  return it == keys_.end() ? nullptr : &it->second;
}

// Both false returns come before the first bind, so a failed parse leaves the bindings as they
// were. `skipped` is appended to, not cleared.
bool KeyBindings::parse(const std::string& text, std::string& error, std::vector<std::string>& skipped) {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    error = std::string("bad JSON: ") + e.what();
    return false;
  }
  if (!j.is_object()) {
    error = "expected {\"KEY\": ACTION or [ACTION, ...], ...}";
    return false;
  }
  // The JSON object iterates in sorted order, so if a file has both "W" and "w", the latter is
  // bound last and wins.
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!isKnownKey(it.key())) {
      skipped.push_back("'" + it.key() + "' is not a key name");
      continue;
    }
    std::vector<nlohmann::json> items;
    // A lone action becomes a one-item list. An empty array passes the loop below and leaves the
    // key with no actions.
    if (it->is_array())
      items.assign(it->begin(), it->end());
    else
      items.push_back(*it);
    std::vector<KeyAction> actions;
    bool ok = true;
    for (const auto& item : items) {
      KeyAction a;
      // The type test must come first, since get<std::string>() throws on a number or an object.
      if (!item.is_string() || !actionFrom(item.get<std::string>(), a)) {
        skipped.push_back("key '" + it.key() + "': " + item.dump() + " is not a button name or a stick direction");
        // One bad action drops the whole entry: ["stick up", "nope"] leaves the key's earlier list
        // in place.
        ok = false;
        break;
      }
      actions.push_back(std::move(a));
    }
    if (ok) bind(it.key(), std::move(actions));
  }
  return true;
}

bool KeyBindings::load(const std::string& path, std::string& error, std::vector<std::string>& skipped) {
  // A FIFO or a device would block start-up on its first read.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    // A directory reports "not a regular file", a missing path "cannot open the file".
    error = path + (std::filesystem::exists(path, ec) ? ": not a regular file" : ": cannot open the file");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open the file";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  if (!parse(ss.str(), error, skipped)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace rf
