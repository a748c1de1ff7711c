// The console in the window: opened and closed with the key under Esc, a line editor with
// history over the last lines of the world's log, drawn over everything else.
#pragma once

#include "platform/core/event.hpp"
#include "platform/render/frame.hpp"
#include "platform/window/input_event.hpp"

#include <deque>
#include <string>
#include <vector>

namespace rf {

class World;

class ConsoleOverlay {
public:
  static constexpr const char* kToggleKey = "`";  // the key under Esc, whatever the layout
  static constexpr std::size_t kKeptLines = 300;

  explicit ConsoleOverlay(World& world);
  ~ConsoleOverlay();
  ConsoleOverlay(const ConsoleOverlay&) = delete;
  ConsoleOverlay& operator=(const ConsoleOverlay&) = delete;

  bool open() const { return open_; }
  void setOpen(bool open) { open_ = open; }
  // Takes the event when the console wants it (its toggle key always; everything typed while
  // open); false leaves it to the game.
  bool handle(const InputEvent& e);
  const std::string& line() const { return line_; }

  // Appends its drawing to the 2D layer of a width x height frame (nothing while closed).
  void paint(std::vector<render::UiCommand>& ui, int width, int height) const;

private:
  void submit();

  World& world_;
  SubscriptionId logSubscription_ = 0;
  bool open_ = false;
  bool swallowText_ = false;  // the toggle key's own character is not typed
  std::string line_;
  std::deque<std::string> log_;
  std::vector<std::string> history_;
  std::size_t historyAt_ = 0;  // == history_.size(): the line being typed
  int scroll_ = 0;             // lines scrolled back from the newest
};

}  // namespace rf
