// The console of one world: named commands with argument checking, run from the window, from
// standard input or from a script. Output goes to the world's log, so scripts can `waitfor` it.
// Script control (`wait`, `waitfor`, `@K`) belongs to the script runner of the app, not here.
#pragma once

#include "platform/core/service.hpp"

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

class GameObject;

// A bad argument; the console prints it with the command's usage.
class ConsoleError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class ConsoleArgs {
public:
  ConsoleArgs(std::vector<std::string> words) : words_(std::move(words)) {}
  std::size_t size() const { return words_.size(); }
  bool empty() const { return words_.empty(); }
  const std::string& operator[](std::size_t i) const;
  float number(std::size_t i) const;  // throws ConsoleError naming the argument
  int integer(std::size_t i) const;
  bool boolean(std::size_t i) const;  // 1/0, true/false, on/off
  const std::vector<std::string>& words() const { return words_; }

private:
  std::vector<std::string> words_;
};

class Console : public Service {
public:
  using Handler = std::function<void(const ConsoleArgs&)>;
  struct Command {
    std::string name;
    std::string usage;        // e.g. "load SCENE"
    std::string help;         // one line
    int minArgs = 0;
    int maxArgs = 0;          // -1: any number
    bool lastTakesRest = false;  // the last argument is the rest of the line (paths with spaces)
    Handler run;
  };
  // Adds lines to `get PATH` for objects a service knows about (a UI text, a camera, ...).
  using Inspector = std::function<void(GameObject&, std::vector<std::string>&)>;

  explicit Console(World& world);

  void add(Command c);  // replaces a command of the same name
  const Command* find(std::string_view name) const;
  void addInspector(Inspector i) { inspectors_.push_back(std::move(i)); }
  const std::vector<Inspector>& inspectors() const { return inspectors_; }

  // Runs one line. False (with a message) for an unknown command or bad arguments.
  bool execute(std::string_view line);
  void print(std::string_view text);
  // Splits into words; with `restFrom` >= 0 the words from that index on are joined back as one.
  static std::vector<std::string> split(std::string_view line, int restFrom = -1);

private:
  void addBuiltins();
  std::map<std::string, Command, std::less<>> commands_;
  std::vector<Inspector> inspectors_;
};

}  // namespace rf
