// A scene object: name, tag, layer, active flag, its transform and its components.
#pragma once

#include "platform/core/object.hpp"
#include "platform/core/transform.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

class Component;
class World;

class GameObject final : public Object {
public:
  GameObject(World& world, std::string name);
  ~GameObject() override;

  World& world() const { return world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int l);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Runs the disable/enable (and first wake) callbacks of the objects whose state changes.
  void setActive(bool active);

  // Components in the order they were added.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* addComponent();
  Component* addComponent(const class ComponentType& type);

  // A search reads the list of class ids first and touches only the components of a class that
  // may match: every frame asks many objects for components, and most of them are far in memory.
  template <class T>
  T* getComponent() const {
    for (std::size_t i = 0; i < componentTypes_.size(); ++i)
      if (auto* t = liveAs<T>(componentTypes_[i], components_[i].get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (std::size_t i = 0; i < componentTypes_.size(); ++i)
      if (auto* t = liveAs<T>(componentTypes_[i], components_[i].get())) out.push_back(t);
    return out;
  }
  // Depth-first, this object first; inactive objects only when asked.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* getComponentInParent() const;
  Component* getComponent(std::string_view typeName) const;

  // True for objects held as templates (never woken, invisible to finds).
  bool isPrototype() const { return prototype_; }
  bool persistent() const;  // the root is kept across scene loads
  // A path of names from the root, for messages.
  std::string path() const;

private:
  friend class World;
  friend class Component;
  friend class Transform;
  friend class SceneLoader;
  template <class T>
  static T* liveAs(std::uint32_t typeId, Component* c);
  Component* attachComponent(std::unique_ptr<Component> c);

  World& world_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::uint32_t> componentTypes_;  // each component's ComponentType::id, in step
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set by the world once the object is live
  bool live_ = false;               // in a scene (or persistent); false while loading and for templates
  bool held_ = false;               // live but kept asleep (World::setHeld)
  bool prototype_ = false;
  bool persistent_ = false;         // meaningful on roots
  bool destroying_ = false;         // being torn down
  bool destroyRequested_ = false;   // a deferred destroy is pending: it must not start
  std::size_t slot_ = 0;            // index in the world's object table
};

}  // namespace rf
