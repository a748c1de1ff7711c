// The window's console: keys, line editing, history and its drawing.
#include "platform/window/console_overlay.hpp"

#include "platform/console/console.hpp"
#include "platform/core/world.hpp"

#include <algorithm>
#include <cmath>

namespace rf {

namespace {

// Turns window input into an edited command line and draws that line above the game with the log
// behind it. Input goes through handle, which changes line_, historyAt_ and scroll_; Return passes
// the line to submit, which echoes it to the world's log and then runs it. The log comes back
// through a subscription made in the constructor, so echoes and output reach log_ by the same
// path. paint only reads this state and adds nothing while the console is closed.
bool isKey(const InputEvent& e, const char* name) {
  return e.type == InputEvent::Type::KeyDown && e.key == name;
}

// Drops the last UTF-8 character.
void popCharacter(std::string& s) {
  // Continuation bytes have the form 10xxxxxx, so bytes are popped until one that is not. For "ñ"
  // (C3 B1), B1 goes and the loop continues, then C3 goes and ends it.
  while (!s.empty()) {
    const auto c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}

}  // namespace

ConsoleOverlay::ConsoleOverlay(World& world) : world_(world) {
  logSubscription_ = world.log().lineWritten.subscribe([this](const std::string& line) {
    log_.push_back(line);
    if (log_.size() > kKeptLines) log_.pop_front();
  });
}

// The subscribed lambda holds this, so it must be gone from the log before the members it writes
// to are.
ConsoleOverlay::~ConsoleOverlay() { world_.log().lineWritten.unsubscribe(logSubscription_); }

bool ConsoleOverlay::handle(const InputEvent& e) {
  if (isKey(e, kToggleKey)) {
    open_ = !open_;
    // The toggle key press is followed by a Text event with the same character; this flag makes
    // the next such text vanish instead of landing in line_.
    swallowText_ = true;
    return true;
  }
  if (!open_) return false;
  using T = InputEvent::Type;
  if (e.type == T::Text) {
    if (swallowText_ && e.text == kToggleKey) {
      swallowText_ = false;
      return true;
    }
    swallowText_ = false;
    line_ += e.text;
    return true;
  }
  if (e.type == T::KeyDown) {
    if (e.key == "Return" || e.key == "Keypad Enter") submit();
    else if (e.key == "Backspace") popCharacter(line_);
    else if (e.key == "Escape") open_ = false;
    else if (e.key == "Up" && historyAt_ > 0) line_ = history_[--historyAt_];
    else if (e.key == "Down" && historyAt_ < history_.size()) {
      ++historyAt_;
      // Stepping past the newest entry gives an empty line: what was typed before Up was pressed
      // is not kept.
      line_ = historyAt_ < history_.size() ? history_[historyAt_] : std::string();
    } else if (e.key == "PageUp") scroll_ = std::min<int>(scroll_ + 10, int(log_.size()));
    else if (e.key == "PageDown") scroll_ = std::max(scroll_ - 10, 0);
    return true;
  }
  // Key releases and the mouse stay with the game, so a key held when the console opened is
  // still let go.
  return false;
}

void ConsoleOverlay::submit() {
  std::string line = line_;
  line_.clear();
  scroll_ = 0;
  if (line.empty()) return;
  // A command repeated back to back is stored once, so Up does not step through copies.
  if (history_.empty() || history_.back() != line) history_.push_back(line);
  historyAt_ = history_.size();
  world_.log().info("> " + line);
  world_.service<Console>().execute(line);
}

void ConsoleOverlay::paint(std::vector<render::UiCommand>& ui, int width, int height) const {
  if (!open_) return;
  const float w = float(width), h = float(height);
  const float size = std::max(12.0f, std::round(h / 42.0f));
  const float lineHeight = std::round(size * 1.25f), pad = std::round(size * 0.6f);
  const float panelHeight = std::round(h * 0.45f);
  render::UiQuad panel;
  panel.rect = {0, h - panelHeight, w, panelHeight};
  panel.color = {0.03f, 0.04f, 0.07f, 0.86f};
  ui.push_back(panel);
  render::UiQuad rule;
  rule.rect = {0, h - panelHeight, w, std::max(1.0f, std::round(size / 8))};
  rule.color = {1.0f, 0.72f, 0.25f, 1};
  ui.push_back(rule);

  auto text = [&](std::string s, float y, Color c) {
    render::UiText t;
    t.text = std::move(s);
    t.rect = {pad, y, w - 2 * pad, lineHeight};
    t.fontSize = size;
    t.color = c;
    t.vAlign = render::VAlign::Middle;
    t.font = render::FontStyle::Mono;
    ui.push_back(t);
  };
  float y = h - panelHeight + pad * 0.5f;
  text("> " + line_ + "_", y, {1.0f, 0.85f, 0.45f, 1});
  // The y axis points up, so the input sits at the panel's bottom and the log climbs from it,
  // newest first; the clip keeps log text off the input line.
  ui.push_back(render::UiClipPush{{0, h - panelHeight + lineHeight + pad * 0.5f, w, panelHeight}});
  y += lineHeight;
  const int skip = std::min<int>(scroll_, int(log_.size()));
  for (auto it = log_.rbegin() + skip; it != log_.rend() && y < h; ++it, y += lineHeight)
    text(*it, y, {0.85f, 0.88f, 0.92f, 1});
  ui.push_back(render::UiClipPop{});
}

}  // namespace rf
