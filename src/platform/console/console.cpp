/*
 * Turns a line of text into a call of a named handler and reports the outcome through the world's
 * log. execute splits the line, looks the command up in commands_, splits again under that
 * command's own rules, checks the argument count and runs the handler with a ConsoleArgs. Handlers
 * read typed arguments from it and refuse bad input by throwing ConsoleError, which execute turns
 * into a message and a false result. The constructor registers the built-in commands, and later
 * add calls share the same table.
 */
#include "platform/console/console.hpp"

#include "platform/core/component.hpp"
#include "platform/core/world.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rf {

const std::string& ConsoleArgs::operator[](std::size_t i) const {
  // The index starts at 0 after the command name but the message counts from 1, so a missing a[0]
  // reads "missing argument 1".
  if (i >= words_.size()) throw ConsoleError("missing argument " + std::to_string(i + 1));
  return words_[i];
}

float ConsoleArgs::number(std::size_t i) const {
  const std::string& w = (*this)[i];
  char* end = nullptr;
  const float v = std::strtof(w.c_str(), &end);
  // strtof stops at the first character it cannot use, so "1.5x" leaves end on the x and is
  // refused. Empty text needs its own test because end then sits on the terminator, and isfinite
  // refuses "inf", "nan" and overflow such as "1e99".
  if (w.empty() || *end != '\0' || !std::isfinite(v)) throw ConsoleError("'" + w + "' is not a number");
  return v;
}

int ConsoleArgs::integer(std::size_t i) const {
  const std::string& w = (*this)[i];
  int v = 0;
  auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  // "12.5" stops at the dot, so p falls short of the end; a value outside the range of int sets
  // ec. A leading space or plus sign is refused too.
  if (ec != std::errc() || p != w.data() + w.size()) throw ConsoleError("'" + w + "' is not a whole number");
  return v;
}

bool ConsoleArgs::boolean(std::size_t i) const {
  const std::string& w = (*this)[i];
  if (w == "1" || w == "true" || w == "on") return true;
  if (w == "0" || w == "false" || w == "off") return false;
  throw ConsoleError("'" + w + "' is not on/off");
}

Console::Console(World& world) : Service(world) { addBuiltins(); }

void Console::add(Command c) {
  std::string name = c.name;
  commands_[name] = std::move(c);
}

const Console::Command* Console::find(std::string_view name) const {
  auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
}

void Console::print(std::string_view text) { world().log().info(text); }

std::vector<std::string> Console::split(std::string_view line, int restFrom) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i >= line.size()) break;
    // The command name counts as word 0. With restFrom 1, "echo a  b " gives "echo" and "a  b":
    // inner spaces survive, trailing ones are trimmed.
    if (restFrom >= 0 && static_cast<int>(words.size()) == restFrom) {
      std::size_t end = line.size();
      while (end > i && std::isspace(static_cast<unsigned char>(line[end - 1]))) --end;
      words.emplace_back(line.substr(i, end - i));
      break;
    }
    std::size_t j = i;
    while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
    words.emplace_back(line.substr(i, j - i));
    i = j;
  }
  return words;
}

bool Console::execute(std::string_view line) {
  std::vector<std::string> head = split(line);
  // Blank lines and lines starting with # succeed without running anything. head[0][0] exists
  // because split yields no empty words.
  if (head.empty() || head[0][0] == '#') return true;
  const Command* cmd = find(head[0]);
  if (!cmd) {
    print("unknown command '" + head[0] + "' (try help)");
    return false;
  }
  // The second split needs the command found by the first. maxArgs serves directly as restFrom:
  // with the name at index 0, the last allowed argument has index maxArgs.
  std::vector<std::string> words = split(line, cmd->lastTakesRest ? cmd->maxArgs : -1);
  words.erase(words.begin());
  const int n = static_cast<int>(words.size());
  if (n < cmd->minArgs || (cmd->maxArgs >= 0 && n > cmd->maxArgs)) {
    print("usage: " + cmd->usage);
    return false;
  }
  // ConsoleError has to be caught ahead of its base std::exception, or bad arguments would lose
  // the usage text.
  try {
    cmd->run(ConsoleArgs(std::move(words)));
  } catch (const ConsoleError& e) {
    print(std::string(cmd->name) + ": " + e.what() + " (usage: " + cmd->usage + ")");
    return false;
  } catch (const std::exception& e) {
    print(std::string(cmd->name) + " failed: " + e.what());
    return false;
  }
  return true;
}

namespace {

std::string describeObject(const GameObject& go) {
  std::string s = go.name();
  s += go.activeSelf() ? (go.activeInHierarchy() ? " [active]" : " [active, parent inactive]") : " [inactive]";
  if (go.tag() != "Untagged") s += " tag=" + go.tag();
  if (go.layer() != 0) s += " layer=" + std::to_string(go.layer());
  std::string comps;
  for (auto& c : go.components()) {
    if (c->destroyed()) continue;
    if (!comps.empty()) comps += ", ";
    comps += c->type().name;
    if (!c->enabled()) comps += " (disabled)";
  }
  if (!comps.empty()) s += " {" + comps + "}";
  return s;
}

void printTree(Console& console, GameObject& go, int depth, int maxLines, int& lines) {
  // The count is shared by the whole recursion and, in `tree`, by all roots, so the limit bounds
  // the total output and not each branch.
  if (lines >= maxLines) return;
  console.print(std::string(static_cast<std::size_t>(depth) * 2, ' ') + describeObject(go));
  ++lines;
  for (Transform* ch : go.transform().children()) printTree(console, ch->gameObject(), depth + 1, maxLines, lines);
}

std::string fmt3(const Vec3& v) {
  char buf[96];
  // + 0.0f turns a negative zero into "0.000" rather than "-0.000".
  std::snprintf(buf, sizeof buf, "(%.3f, %.3f, %.3f)", v.x + 0.0f, v.y + 0.0f, v.z + 0.0f);
  return buf;
}

}  // namespace

void Console::addBuiltins() {
  add({"help", "help [COMMAND]", "lists the commands, or shows one", 0, 1, false, [this](const ConsoleArgs& a) {
         if (a.size() == 1) {
           const Command* c = find(a[0]);
           if (!c) throw ConsoleError("no command '" + a[0] + "'");
           print(c->usage + " - " + c->help);
           return;
         }
         for (auto& [name, c] : commands_) print(c.usage + " - " + c.help);
         // Printed by hand because no commands of these names are registered here.
         print("wait SECONDS - pauses a script for that much game time");
         print("waitfor TEXT [SECONDS] - pauses a script until a log line contains TEXT");
         print("@K COMMAND - runs a command in world K");
       }});
  add({"echo", "echo TEXT", "prints TEXT", 0, 1, true, [this](const ConsoleArgs& a) { print(a.empty() ? "" : a[0]); }});
  add({"quit", "quit", "ends the program", 0, 0, false, [this](const ConsoleArgs&) { world().requestQuit(); }});
  add({"scene", "scene", "prints the active scene's name", 0, 0, false,
       [this](const ConsoleArgs&) { print(world().activeSceneName()); }});
  add({"load", "load SCENE", "loads a scene by name or build index", 1, 1, false, [this](const ConsoleArgs& a) {
         const std::string& s = a[0];
         // Only digits mean a build index: "3" is an index, while "3b" and "-1" are names.
         const bool numeric = !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
         if (numeric ? !world().loadScene(a.integer(0)) : !world().loadScene(s))
           throw ConsoleError("no such scene");
       }});
  add({"tree", "tree [PATH]", "lists objects under PATH (all roots without it)", 0, 1, true,
       [this](const ConsoleArgs& a) {
         int lines = 0;
         constexpr int kMax = 2000;
         if (a.empty()) {
           for (GameObject* r : world().roots()) printTree(*this, *r, 0, kMax, lines);
         } else {
           GameObject* go = world().findByPath(a[0]);
           if (!go) throw ConsoleError("no object at '" + a[0] + "'");
           printTree(*this, *go, 0, kMax, lines);
         }
         if (lines >= kMax) print("... (cut at " + std::to_string(kMax) + " lines)");
       }});
  add({"get", "get PATH", "prints one object's state", 1, 1, true, [this](const ConsoleArgs& a) {
         GameObject* go = world().findByPath(a[0]);
         if (!go) throw ConsoleError("no object at '" + a[0] + "'");
         std::vector<std::string> lines{describeObject(*go),
                                        "position " + fmt3(go->transform().position()) + " rotation " +
                                            fmt3(go->transform().eulerAngles())};
         // Printing waits until the inspectors have finished, so one that throws leaves no partial
         // output.
         for (auto& inspector : inspectors_) inspector(*go, lines);
         for (auto& l : lines) print(l);
       }});
  add({"timescale", "timescale [VALUE]", "prints or sets the time scale", 0, 1, false, [this](const ConsoleArgs& a) {
         if (!a.empty()) {
           const float v = a.number(0);
           // number() has already refused NaN, which would pass both of these comparisons.
           if (v < 0 || v > 100) throw ConsoleError("the time scale must be 0 to 100");
           world().setTimeScale(v);
         }
         char buf[32];
         std::snprintf(buf, sizeof buf, "timescale %g", world().time().timeScale);
         print(buf);
       }});
}

}  // namespace rf
