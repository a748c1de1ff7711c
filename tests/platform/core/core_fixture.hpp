// Shared by the core tests: Probe (a component that writes every callback it gets to its world's
// journal and runs the hooks a test attaches by "label.Callback"), and a fixture that makes worlds
// with their own registry and a temporary assets folder for scene and template files.
#pragma once

#include <gtest/gtest.h>

#include "platform/core/component_type.hpp"
#include "platform/core/world.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace rf::testing {

class Probe;

// What the probes of one world saw, in order, and the hooks they run.
struct Journal {
  std::vector<std::string> lines;
  std::map<std::string, std::function<void(Probe&)>> hooks;
};
inline const PerWorld<Journal> kJournal;

class Probe : public Component {
public:
  static constexpr const char* kTypeName = "Probe";

  std::string label;  // names the probe in the journal; the object's name when empty
  float speed = 0;
  int count = 0;
  bool flag = false;
  Vec3 offset{0, 0, 0};
  Ref<GameObject> target;
  Ref<Probe> peer;
  std::vector<Ref<GameObject>> targets;
  Template prefab;

  static void describe(TypeBuilder<Probe>& b) {
    b.field("label", &Probe::label)
        .field("speed", &Probe::speed)
        .field("count", &Probe::count)
        .field("flag", &Probe::flag)
        .field("offset", &Probe::offset)
        .field("target", &Probe::target)
        .field("peer", &Probe::peer)
        .field("targets", &Probe::targets)
        .field("prefab", &Probe::prefab);
  }

  std::string id() const { return label.empty() ? gameObject().name() : label; }

  void Awake() override { note("Awake"); }
  void OnEnable() override { note("OnEnable"); }
  void Start() override { note("Start"); }
  void Update() override { note("Update"); }
  void LateUpdate() override { note("LateUpdate"); }
  void OnDisable() override { note("OnDisable"); }
  void OnDestroy() override { note("OnDestroy"); }
  void OnApplicationQuit() override { note("OnApplicationQuit"); }

  void note(const std::string& what) {
    Journal& j = kJournal(world());
    const std::string key = id() + "." + what;
    j.lines.push_back(key);
    auto it = j.hooks.find(key);
    if (it != j.hooks.end()) {
      auto hook = it->second;  // a hook may replace hooks
      hook(*this);
    }
  }
};

// Same callbacks, earlier and later in the frame than Probe.
class EarlyProbe : public Probe {
public:
  static constexpr const char* kTypeName = "EarlyProbe";
  static void describe(TypeBuilder<EarlyProbe>& b) { b.inherit<Probe>().order(-10); }
};
class LateProbe : public Probe {
public:
  static constexpr const char* kTypeName = "LateProbe";
  static void describe(TypeBuilder<LateProbe>& b) { b.inherit<Probe>().order(10); }
};

// Keeps every log line of the worlds that write to it.
class MemorySink : public LogSink {
public:
  void write(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

class CoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    assets_ = std::filesystem::temp_directory_path() /
              ("rf_core_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove_all(assets_);
    std::filesystem::create_directories(assets_ / "scenes");
    std::filesystem::create_directories(assets_ / "templates");
    registry_.add<Probe>().add<EarlyProbe>().add<LateProbe>();
  }
  void TearDown() override {
    worlds_.clear();
    std::filesystem::remove_all(assets_);
  }

  World& makeWorld(int peer = 1, std::uint64_t seed = 1) {
    WorldConfig c;
    c.peer = peer;
    c.seed = seed;
    c.assetsDir = assets_.string();
    c.registry = &registry_;
    c.logSink = sink_;
    worlds_.push_back(std::make_unique<World>(std::move(c)));
    return *worlds_.back();
  }
  World& world() {
    if (worlds_.empty()) makeWorld();
    return *worlds_.front();
  }

  void writeFile(const std::string& relative, const std::string& text) {
    std::ofstream(assets_ / relative, std::ios::binary) << text;
  }
  void writeScene(const std::string& name, const std::string& text) { writeFile("scenes/" + name + ".json", text); }
  void writeTemplate(const std::string& name, const std::string& text) {
    writeFile("templates/" + name + ".json", text);
  }

  static void step(World& w, int frames = 1, float dt = 0.125f) {
    for (int i = 0; i < frames; ++i) w.step(dt);
  }

  std::vector<std::string>& journal(World& w) { return kJournal(w).lines; }
  std::vector<std::string>& journal() { return journal(world()); }
  void hook(World& w, const std::string& key, std::function<void(Probe&)> fn) {
    kJournal(w).hooks[key] = std::move(fn);
  }
  void hook(const std::string& key, std::function<void(Probe&)> fn) { hook(world(), key, std::move(fn)); }
  // The journal lines of one probe.
  std::vector<std::string> linesOf(const std::string& who) {
    std::vector<std::string> out;
    for (auto& l : journal())
      if (l.rfind(who + ".", 0) == 0) out.push_back(l);
    return out;
  }
  int countOf(const std::string& line) {
    return static_cast<int>(std::count(journal().begin(), journal().end(), line));
  }
  // True when `a` comes before `b` in the journal (both present).
  bool before(const std::string& a, const std::string& b) {
    auto& j = journal();
    auto ia = std::find(j.begin(), j.end(), a), ib = std::find(j.begin(), j.end(), b);
    return ia != j.end() && ib != j.end() && ia < ib;
  }

  // Log lines containing `text`.
  std::vector<std::string> logged(const std::string& text) const {
    std::vector<std::string> out;
    for (auto& l : sink_->lines)
      if (l.find(text) != std::string::npos) out.push_back(l);
    return out;
  }

  // An object with one probe, journaled under the object's name.
  GameObject* probed(World& w, const std::string& name, Transform* parent = nullptr) {
    GameObject* go = w.createGameObject(name, parent);
    go->addComponent<Probe>();
    return go;
  }
  GameObject* probed(const std::string& name, Transform* parent = nullptr) { return probed(world(), name, parent); }

  std::filesystem::path assets_;
  ComponentRegistry registry_;
  std::shared_ptr<MemorySink> sink_ = std::make_shared<MemorySink>();
  std::vector<std::unique_ptr<World>> worlds_;
};

}  // namespace rf::testing
