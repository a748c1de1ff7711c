// Which virtual buttons and joystick directions each key drives. The defaults suit a desktop
// (W A S D and the arrows steer the joystick and the vehicles, Space jumps, ...); a bindings
// file (--bindings FILE) replaces the actions of the keys it names:
//   {"Space": "Brincar", "W": ["stick up", "Adelante"], "Return": []}
// An action is a virtual button name or "stick up" / "stick down" / "stick left" / "stick right".
#pragma once

#include "platform/math/math.hpp"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

// A key name as the bindings compare it (lower case).
std::string keyName(std::string_view key);

struct KeyAction {
  std::string button;      // a virtual button, or empty for a stick direction
  Vec2 stick{0, 0};        // the direction a stick key pushes
};

class KeyBindings {
public:
  static KeyBindings defaults();

  // Reads a bindings file over the current bindings; false with `error` (nothing changed).
  bool load(const std::string& path, std::string& error);
  bool parse(const std::string& text, std::string& error);

  const std::vector<KeyAction>* find(std::string_view key) const;  // case does not matter
  void bind(std::string_view key, std::vector<KeyAction> actions);

private:
  std::map<std::string, std::vector<KeyAction>, std::less<>> keys_;  // lower-case names
};

}  // namespace rf
