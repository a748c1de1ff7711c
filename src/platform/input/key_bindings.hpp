// Which virtual buttons and joystick directions each key drives. The defaults suit a desktop
// (W A S D and the arrows steer the joystick and the vehicles, Space jumps, ...); a bindings
// file (--bindings FILE) replaces the actions of the keys it names:
//   {"Space": "Brincar", "W": ["stick up", "Adelante"], "Return": []}
// An action is one of the game's virtual buttons or "stick up" / "stick down" / "stick left" /
// "stick right"; a key is a key name as the window reports it ("A", "Space", "Left Shift",
// "F5", "Keypad 1", ...) or "Mouse Left" / "Mouse Right" / "Mouse Middle".
#pragma once

#include "platform/math/math.hpp"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

// A key name as the bindings compare it (lower case).
std::string keyName(std::string_view key);
bool isKnownKey(std::string_view key);          // case does not matter
bool isVirtualButton(std::string_view name);    // the buttons the game reads

struct KeyAction {
  std::string button;      // a virtual button, or empty for a stick direction
  Vec2 stick{0, 0};        // the direction a stick key pushes
};

class KeyBindings {
public:
  static KeyBindings defaults();

  // Reads a bindings file over the current bindings. A file that is no JSON object changes
  // nothing (false, with `error`); an entry with an unknown key or action is skipped, that key
  // keeping what it had, with one line about it in `skipped`.
  bool load(const std::string& path, std::string& error, std::vector<std::string>& skipped);
  bool parse(const std::string& text, std::string& error, std::vector<std::string>& skipped);

  const std::vector<KeyAction>* find(std::string_view key) const;  // case does not matter
  void bind(std::string_view key, std::vector<KeyAction> actions);

private:
  std::map<std::string, std::vector<KeyAction>, std::less<>> keys_;  // lower-case names
};

}  // namespace rf
