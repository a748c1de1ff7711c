// Reads a scene or template file into dormant objects (not yet awake, invisible to finds).
// The world makes them live once the whole file has been read without error; a file with any
// error is refused whole, with a message naming the file, the object and the field.
//
// File format: a scene is {"objects": [OBJECT, ...]}, a template is one OBJECT, where
//   OBJECT = {"name", "tag", "layer", "active", "position", "rotation", "scale",
//             "components": [{"type": "Name", "enabled": true, FIELD: VALUE, ...}],
//             "children": [OBJECT, ...]}
// or {"template": "name", ...}: a copy of a template in place, whose "name", transform and
// "active" may be overridden and whose "components" entries set fields of the template's
// components of that type, the k-th entry of a type the k-th component (or add one when it has
// fewer). On a plain object every entry adds a component, so one object may hold several of a type.
#pragma once

#include "platform/core/field_codec.hpp"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace rf {

class World;
class GameObject;
class Component;
class ComponentType;

class SceneLoader : public FieldContext {
public:
  SceneLoader(World& world, std::string path, bool asTemplate);
  // The root objects read (dormant); empty with ok() false when the file is refused.
  std::vector<GameObject*> load();
  // Same, from text already in memory (`path` only names it in messages).
  std::vector<GameObject*> loadText(const std::string& text);
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  void deferReference(const std::string& path, std::function<void(GameObject*)> apply) override;
  Template loadTemplate(const std::string& name) override;
  World* world() override { return &world_; }

private:
  struct Pending {
    GameObject* owner;
    std::string path;
    std::function<void(GameObject*)> apply;
    std::string where;
  };
  GameObject* readObject(const Json& j, GameObject* parent, const std::string& parentPath);
  void readComponent(GameObject& go, const Json& j, const std::string& where,
                     std::unordered_map<const ComponentType*, std::size_t>* seen);
  void readFields(Component& c, const ComponentType& type, const Json& j, const std::string& where);
  void resolve();
  GameObject* lookUp(GameObject* owner, const std::string& path) const;
  void fail(const std::string& where, const std::string& what);

  World& world_;
  std::string path_;
  bool asTemplate_;
  std::vector<GameObject*> roots_;
  std::vector<Pending> pending_;
  GameObject* current_ = nullptr;  // the object whose fields are being read
  std::string currentWhere_;
  std::string error_;
};

}  // namespace rf
