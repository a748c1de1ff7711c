// A world with the UI and input services, a log that tests can read, and scenes given as JSON
// text (written to a temporary assets folder).
#pragma once

#include "platform/console/console.hpp"
#include "platform/core/component_type.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/input/input_module.hpp"
#include "platform/ui/ui_module.hpp"

#include "platform/service_test_world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rf::test {

// The log as tests read it: the lines of the world, and helpers over them.
class LineSink : public testing_support::CapturedLog {
public:
  // Lines containing `text`.
  int count(std::string_view text) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }
  // The texts of the lines (without the "[peer ...] " prefix) containing `text`, in order.
  std::vector<std::string> texts(std::string_view text = "") const {
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) {
        const auto close = l.find("] ");
        out.push_back(close == std::string::npos ? l : l.substr(close + 2));
      }
    return out;
  }
};

class UiTestWorld {
public:
  // `extra` adds the test's own component classes.
  explicit UiTestWorld(std::string screen = "1920x1080",
                       const std::function<void(ComponentRegistry&)>& extra = {})
      : dir_("refriega_ui") {
    std::filesystem::create_directories(dir_.path / "scenes");
    std::filesystem::create_directories(dir_.path / "templates");
    registerUiComponents(registry_);
    registerInputComponents(registry_);
    if (extra) extra(registry_);
    sink_ = std::make_shared<LineSink>();
    WorldConfig config;
    config.assetsDir = dir_.path.string();
    config.registry = &registry_;
    config.logSink = sink_;
    if (!screen.empty()) config.settings["screen"] = screen;
    world_ = std::make_unique<World>(std::move(config));
    world_->service<Console>();
    setupUi(*world_);
    setupInput(*world_);
  }
  ~UiTestWorld() { world_.reset(); }

  World& world() { return *world_; }
  LineSink& log() { return *sink_; }
  Input& input() { return world_->service<Input>(); }

  void writeAsset(const std::string& relative, const std::string& text) {
    std::ofstream(dir_.path / relative) << text;
  }
  // Loads {"objects": [...]} given as the objects' JSON (without the wrapper).
  bool load(const std::string& objects) {
    writeAsset("scenes/test.json", "{\"objects\": [" + objects + "]}");
    return world_->loadSceneNow("test");
  }
  GameObject& at(const std::string& path) {
    GameObject* go = world_->findByPath(path);
    if (!go) throw std::runtime_error("no object at " + path);
    return *go;
  }
  template <class T>
  T& get(const std::string& path) {
    T* c = at(path).getComponent<T>();
    if (!c) throw std::runtime_error("no such component at " + path);
    return *c;
  }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world_->step(1.0f / 60.0f);
  }
  bool run(const std::string& line) { return world_->service<Console>().execute(line); }

private:
  testing_support::TempDir dir_;
  ComponentRegistry registry_;
  std::shared_ptr<LineSink> sink_;
  std::unique_ptr<World> world_;
};

// A UI object's JSON: a rectangle (anchored position, size) with an image and more components.
inline std::string uiObject(const std::string& name, float x, float y, float w, float h,
                            const std::string& components = "", const std::string& children = "",
                            bool active = true) {
  std::string s = "{\"name\": \"" + name + "\"";
  if (!active) s += ", \"active\": false";
  s += ", \"components\": [{\"type\": \"RectTransform\", \"anchoredPosition\": [" + std::to_string(x) + ", " +
       std::to_string(y) + "], \"sizeDelta\": [" + std::to_string(w) + ", " + std::to_string(h) +
       "]}, {\"type\": \"Image\"}";
  if (!components.empty()) s += ", " + components;
  s += "]";
  if (!children.empty()) s += ", \"children\": [" + children + "]";
  return s + "}";
}

// A parameterised test's name from its case's `what`, spaces as underscores.
template <class Info>
std::string caseName(const Info& info) {
  std::string n = info.param.what;
  for (char& ch : n)
    if (ch == ' ') ch = '_';
  return n;
}

inline std::string canvas(const std::string& name, const std::string& children, int sortingOrder = 0,
                          const std::string& extraFields = "") {
  return "{\"name\": \"" + name + "\", \"components\": [{\"type\": \"Canvas\", \"sortingOrder\": " +
         std::to_string(sortingOrder) + extraFields + "}], \"children\": [" + children + "]}";
}

}  // namespace rf::test
