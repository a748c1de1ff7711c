/*
 * Builds dormant objects from JSON in two passes. The first walks the tree, making each object,
 * its components and its plain fields, and queues every reference as a path in pending_. The
 * second, resolve(), runs once all objects exist and hands each queued setter its target. Errors
 * go through fail(), which throws Refused up to loadText(); there the roots gathered so far are
 * discarded with everything under them. roots_ and error_ carry over between calls, so a loader
 * serves one file.
 */
#include "platform/core/scene_loader.hpp"

#include "platform/core/component_type.hpp"
#include "platform/core/world.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace rf {

namespace {
constexpr long kMaxDepth = 64;  // deeper data is refused rather than overflowing the stack
struct Refused {};  // unwinds the reader once the first error is recorded
}  // namespace

SceneLoader::SceneLoader(World& world, std::string path, bool asTemplate)
    : world_(world), path_(std::move(path)), asTemplate_(asTemplate) {}

// Does not return, so callers go on as if the checked condition held. The parts are joined in
// order, as in "a.json: object 'Car': 'layer' must be 0 to 31"; an empty `where` leaves out the
// middle part.
void SceneLoader::fail(const std::string& where, const std::string& what) {
  if (error_.empty()) error_ = path_ + (where.empty() ? "" : ": " + where) + ": " + what;
  throw Refused{};
}

std::vector<GameObject*> SceneLoader::load() {
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    // Set directly instead of through fail(): nothing in load() would catch the Refused it throws.
    error_ = path_ + ": cannot open the file";
    return {};
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return loadText(ss.str());
}

std::vector<GameObject*> SceneLoader::loadText(const std::string& text) {
  try {
    Json doc;
    try {
      doc = Json::parse(text);
    } catch (const Json::parse_error& e) {
      fail("", std::string("bad JSON: ") + e.what());
    }
    if (asTemplate_) {
      if (!doc.is_object()) fail("", "a template must be one object");
      readObject(doc, nullptr, "");
    } else {
      if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
        fail("", "a scene must be {\"objects\": [...]}");
      for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "objects" && it.key() != "comment") fail("", "unknown key '" + it.key() + "'");
      for (const Json& o : doc["objects"]) readObject(o, nullptr, "");
    }
    // Left until the whole file is read, so a reference may name an object that comes later in the
    // file.
    resolve();
  } catch (const Refused&) {
  } catch (const std::exception& e) {
    // An exception that did not come through fail() must leave a message too, or ok() would report
    // a half-read file as good.
    if (error_.empty()) error_ = path_ + ": " + e.what();
  }
  // Discarding a root takes its whole tree along, so the children need no list of their own.
  if (!error_.empty()) {
    for (GameObject* r : roots_)
      if (r) world_.discardDormant(*r);
    roots_.clear();
  }
  return roots_;
}

// `parentPath` is the chain of names from the root and serves the messages: "Car" with a child
// "Wheel" gives "Car/Wheel". An object is read before its children, so a parent is complete when
// they attach to it.
GameObject* SceneLoader::readObject(const Json& j, GameObject* parent, const std::string& parentPath) {
  const std::string parentWhere = parentPath.empty() ? "" : "object '" + parentPath + "'";
  if (!j.is_object()) fail(parentWhere, "expected an object, got " + j.dump());
  if (j.contains("name") && !j["name"].is_string()) fail(parentWhere, "'name' must be a string");
  std::string name = j.value("name", std::string());
  // A template copy without a name of its own appears in messages under the template's name; an
  // object with neither appears as "?".
  const std::string shownName = name.empty() && j.contains("template") && j["template"].is_string()
                                    ? j["template"].get<std::string>()
                                    : name;
  const std::string path = (parentPath.empty() ? "" : parentPath + "/") + (shownName.empty() ? "?" : shownName);
  const std::string where = "object '" + path + "'";
  static const char* known[] = {"name", "tag", "layer", "active", "position", "rotation", "scale",
                                "components", "children", "template", "comment"};
  // Unknown keys are refused, so a misspelt "postion" is reported instead of leaving the default
  // in place unnoticed.
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool ok = false;
    for (const char* k : known) ok = ok || it.key() == k;
    if (!ok) fail(where, "unknown key '" + it.key() + "'");
  }

  GameObject* go = nullptr;
  if (j.contains("template")) {
    if (!j["template"].is_string()) fail(where, "'template' must be a template name");
    Template t;
    try {
      // May read another file through a loader of its own; a failure there comes back as DataError
      // and refuses this file too.
      t = world_.loadTemplate(j["template"].get<std::string>());
    } catch (const DataError& e) {
      fail(where, e.what());
    }
    go = world_.cloneDormant(*t.prototype.get(), asTemplate_);
    // Without a name in the data the copy keeps the prototype's name.
    if (!name.empty()) go->setName(name);
  } else {
    if (name.empty()) fail(parentWhere, "an object needs a \"name\"");
    go = world_.newObject(name, asTemplate_);
  }
  // attach() only links the two and leaves the local values alone. setParent() would recompute the
  // pose and call into the world.
  if (parent)
    go->transform().attach(&parent->transform(), parent->transform().childCount());
  else
    roots_.push_back(go);  // recorded at once: a refusal further down frees it with the rest

  FieldContext& ctx = *this;
  // Returns false when the key is absent, so the caller leaves the object's present value alone;
  // for a template copy that is the template's value. The type of `value` picks the codec.
  auto readValue = [&](const char* key, auto& value) {
    if (!j.contains(key)) return false;
    try {
      FieldCodec<std::decay_t<decltype(value)>>::read(value, j[key], ctx);
    } catch (const DataError& e) {
      fail(where, std::string("'") + key + "': " + e.what());
    }
    return true;
  };
  std::string tag;
  if (readValue("tag", tag)) go->setTag(tag);
  int layer = 0;
  if (readValue("layer", layer)) {
    if (layer < 0 || layer > 31) fail(where, "'layer' must be 0 to 31");
    go->setLayer(layer);
  }
  bool active = true;
  // Written straight to the field: the object is not live yet, and its activation is worked out
  // when the tree goes live.
  if (readValue("active", active)) go->activeSelf_ = active;
  Vec3 v;
  if (readValue("position", v)) go->transform().localPosition_ = v;
  Quat q;
  if (readValue("rotation", q)) go->transform().localRotation_ = q;
  if (readValue("scale", v)) go->transform().localScale_ = v;

  if (j.contains("components")) {
    if (!j["components"].is_array()) fail(where, "'components' must be a list");
    // On a template copy the k-th entry of a type sets the k-th component of that type; on a
    // plain object every entry adds a component.
    std::unordered_map<const ComponentType*, std::size_t> seen;
    for (const Json& c : j["components"]) readComponent(*go, c, where, j.contains("template") ? &seen : nullptr);
  }
  if (j.contains("children")) {
    if (!j["children"].is_array()) fail(where, "'children' must be a list");
    // With plain names, a root's path has no slash and an object 64 levels down has 64. That
    // object may not have a "children" key at all, not even an empty list.
    if (std::count(path.begin(), path.end(), '/') >= kMaxDepth) fail(where, "objects nested too deeply");
    for (const Json& c : j["children"]) readObject(c, go, path);
  }
  return go;
}

void SceneLoader::readComponent(GameObject& go, const Json& j, const std::string& where,
                                std::unordered_map<const ComponentType*, std::size_t>* seen) {
  if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
    fail(where, "a component needs a \"type\"");
  const std::string typeName = j["type"].get<std::string>();
  const std::string here = where + ": component '" + typeName + "'";
  const ComponentRegistry* registry = world_.registry();
  const ComponentType* type = registry ? registry->find(typeName) : nullptr;
  if (!type) fail(here, "unknown component");
  Component* c = nullptr;
  if (seen) {
    // The first entry of a type gets 0, the second 1. The loop counts down on components of that
    // type alone, so entry 1 passes the first match and takes the second. When the copy has just
    // one, `c` stays null and a component is added below.
    std::size_t nth = (*seen)[type]++;
    for (auto& existing : go.components_)
      if (existing->type_ == type && nth-- == 0) {
        c = existing.get();
        break;
      }
  }
  if (!c) {
    if (!type->create) fail(here, "the component cannot be created from data");
    c = go.addComponent(*type);
  }
  readFields(*c, *type, j, here);
}

void SceneLoader::readFields(Component& c, const ComponentType& type, const Json& j, const std::string& where) {
  // deferReference() is told neither the object nor the field, so both are left here for it to
  // pick up.
  current_ = &c.gameObject();
  currentWhere_ = where;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    if (key == "type" || key == "comment") continue;
    // Not a registered field, so it is handled here; setting the flag runs no OnEnable or
    // OnDisable.
    if (key == "enabled") {
      if (!it->is_boolean()) fail(where, "'enabled' must be true or false");
      c.enabled_ = it->get<bool>();
      continue;
    }
    const FieldInfo* f = type.findField(key);
    if (!f) fail(where, "unknown field '" + key + "'");
    const std::string here = where + ": field '" + key + "'";
    currentWhere_ = here;  // a reference of this field names it when it dangles
    try {
      f->read(c, *it, *this);
    } catch (const DataError& e) {
      fail(here, e.what());
    } catch (const Json::exception& e) {
      // Caught here so that a value of the wrong JSON type is reported with its field. In
      // loadText() just the file name would be left to report.
      fail(here, e.what());
    }
  }
}

// Copies the owner and place now, because both members change with the next field or component
// read.
void SceneLoader::deferReference(const std::string& path, std::function<void(GameObject*)> apply) {
  pending_.push_back({current_, path, std::move(apply), currentWhere_});
}

Template SceneLoader::loadTemplate(const std::string& name) { return world_.loadTemplate(name); }

// Searches the roots of this file, not the world. "." is the owner, "./Body/Gun" starts below the
// owner, and "Car/Wheel" starts at a root named Car. If several roots share that name, the next is
// tried when the rest of the path is not found.
GameObject* SceneLoader::lookUp(GameObject* owner, const std::string& path) const {
  if (path == "." ) return owner;
  if (path.rfind("./", 0) == 0) {
    Transform* t = owner->transform().find(std::string_view(path).substr(2));
    return t ? &t->gameObject() : nullptr;
  }
  const auto slash = path.find('/');
  const std::string first = path.substr(0, slash);
  for (GameObject* r : roots_) {
    if (!r || r->name() != first) continue;
    if (slash == std::string::npos) return r;
    if (Transform* t = r->transform().find(std::string_view(path).substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

void SceneLoader::resolve() {
  for (Pending& p : pending_) {
    GameObject* target = lookUp(p.owner, p.path);
    if (!target) fail(p.where, "dangling reference '" + p.path + "'");
    try {
      // The setter may reject its target with DataError, which refuses the file like a missing
      // target does.
      p.apply(target);
    } catch (const DataError& e) {
      fail(p.where, "reference '" + p.path + "': " + e.what());
    }
  }
  pending_.clear();
}

}  // namespace rf
