// One peer: its scene manager, object table, clocks, random source, log, services and
// per-world statics. Several worlds live in one process and share nothing mutable.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/per_world.hpp"
#include "platform/core/random.hpp"
#include "platform/core/service.hpp"
#include "platform/core/time.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace rf {

class ComponentRegistry;

struct WorldConfig {
  int peer = 1;                 // shown in log lines
  std::uint64_t seed = 1;
  std::string assetsDir = "assets";
  const ComponentRegistry* registry = nullptr;  // component classes data may name
  std::shared_ptr<LogSink> logSink;             // null: standard output
  // Settings for services, from the command line (e.g. "ip", "screen", "prefs", "cheats").
  std::map<std::string, std::string> settings;
};

// Time spent in each step of the frame (wall time on the game thread, nanoseconds), summed over
// the frames stepped while it is attached; for benchmarks and the console.
struct FrameProfile {
  static constexpr int kSteps = 8;
  static constexpr const char* kNames[kSteps] = {"receive", "input", "fixed", "update",
                                                 "routines", "late", "render", "send"};
  std::int64_t ns[kSteps] = {};
  std::int64_t frames = 0;
};

class World {
public:
  explicit World(WorldConfig config);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  int peer() const { return config_.peer; }
  const WorldConfig& config() const { return config_; }
  // A command-line setting, or `fallback`.
  std::string setting(const std::string& key, const std::string& fallback = "") const;
  // The setting itself, or null: for what reads one every frame.
  const std::string* findSetting(const std::string& key) const;
  void setSetting(const std::string& key, std::string value) { config_.settings[key] = std::move(value); }

  // Sums the time of each frame step into `profile` from now on (null stops).
  void setProfile(FrameProfile* profile) { profile_ = profile; }

  // One frame of `dt` unscaled seconds, in the order of the frame (see the definition).
  void step(float dt);
  const Time& time() const { return time_; }
  void setTimeScale(float s) { time_.timeScale = s < 0 ? 0 : s; }
  void setFixedDeltaTime(float s) { time_.fixedDeltaTime = s > 0 ? s : time_.fixedDeltaTime; }
  Random& random() { return random_; }
  Log& log() { return log_; }
  WorldStatics& statics() { return statics_; }
  const ComponentRegistry* registry() const { return config_.registry; }
  // Counts the objects' layer changes, so a system keeping layers can skip its check while none came.
  std::uint64_t layerChanges() const { return layerChanges_; }

  // Services: created on first request, stepped in creation order.
  // Each service class has a slot number of its own, so finding one is an index, not a hash of
  // its type's name: game code asks for services many times a frame.
  template <class S>
  S& service() {
    const std::size_t slot = serviceSlot<S>();
    if (slot < serviceSlots_.size() && serviceSlots_[slot]) return static_cast<S&>(*serviceSlots_[slot]);
    auto s = std::make_unique<S>(*this);
    S& ref = *s;
    if (slot >= serviceSlots_.size()) serviceSlots_.resize(slot + 1, nullptr);
    serviceSlots_[slot] = s.get();
    services_.push_back(std::move(s));
    return ref;
  }
  template <class S>
  S* findService() const {
    const std::size_t slot = serviceSlot<S>();
    return slot < serviceSlots_.size() ? static_cast<S*>(serviceSlots_[slot]) : nullptr;
  }

  // Objects.
  GameObject* createGameObject(std::string name, Transform* parent = nullptr);
  // A copy named after the template plus "(Clone)"; its wake and enable callbacks run before
  // this returns (when it is active). Null (logged) for an empty template.
  GameObject* instantiate(const Template& t, Transform* parent = nullptr);
  GameObject* instantiate(const Template& t, const Vec3& position, const Quat& rotation,
                          Transform* parent = nullptr);
  GameObject* instantiate(GameObject& original, Transform* parent = nullptr);
  GameObject* instantiate(GameObject& original, const Vec3& position, const Quat& rotation,
                          Transform* parent = nullptr);
  template <class T>
    requires std::is_base_of_v<Component, T>
  T* instantiate(T& originalComponent, Transform* parent = nullptr) {
    GameObject& original = originalComponent.gameObject();
    const std::vector<T*> mine = original.template getComponents<T>();
    const auto at = static_cast<std::size_t>(std::find(mine.begin(), mine.end(), &originalComponent) - mine.begin());
    GameObject* copy = instantiate(original, parent);
    if (!copy) return nullptr;
    // The copy's component in the original's place among those of its type.
    const std::vector<T*> theirs = copy->getComponents<T>();
    return at < theirs.size() ? theirs[at] : nullptr;
  }
  // Deferred to the end of the frame (or `delay` seconds of game time later).
  void destroy(GameObject* go, float delay = 0);
  void destroy(Component* c, float delay = 0);
  // Callbacks run now; the memory goes at the end of the frame, so pointers held by a frame
  // step in progress stay valid.
  void destroyImmediate(GameObject* go);
  void destroyImmediate(Component* c);
  void dontDestroyOnLoad(GameObject& go);

  // Look-ups over live objects; by default only active ones.
  GameObject* find(std::string_view nameOrPath) const;
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* findObjectOfType(bool includeInactive = false) const {
    T* found = nullptr;
    visit(includeInactive, [&](GameObject& go) {
      if (found) return;
      found = go.getComponent<T>();
    });
    return found;
  }
  template <class T>
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    visit(includeInactive, [&](GameObject& go) {
      for (T* t : go.getComponents<T>()) out.push_back(t);
    });
    return out;
  }
  // A path from a root, "A/B/C", finding inactive objects too (for the console and tools).
  GameObject* findByPath(std::string_view path) const;
  const std::vector<GameObject*>& roots() const { return roots_; }
  std::size_t objectCount() const { return objects_.size(); }

  // Templates: assets/templates/NAME.json, loaded once per world.
  Template loadTemplate(const std::string& name);

  // Scenes.
  void setBuildScenes(std::vector<std::string> names) { buildScenes_ = std::move(names); }
  const std::vector<std::string>& buildScenes() const { return buildScenes_; }
  // Queued; the load happens at the start of the next frame. False (logged) for an unknown scene.
  bool loadScene(const std::string& name);
  bool loadScene(int buildIndex);
  const std::string& activeSceneName() const { return activeScene_; }
  int activeSceneBuildIndex() const;
  // Loads now, outside a frame (start-up, tests). False when the file was refused.
  bool loadSceneNow(const std::string& name);
  // A loadScene waits for the start of the next frame.
  bool scenePending() const { return pendingScene_.has_value(); }
  // Raised on every load once the new scene's objects are awake, before their Start.
  Event<const std::string&> sceneLoaded;

  // Quitting: OnApplicationQuit for every component, then every object is destroyed.
  void quit();
  bool isQuitting() const { return quitting_; }
  bool quitRequested() const { return quitRequested_; }
  void requestQuit() { quitRequested_ = true; }

  // Logs an exception escaping a callback of `where`, so the frame goes on.
  void reportException(const std::string& where, std::exception_ptr e);

  // Used by GameObject/Component; not for game code.
  void onComponentAttached(Component& c);
  RoutineHandle startRoutine(Component& owner, Routine r);
  void stopRoutine(std::uint64_t id);
  void stopRoutines(Component& owner);
  void scheduleCall(Component& owner, std::string key, std::function<void()> fn, float delay,
                    float repeat);
  void cancelCalls(Component& owner, const std::string& key);
  bool hasCall(const Component& owner, const std::string& key) const;
  void setActive(GameObject& go, bool active);
  // Keeps a live object and its children asleep: they go with their scene and are found only
  // with includeInactive, but get no Awake, enable or Start until released. Their own active
  // flags stay as they are.
  void setHeld(GameObject& go, bool held);
  void setEnabled(Component& c, bool enabled);
  void setUpdating(Component& c, bool on);
  void reparented(GameObject& go);

private:
  friend class SceneLoader;
  friend class Transform;
  friend class GameObject;  // counts layer changes
  struct RoutineEntry;
  struct RoutineSlot;
  struct ScheduledCall;
  struct DelayedDestroy;

  GameObject* newObject(std::string name, bool prototype);
  void registerRoot(GameObject& go);
  void unregisterRoot(GameObject& go);
  GameObject* cloneTree(GameObject& original, Transform* parent, CloneMap& map,
                        std::vector<std::pair<Component*, const Component*>>& pairs, bool asPrototype);
  GameObject* cloneDormant(GameObject& original, bool asPrototype);
  GameObject* place(GameObject* copy, Transform* parent, const Vec3* position, const Quat* rotation);
  void markLive(GameObject& go);
  void goLive(GameObject& go);  // a dormant tree joins the world and wakes
  void applyActivation(GameObject& go);
  void propagateActive(GameObject& go, bool parentActive, std::vector<Component*>& activated,
                       std::vector<Component*>& deactivated);
  void wakeAndEnable(const std::vector<Component*>& activated);
  void wake(Component& c);
  void enableCallback(Component& c);
  void disableCallback(Component& c);
  static bool destroyPending(const Component& c);
  void runStarts();
  static bool runnable(const Component& c);
  void refreshUpdater(Component& c);
  void runUpdates(int which);
  void resume(RoutineEntry& e);
  void kill(RoutineEntry& e);
  static void dropFrame(RoutineEntry& e);
  void resumeWaitersOn(std::uint64_t id);
  bool routineAlive(std::uint64_t id) const;
  const RoutineSlot* slotOf(std::uint64_t id) const;
  RoutineSlot* slotOf(std::uint64_t id);
  void runRoutines(bool endOfFrame);
  void runScheduledCalls();
  void queueDestroy(Object& o, bool& requested, float delay);
  void runDelayedDestroys();
  void flushDestroyed();
  void retire(Component& c);
  static void collectTree(GameObject& go, std::vector<GameObject*>& out);
  void releaseObject(GameObject& go);
  void discardDormant(GameObject& go);
  void processSceneLoad();
  bool performLoad(const std::string& name);
  template <class F>
  void visit(bool includeInactive, F&& f) const {
    for (GameObject* r : roots_) visitTree(*r, includeInactive, f);
  }
  template <class F>
  static void visitTree(GameObject& go, bool includeInactive, F& f) {
    if (!includeInactive && !go.activeInHierarchy()) return;
    if (go.destroying_) return;
    f(go);
    for (Transform* ch : go.transform().children()) visitTree(ch->gameObject(), includeInactive, f);
  }
  template <class F>
  void guarded(const Component& c, const char* what, F&& f);

  WorldConfig config_;
  Time time_;
  Random random_;
  Log log_;
  WorldStatics statics_;
  std::uint64_t layerChanges_ = 0;

  std::vector<std::unique_ptr<Service>> services_;
  std::vector<Service*> serviceSlots_;  // by serviceSlot<S>(); null where none was made

  std::vector<std::unique_ptr<GameObject>> objects_;  // live and dormant, not prototypes
  std::vector<GameObject*> roots_;                    // live roots in order
  std::vector<std::unique_ptr<GameObject>> prototypes_;
  std::unordered_map<std::string, Template> templates_;
  std::vector<std::string> loadingTemplates_;  // guards against a template that contains itself
  std::vector<std::unique_ptr<GameObject>> graveyardObjects_;
  std::vector<std::unique_ptr<Component>> graveyardComponents_;
  std::vector<Ref<Object>> pendingDestroy_;
  std::vector<DelayedDestroy> delayedDestroys_;

  std::uint64_t nextSeq_ = 1;
  std::vector<Component*> startQueue_;
  std::vector<Component*> startSpare_;  // runStarts' other list, kept for its memory
  // Only the components whose callbacks run now (started, enabled, active, alive), with their
  // order next to them: most components are idle, and a pass should not touch them at all.
  struct Updater {
    int order;
    std::uint64_t seq;
    Component* c;
    bool operator<(const Updater& o) const { return order != o.order ? order < o.order : seq < o.seq; }
  };
  std::vector<Updater> updateLists_[3];  // Update, LateUpdate, FixedUpdate, by order then seq
  std::uint64_t updaterChanges_ = 0;     // a pass in progress finds its place again after one
  double fixedAccumulator_ = 0;
  FrameProfile* profile_ = nullptr;
  static constexpr int kMaxFixedSteps = 8;

  std::vector<RoutineSlot> routines_;  // by id, which is start order
  std::uint64_t nextRoutineId_ = 1;
  std::vector<std::unique_ptr<ScheduledCall>> calls_;

  std::vector<std::string> buildScenes_;
  std::string activeScene_;
  std::optional<std::string> pendingScene_;
  bool quitting_ = false;
  bool quitRequested_ = false;
};

}  // namespace rf
