// A window that shows one of the process's worlds and feeds it input (the windowed client).
// Headless runs have none.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rf {

class World;
struct AppOptions;

class Frontend {
public:
  virtual ~Frontend() = default;
  // Pumps window events into the shown world's input; false once the window was closed.
  virtual bool beginFrame() = 0;
  // Draws and presents the shown world after every world has stepped.
  virtual void present() = 0;
  // Frames per second the window wants (the screen's target frame rate); 0: no cap.
  virtual int targetFrameRate() const { return 60; }
};

// Opens the window, or returns null with `error` set (no display, no GL).
using FrontendFactory =
    std::function<std::unique_ptr<Frontend>(World& shown, const AppOptions& options, std::string& error)>;

}  // namespace rf
