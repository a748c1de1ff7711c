// Physics service: binding components to bodies, the fixed step with its write-back and
// callbacks, queries in component terms, static geometry for navigation, mesh assets, console.
#include "platform/physics/physics.hpp"

#include "platform/console/console.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/mesh_file.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/trigger_sensor.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <tuple>

namespace rf {

namespace {

// Colliders and rigid bodies register here and get bodies in bodies_, and each fixed step carries
// state both ways: sync() takes over what game code changed, bodies_ steps, writeBack() moves the
// transforms of dynamic bodies, and deliver() calls the components. Transform changes arrive
// through changes_ and, like field writes, end in queued_, so a sync looks only at colliders that
// were noted. ownersEpoch_ goes up when a rigid body or controller comes or goes, which makes
// remembered owner look-ups stale. Queries turn body hits into colliders through the user pointer
// of the shape.
constexpr std::uintmax_t kMaxMeshFileBytes = 256u << 20;

bool samePose(const Vec3& pa, const Quat& qa, const Vec3& pb, const Quat& qb) {
  // q and -q are the same rotation, hence the absolute value of the dot product. The tolerances
  // let rounding in poseIn() pass without a rebuild of the body's shapes.
  return glm::length(pa - pb) < 1e-5f && std::abs(glm::dot(qa, qb)) > 1 - 1e-7f;
}

std::string vec(const Vec3& v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
  return buf;
}

// Triangles of one shape, placed by `pos`/`rot` (the body) and the shape's own offset.
void appendTriangles(TriangleMesh& out, const ShapeDesc& s, const Vec3& pos, const Quat& rot) {
  const Quat r = rot * s.rotation;
  const Vec3 c = pos + rot * s.center;
  auto put = [&](const Vec3& local) {
    out.vertices.push_back(c + r * local);
    return static_cast<std::uint32_t>(out.vertices.size() - 1);
  };
  auto box = [&](const Vec3& h) {
    std::uint32_t v[8];
    // Bit 0 of i picks the sign of x, bit 1 that of y and bit 2 that of z: corner 5 (binary 101)
    // is (+x, -y, +z). The face table below relies on this numbering, and its corner order makes
    // the right-hand normals point out of the box: 0, 2, 3 gives -z.
    for (int i = 0; i < 8; ++i) v[i] = put({i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
    static constexpr int faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                         {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    for (const auto& f : faces) out.indices.insert(out.indices.end(), {v[f[0]], v[f[1]], v[f[2]]});
  };
  switch (s.type) {
    case ShapeType::Box:
      box(s.halfExtents);
      break;
    case ShapeType::Capsule: {
      // The radius is the half size across the axis and half the height the one along it: radius
      // 0.5 and height 2 on the y axis give a box of half sizes (0.5, 1, 0.5).
      Vec3 h(s.radius);
      h[s.axis] = s.height * 0.5f;
      box(h);  // close enough for walkable space around it
      break;
    }
    case ShapeType::Sphere: {
      constexpr int kRings = 6, kSegments = 10;
      const std::uint32_t top = put({0, s.radius, 0});
      std::vector<std::uint32_t> ring;
      // Rings 1 to 5 lie 30 degrees apart between the two poles, each with 10 points 36 degrees
      // apart, so a sphere adds 5 * 10 + 2 = 52 vertices.
      for (int i = 1; i < kRings; ++i) {
        const float a = math::kPi * static_cast<float>(i) / kRings;
        for (int j = 0; j < kSegments; ++j) {
          const float b = 2 * math::kPi * static_cast<float>(j) / kSegments;
          ring.push_back(put({s.radius * std::sin(a) * std::cos(b), s.radius * std::cos(a),
                              s.radius * std::sin(a) * std::sin(b)}));
        }
      }
      const std::uint32_t bottom = put({0, -s.radius, 0});
      // j + 1 reaches kSegments at the last segment, and the remainder closes the ring: at(0, 10)
      // is at(0, 0).
      auto at = [&](int i, int j) { return ring[static_cast<std::size_t>(i * kSegments + (j % kSegments))]; };
      for (int j = 0; j < kSegments; ++j) {
        out.indices.insert(out.indices.end(), {top, at(0, j), at(0, j + 1)});
        out.indices.insert(out.indices.end(), {bottom, at(kRings - 2, j + 1), at(kRings - 2, j)});
        // Five rings leave four bands between them, each quad split in two; with the caps that
        // makes 4 * 10 * 2 + 20 = 100 triangles.
        for (int i = 0; i + 1 < kRings - 1; ++i)
          out.indices.insert(out.indices.end(),
                             {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)});
      }
      break;
    }
    case ShapeType::Mesh: {
      if (!s.mesh) break;
      // The mesh counts its vertices from zero, so its indices are shifted by the vertices already
      // in `out` from earlier shapes.
      const auto base = static_cast<std::uint32_t>(out.vertices.size());
      for (const Vec3& v : s.mesh->vertices) out.vertices.push_back(c + r * v);
      for (std::uint32_t i : s.mesh->indices)
        if (i < s.mesh->vertices.size()) out.indices.push_back(base + i);
      out.indices.resize(out.indices.size() - out.indices.size() % 3);
      break;
    }
  }
}

// Pose of `t` in the frame of its ancestor `root`, from the local poses between them, so it does
// not wobble with the rounding of large world coordinates.
std::pair<Vec3, Quat> poseIn(const Transform& t, const Transform& root) {
  Vec3 p(0);
  Quat q(1, 0, 0, 0);
  // Each round takes the pose so far through one more local frame: scale, then rotation, then
  // offset. For t == root the loop does not run and the result is the identity, as for a collider
  // on the rigid body's own object.
  for (const Transform* x = &t; x && x != &root; x = x->parent()) {
    p = x->localPosition() + x->localRotation() * (x->localScale() * p);
    q = x->localRotation() * q;
  }
  return {p, glm::normalize(q)};
}

}  // namespace

// Hashes the address and version of the transform and of each ancestor, so a new version or
// another parent anywhere up the chain gives, hash collisions aside, a new value. Callers compare
// it with a stored one instead of comparing world poses.
std::uint64_t transformSignature(const Transform& t) {
  std::uint64_t h = 1469598103934665603ull;
  for (const Transform* p = &t; p; p = p->parent()) {
    const auto id = reinterpret_cast<std::uintptr_t>(p);
    h = (h ^ id) * 1099511628211ull;
    h = (h ^ p->version()) * 1099511628211ull;
  }
  return h;
}

// Leaves the versions out, so it changes with reparenting but not with motion. syncCollider() uses
// it to tell which moves need the owners looked for again.
std::uint64_t transformLineage(const Transform& t) {
  std::uint64_t h = 1469598103934665603ull;
  for (const Transform* p = &t; p; p = p->parent()) h = (h ^ reinterpret_cast<std::uintptr_t>(p)) * 1099511628211ull;
  return h;
}

Physics::Physics(World& world) : Service(world) {
  layerNames_[0] = "Default";
  layerNames_[1] = "TransparentFX";
  layerNames_[2] = "Ignore Raycast";
  layerNames_[4] = "Water";
  layerNames_[5] = "UI";
  bodies_.setPairCheck(
      [](void* self, const ShapeRef& a, const ShapeRef& b) {
        const auto* physics = static_cast<const Physics*>(self);
        const auto* ca = static_cast<const Collider*>(a.shapeUser);
        const auto* cb = static_cast<const Collider*>(b.shapeUser);
        // ownPair() asks in one direction only, with its first argument as the volume, so both
        // orders are tried. A shape with no collider behind it is let through.
        return !ca || !cb || (!physics->ownPair(*ca, *cb) && !physics->ownPair(*cb, *ca));
      },
      this);
  // Most pairs that stay inside a trigger (a bot's sensor and the hit boxes around it) have
  // nobody to hear it on either side; entering and leaving always go to the sensors.
  bodies_.setStayCheck(
      [](void* self, const ShapeRef& a, const ShapeRef& b) {
        const auto* physics = static_cast<const Physics*>(self);
        const auto* ca = static_cast<const Collider*>(a.shapeUser);
        const auto* cb = static_cast<const Collider*>(b.shapeUser);
        // Without a collider on both sides there is nobody to call, and deliver() would skip such
        // an event anyway.
        return ca && cb && (physics->heardBy(*ca, ContactKind::TriggerStay) || physics->heardBy(*cb, ContactKind::TriggerStay));
      },
      this);
  addConsole();
}

// The motors hold a reference to bodies_, so they are released here, while it still exists.
Physics::~Physics() {
  // The world tears objects down before services; anything still bound only lets go here.
  for (CharacterController* cc : controllers_) cc->motor_.reset();
  // follow() called t->follow() once for each component it listed, so it is undone as many times:
  // an object with two colliders and a rigid body gets three calls.
  for (auto& [t, f] : followed_)
    for (std::size_t i = 0; i < f.colliders.size() + f.rigidbodies.size(); ++i) t->unfollow();
  // With the pointer cleared, a collider that is disabled or destroyed later finds no physics and
  // does nothing.
  for (Collider* c : colliders_) c->bind_ = {};
  for (Rigidbody* rb : rigidbodies_) rb->bind_ = {};
}

// --- layers --------------------------------------------------------------------------------

int Physics::nameToLayer(std::string_view name) const {
  // The empty name matches no layer, although layers without a name hold one.
  for (int i = 0; i < kLayerCount; ++i)
    if (!name.empty() && layerNames_[static_cast<std::size_t>(i)] == name) return i;
  return -1;
}

std::string Physics::layerToName(int layer) const {
  return layer >= 0 && layer < kLayerCount ? layerNames_[static_cast<std::size_t>(layer)] : std::string();
}

void Physics::setLayerName(int layer, std::string name) {
  if (layer >= 0 && layer < kLayerCount) layerNames_[static_cast<std::size_t>(layer)] = std::move(name);
}

LayerMask Physics::getMask(std::initializer_list<std::string_view> names) const {
  LayerMask m = 0;
  for (auto n : names) m |= layerBit(nameToLayer(n));
  return m;
}

// --- registration --------------------------------------------------------------------------

void Physics::add(Collider& c) {
  if (c.bind_.physics) return;
  c.bind_ = {};
  c.bind_.physics = this;
  c.bind_.index = colliders_.size();
  colliders_.push_back(&c);
  auto* cc = dynamic_cast<CharacterController*>(&c);
  // layersSeen_ runs parallel to colliders_: entry i belongs to collider i, which sync() relies on
  // when it queues by index. Both lists must grow and shrink together.
  layersSeen_.push_back({&c.gameObject(), c.gameObject().layer(), cc != nullptr});
  if (cc) {
    controllers_.push_back(cc);
    // applySettings() and colliders that moved compare their stored epoch with this one and look
    // for their owners again when it differs.
    ++ownersEpoch_;
  } else {
    // Controllers are not followed, since sync() visits every one of them anyway.
    follow(c.transform(), &c, nullptr);
  }
  bind(c);
}

void Physics::remove(Collider& c) {
  if (c.bind_.physics != this) return;
  if (!sensors_.empty()) {
    // A sensor may raise a loss whose handler disables other sensors or colliders.
    std::vector<Ref<TriggerSensor>> sensors(sensors_.begin(), sensors_.end());
    for (const Ref<TriggerSensor>& s : sensors)
      if (s && s->registered_) s->colliderLeaving(c);
    if (c.bind_.physics != this) return;  // a handler took it out already
  }
  unbind(c);
  // The last collider fills the gap, so nothing shifts but the order changes, and the one that
  // moved must learn its new index. When c itself is last, both assignments change nothing.
  // layersSeen_ gets the same swap below.
  colliders_[c.bind_.index] = colliders_.back();
  colliders_[c.bind_.index]->bind_.index = c.bind_.index;
  colliders_.pop_back();
  layersSeen_[c.bind_.index] = layersSeen_.back();
  layersSeen_.pop_back();
  // Both lists hold plain pointers, so a collider on its way out must not stay in either.
  if (c.bind_.queued) {
    std::erase(queued_, &c);
    std::erase(syncing_, &c);
  }
  if (auto* cc = dynamic_cast<CharacterController*>(&c)) {
    controllers_.erase(std::remove(controllers_.begin(), controllers_.end(), cc), controllers_.end());
    ++ownersEpoch_;
  } else {
    unfollow(c.transform(), &c, nullptr);
  }
  // Comes last because the steps above still need the index and the queued flag. From here on the
  // null physics pointer marks the collider as out, and it can be added again.
  c.bind_ = {};
}

void Physics::add(Rigidbody& rb) {
  if (rb.bind_.physics) return;
  ++ownersEpoch_;
  rb.bind_ = {};
  rb.bind_.physics = this;
  rb.bind_.index = rigidbodies_.size();
  // bind() gives the same group to the separate bodies of triggers and to controllers below this
  // rigid body, which keeps them from touching its parts.
  rb.bind_.group = newGroup();
  rigidbodies_.push_back(&rb);
  follow(rb.transform(), nullptr, &rb);
  BodyDesc d;
  // Starts as dynamic in both the body and the binding; applySettings() below switches it to
  // kinematic at once when the fields or a controller on the object ask for it.
  d.type = BodyType::Dynamic;
  d.position = rb.transform().position();
  d.rotation = rb.transform().rotation();
  d.layer = rb.gameObject().layer();
  d.group = rb.bind_.group;
  d.user = &rb;
  rb.bind_.body = bodies_.createBody(d);
  rb.bind_.type = BodyType::Dynamic;
  rb.bind_.signature = transformSignature(rb.transform());
  applySettings(rb);
  // Colliders registered before this rigid body came have bodies of their own or belong to an
  // owner further up; now they get their place again, solid ones as members of this body.
  rebindBelow(rb.gameObject());
}

void Physics::remove(Rigidbody& rb) {
  if (rb.bind_.physics != this) return;
  ++ownersEpoch_;
  // For kind None, unbind() touches neither a body nor a member list, both of which are gone once
  // this method is through.
  for (Collider* m : rb.bind_.members) m->bind_.kind = Collider::Kind::None;  // their body goes now
  bodies_.destroyBody(rb.bind_.body);
  rigidbodies_[rb.bind_.index] = rigidbodies_.back();
  rigidbodies_[rb.bind_.index]->bind_.index = rb.bind_.index;
  rigidbodies_.pop_back();
  unfollow(rb.transform(), nullptr, &rb);
  // Cleared before rebindBelow(), so that ownersOf() passes over this rigid body and finds the
  // next owner up the chain, or none.
  rb.bind_ = {};
  rebindBelow(rb.gameObject());
}

void Physics::follow(Transform& t, Collider* c, Rigidbody* rb) {
  Followers& f = followed_[&t];
  if (c) f.colliders.push_back(c);
  if (rb) f.rigidbodies.push_back(rb);
  // Called once for each component listed, even when the transform is already followed; unfollow()
  // takes back exactly one.
  t.follow(changes_);
}

void Physics::unfollow(Transform& t, Collider* c, Rigidbody* rb) {
  auto it = followed_.find(&t);
  if (it == followed_.end()) return;
  Followers& f = it->second;
  const std::size_t before = f.colliders.size() + f.rigidbodies.size();
  if (c) std::erase(f.colliders, c);
  if (rb) std::erase(f.rigidbodies, rb);
  // Nothing was listed for this component, so t.unfollow() must not run: it would take back the
  // call made for another component on the same transform.
  if (f.colliders.size() + f.rigidbodies.size() == before) return;
  if (f.colliders.empty() && f.rigidbodies.empty()) followed_.erase(it);
  t.unfollow();
}

void Physics::queue(Collider& c) {
  // The flag keeps a collider on the list once, however many of its fields are written between two
  // syncs.
  if (!c.bind_.physics || c.bind_.queued) return;
  c.bind_.queued = true;
  queued_.push_back(&c);
}

void Physics::noteMoved() {
  if (changes_.empty()) return;
  changes_.take(changed_);
  for (Transform* changed : changed_) {
    // A changed parent carries everything below it along, so the walk goes down from each changed
    // transform. walk_ is a stack kept between calls, which saves both recursion and allocation.
    walk_.push_back(changed);
    while (!walk_.empty()) {
      Transform* t = walk_.back();
      walk_.pop_back();
      if (t->followers())
        if (auto it = followed_.find(t); it != followed_.end()) {
          for (Collider* c : it->second.colliders) {
            c->bind_.moved = true;
            queue(*c);
          }
          // Rigid bodies need no queue: sync() visits all of them and syncRigidbody() reads this
          // flag.
          for (Rigidbody* rb : it->second.rigidbodies) rb->bind_.moved = true;
        }
      // A child whose followedBelow() is false is not walked, which cuts off its whole branch.
      for (Transform* child : t->children())
        if (child->followedBelow()) walk_.push_back(child);
    }
  }
}

void Physics::rebindBelow(GameObject& go) {
  // A collider that is not registered is passed over; it looks for its owner in bind() when it is
  // added.
  for (Collider* c : go.getComponentsInChildren<Collider>(true))
    if (c->bind_.physics == this) rebind(*c);
}

Physics::Owners Physics::ownersOf(const Collider& c) const {
  // Runs for every collider that moved: no list is built. A registered component is never a
  // destroyed one (it leaves the physics first).
  Owners o;
  // The nearest object with an owner wins, and on one object a rigid body goes before a
  // controller. The walk ends at the first find, so at most one of the two fields is set.
  for (const Transform* t = &c.transform(); t; t = t->parent()) {
    const auto& components = t->gameObject().components();
    for (const auto& comp : components)
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->bind_.physics == this) {
        o.rigidbody = rb;
        return o;
      }
    // The test against c keeps a controller from becoming its own owner.
    for (const auto& comp : components)
      if (auto* cc = dynamic_cast<CharacterController*>(comp.get()); cc && cc != &c && cc->bind_.physics == this) {
        o.controller = cc;
        return o;
      }
  }
  return o;
}

void Physics::bind(Collider& c) {
  Collider::Binding& b = c.bind_;
  const Transform& t = c.transform();
  b.signature = transformSignature(t);
  b.layer = c.gameObject().layer();
  b.trigger = c.isTrigger;
  b.scale = t.lossyScale();
  if (auto* cc = dynamic_cast<CharacterController*>(&c)) {
    b.kind = Collider::Kind::Controller;
    Rigidbody* rb = nullptr;
    for (const Transform* p = &t; p && !rb; p = p->parent())
      for (Rigidbody* r : p->gameObject().getComponents<Rigidbody>())
        if (r->bind_.physics == this) rb = r;
    b.rigidbody = rb;
    CharacterDesc d;
    d.position = t.position();
    d.layer = b.layer;
    // A controller below a rigid body takes that body's group, so its sweeps pass through the
    // body's parts. Otherwise it gets a group of its own, which bind() hands on to colliders that
    // ride on it.
    d.group = rb ? rb->bind_.group : newGroup();
    d.user = &c;
    cc->motor_ = std::make_unique<CharacterMotor>(bodies_, d);
    cc->signature_ = 0;  // the motor takes the object's pose and sizes now
    cc->appliedHeight_ = -1;
    cc->syncMotor();
    b.body = cc->motor_->body();
    return;
  }
  const Owners owners = ownersOf(c);
  b.lineage = transformLineage(t);
  b.ownersEpoch = ownersEpoch_;
  Rigidbody* rb = owners.rigidbody;
  CharacterController* owner = owners.controller;
  b.applied = c.shape(b.scale);
  // A trigger never joins the rigid body's shapes. It goes on to a kinematic body of its own, so
  // it reports overlaps without adding to what the rigid body collides with.
  if (rb && !c.isTrigger) {
    b.kind = Collider::Kind::Member;
    b.rigidbody = rb;
    b.body = rb->bind_.body;
    rb->bind_.members.push_back(&c);
    rebuildShapes(*rb);
    return;
  }
  b.kind = rb || owner ? Collider::Kind::Follower : Collider::Kind::Static;
  b.rigidbody = rb;
  b.controller = owner;
  BodyDesc d;
  d.type = b.kind == Collider::Kind::Follower ? BodyType::Kinematic : BodyType::Static;
  d.position = t.position();
  d.rotation = t.rotation();
  // A collider without a shape, such as a mesh that could not be loaded, still gets a body. It
  // stays empty until syncCollider() finds a shape and hands it over.
  if (b.applied) {
    d.shapes = {*b.applied};
    d.shapes[0].user = &c;
  }
  d.trigger = c.isTrigger;
  d.layer = b.layer;
  // A rigid body's group comes first, then that of the owning controller's motor; a static body,
  // or a follower whose controller has no motor, gets 0.
  d.group = rb ? rb->bind_.group : owner && owner->motor_ ? owner->motor_->group() : 0;
  d.user = &c;
  b.body = bodies_.createBody(d);
  b.shapeIndex = 0;
}

void Physics::unbind(Collider& c) {
  Collider::Binding& b = c.bind_;
  switch (b.kind) {
    case Collider::Kind::Static:
    case Collider::Kind::Follower:
      bodies_.destroyBody(b.body);
      break;
    case Collider::Kind::Member:
      if (Rigidbody* rb = b.rigidbody) {
        auto& m = rb->bind_.members;
        m.erase(std::remove(m.begin(), m.end(), &c), m.end());
        // The body belongs to the rigid body and stays; its shapes are made again from the members
        // that are left.
        rebuildShapes(*rb);
      }
      break;
    case Collider::Kind::Controller:
      static_cast<CharacterController&>(c).motor_.reset();
      break;
    case Collider::Kind::None:
      break;
  }
  // physics and index are kept: the collider is still registered and may be bound again right
  // after this.
  b.kind = Collider::Kind::None;
  b.body = 0;
  b.rigidbody = nullptr;
  b.controller = nullptr;
}

void Physics::rebuildShapes(Rigidbody& rb) {
  rb.bind_.dirty = false;
  std::vector<ShapeDesc> shapes;
  for (Collider* c : rb.bind_.members) {
    Collider::Binding& b = c->bind_;
    // The pose in the body's frame is remembered along with the scale and shape; syncCollider()
    // compares against all three to decide whether the shapes must be made again.
    std::tie(b.relPosition, b.relRotation) = poseIn(c->transform(), rb.transform());
    b.scale = c->transform().lossyScale();
    b.applied = c->shape(b.scale);
    // -1 marks a member that adds no shape, for which syncCollider() sets no shape layer. The
    // index counts shapes and not members: if the second of three has none, they get 0, -1 and 1.
    b.shapeIndex = -1;
    if (!b.applied) continue;
    // b.applied stays in the collider's own frame, since shapeUnchanged() compares it there. Only
    // this copy is moved into the body's frame.
    ShapeDesc s = *b.applied;
    s.center = b.relPosition + b.relRotation * s.center;
    s.rotation = b.relRotation * s.rotation;
    s.layer = c->gameObject().layer();
    s.user = c;
    b.shapeIndex = static_cast<int>(shapes.size());
    shapes.push_back(s);
  }
  bodies_.setShapes(rb.bind_.body, std::move(shapes));
}

void Physics::applySettings(Rigidbody& rb) {
  // The binding holds the values last handed to the body. Only differences are passed on, so a
  // rigid body whose fields nobody wrote costs a few comparisons at each sync.
  Rigidbody::Binding& b = rb.bind_;
  if (!b.physics) return;
  // A rigid body on a controller's object follows the controller. Looked up again when a
  // controller or any component came or went.
  const std::size_t components = rb.gameObject().components().size();
  if (b.controllerEpoch != ownersEpoch_ || b.controllerComponents != components) {
    b.onController = rb.gameObject().getComponent<CharacterController>() != nullptr;
    b.controllerEpoch = ownersEpoch_;
    b.controllerComponents = components;
  }
  const BodyType type = rb.isKinematic || b.onController ? BodyType::Kinematic : BodyType::Dynamic;
  if (type != b.type) {
    bodies_.setType(b.body, type);
    b.type = type;
  }
  if (rb.mass != b.mass) bodies_.setMass(b.body, b.mass = rb.mass);
  if (rb.drag != b.drag || rb.angularDrag != b.angularDrag)
    bodies_.setDamping(b.body, b.drag = rb.drag, b.angularDrag = rb.angularDrag);
  if (rb.useGravity != b.useGravity) bodies_.setUseGravity(b.body, b.useGravity = rb.useGravity);
  if (rb.freezeRotation != b.freezeRotation) bodies_.setFreezeRotation(b.body, b.freezeRotation = rb.freezeRotation);
}

// --- the step ------------------------------------------------------------------------------

void Physics::syncTransforms() { sync(); }

void Physics::sync() {
  // Must come first: it sets the moved flags and fills the queue that the rest of the sync works
  // through.
  noteMoved();
  // The world only counts layer changes without naming the object, so a single change anywhere has
  // every entry compared, and no change skips both loops.
  if (world().layerChanges() != layerChangesSeen_) {
    layerChangesSeen_ = world().layerChanges();
    for (std::size_t i = 0; i < layersSeen_.size(); ++i) {
      LayerSeen& seen = layersSeen_[i];
      // syncController() runs for every controller further down, so queuing one would gain
      // nothing.
      if (seen.controller || seen.object->layer() == seen.layer) continue;
      seen.layer = seen.object->layer();
      queue(*colliders_[i]);
    }
    // A rigid body's own layer is set here only, so its body needs no asking while none changed.
    for (Rigidbody* rb : rigidbodies_)
      if (bodies_.layer(rb->bind_.body) != rb->gameObject().layer())
        bodies_.setLayer(rb->bind_.body, rb->gameObject().layer());
  }
  for (std::size_t i = 0; i < rigidbodies_.size(); ++i) syncRigidbody(*rigidbodies_[i]);
  for (CharacterController* cc : controllers_) syncController(*cc);
  // Only what moved, was written or changed layer.
  syncing_.swap(queued_);
  // The swap left queued_ empty, and the flags are cleared before syncCollider() runs, so a
  // collider written to while this loop runs is queued anew and looked at in the next sync. Both
  // vectors keep their memory.
  for (std::size_t i = 0; i < syncing_.size(); ++i) {
    Collider& c = *syncing_[i];
    const bool moved = c.bind_.moved;
    c.bind_.moved = false;
    c.bind_.queued = false;
    if (c.bind_.kind != Collider::Kind::Controller) syncCollider(c, moved);
  }
  lastSynced_ = syncing_.size();
  syncing_.clear();
  // Members only mark their rigid body as dirty. Rebuilding after the loop means that five changed
  // members cost one rebuild and not five.
  for (Rigidbody* rb : rigidbodies_)
    if (rb->bind_.dirty) rebuildShapes(*rb);
}

void Physics::syncRigidbody(Rigidbody& rb) {
  Rigidbody::Binding& b = rb.bind_;
  applySettings(rb);
  if (!b.moved) return;
  b.moved = false;
  const std::uint64_t sig = transformSignature(rb.transform());
  // writeBack() also moves transforms, which is reported like any other change, but it stores the
  // new signature afterwards. The two then match here, so the body's own motion is not fed back to
  // it, and only a pose changed from elsewhere goes on.
  if (sig == b.signature) return;
  b.signature = sig;
  const Vec3 p = rb.transform().position();
  const Quat q = rb.transform().rotation();
  if (b.type == BodyType::Kinematic)
    bodies_.movePose(b.body, p, q);
  else
    bodies_.setPose(b.body, p, q);
}

void Physics::syncCollider(Collider& c, bool moved) {
  Collider::Binding& b = c.bind_;
  if (b.kind == Collider::Kind::Controller) return syncController(static_cast<CharacterController&>(c));
  const Transform& t = c.transform();
  // Only a chain that reported a change is hashed; the rest keep their signature.
  const std::uint64_t sig = moved ? transformSignature(t) : b.signature;
  // From here on `moved` means that the chain really differs from what was last taken over; a
  // reported change with the same signature counts as none.
  moved = sig != b.signature;
  if (moved) {
    // Reparented or an owner came or went: find the right place again.
    const std::uint64_t lineage = transformLineage(t);
    // The lineage catches reparenting and the epoch catches owners that came or went. Plain motion
    // changes neither, so it skips the walk up the ancestors.
    if (lineage != b.lineage || b.ownersEpoch != ownersEpoch_) {
      const Owners o = ownersOf(c);
      const bool member = o.rigidbody && !c.isTrigger;
      // With the same owners and the same role the binding holds, and only the two marks are
      // brought up to date. Any difference means another kind of body or another group.
      if (member != (b.kind == Collider::Kind::Member) || o.rigidbody != b.rigidbody || o.controller != b.controller)
        return rebind(c);
      b.lineage = lineage;
      b.ownersEpoch = ownersEpoch_;
    }
  }
  // Being a trigger decides between a member shape and a body of its own, so the binding is made
  // anew instead of adjusted.
  if (c.isTrigger != b.trigger) return rebind(c);
  const int layer = c.gameObject().layer();
  if (moved) b.scale = t.lossyScale();
  // Most colliders never change: ask cheaply before building a shape to compare.
  const bool sameShape = c.shapeUnchanged(b.applied, b.scale);
  if (b.kind == Collider::Kind::Member) {
    Rigidbody& rb = *b.rigidbody;
    if (layer != b.layer) {
      b.layer = layer;
      if (b.shapeIndex >= 0) bodies_.setShapeLayer(b.body, b.shapeIndex, layer);
    }
    if (!sameShape) rb.bind_.dirty = true;
    if (moved) {
      b.signature = sig;
      // When the rigid body moves as a whole, the signatures of its members change but their poses
      // relative to it do not, so nothing is rebuilt. Only a member that shifted within the body
      // marks it dirty.
      const auto [rp, rq] = poseIn(t, rb.transform());
      if (!samePose(rp, rq, b.relPosition, b.relRotation)) rb.bind_.dirty = true;
    }
    return;
  }
  if (layer != b.layer) bodies_.setLayer(b.body, b.layer = layer);
  if (!sameShape) {
    const std::optional<ShapeDesc> shape = c.shape(b.scale);
    // If the shape became none, the list below stays empty and the body loses the shape it had.
    b.applied = shape;
    std::vector<ShapeDesc> shapes;
    if (shape) {
      shapes.push_back(*shape);
      shapes[0].user = &c;
    }
    bodies_.setShapes(b.body, std::move(shapes));
  }
  if (moved) {
    b.signature = sig;
    if (b.kind == Collider::Kind::Follower)
      bodies_.movePose(b.body, t.position(), t.rotation());
    else
      bodies_.setPose(b.body, t.position(), t.rotation());
  }
}

void Physics::syncController(CharacterController& cc) { cc.syncMotor(); }

void Physics::writeBack() {
  for (Rigidbody* rb : rigidbodies_) {
    Rigidbody::Binding& b = rb->bind_;
    // A kinematic body takes its pose from the transform and not the other way round, and one that
    // did not move in the step has nothing new to write.
    if (b.type != BodyType::Dynamic || !bodies_.movedLastStep(b.body)) continue;
    rb->transform().setPositionAndRotation(bodies_.position(b.body), bodies_.rotation(b.body));
    // Taken after the write, which itself changes the chain; syncRigidbody() relies on this to
    // leave the step's own result alone.
    b.signature = transformSignature(rb->transform());
  }
}

void Physics::fixedStep(float dt) {
  // The order counts: changes by game code must be in before the step, and the results must be in
  // the transforms before deliver(), so that callbacks read the poses of this step.
  sync();
  bodies_.step(dt);
  writeBack();
  deliver();
}

// bind() and rebuildShapes() store the pointer as a Collider*, controllers included, and this cast
// back depends on exactly that type. A shape without a collider gives null, which callers check
// for.
Collider* Physics::colliderOf(const ShapeRef& ref) const { return static_cast<Collider*>(ref.shapeUser); }

namespace {

bool overrides(const ComponentType& t, ContactKind kind) {
  switch (kind) {
    case ContactKind::TriggerEnter: return t.hasTriggerEnter;
    case ContactKind::TriggerStay: return t.hasTriggerStay;
    case ContactKind::TriggerExit: return t.hasTriggerExit;
    case ContactKind::CollisionEnter: return t.hasCollisionEnter;
  }
  return true;
}

bool anyOverrides(const GameObject& go, ContactKind kind) {
  for (const auto& comp : go.components())
    if (comp && overrides(comp->type(), kind)) return true;
  return false;
}

}  // namespace

void Physics::deliver() {
  // Lists kept between steps: a trigger stay every step costs no heap call.
  std::vector<PendingContact>& pending = pendingContacts_;
  pending.clear();
  for (const ContactEvent& e : bodies_.contactEvents()) {
    Collider* a = colliderOf(e.a);
    Collider* b = colliderOf(e.b);
    if (!a || !b) continue;
    // All events are copied, with references that can tell when a collider is gone, before the
    // first callback runs, because a handler may disable or destroy any collider named in a later
    // event.
    pending.push_back({e.kind, a, b, e.point, e.normal, e.relativeVelocity});
  }
  // Being alive is not enough: a collider that an earlier handler disabled has left the physics,
  // and its remaining events are dropped.
  auto stillIn = [this](const Ref<Collider>& c) { return c && c->bind_.physics == this; };
  // Sensors hear of all enters and exits of the step before the first component callback is made.
  if (!sensors_.empty()) noteSensorContacts();
  for (const PendingContact& p : pending) {
    for (int side = 0; side < 2; ++side) {
      if (!stillIn(p.a) || !stillIn(p.b)) break;
      Collider& self = side == 0 ? *p.a : *p.b;
      Collider& other = side == 0 ? *p.b : *p.a;
      if (!heardBy(self, p.kind)) continue;
      Ref<GameObject> receivers[2] = {&self.gameObject(), nullptr};
      // The collider's own object hears first, then that of its rigid body. The test for the same
      // object keeps its components from being called twice.
      if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->gameObject() != &self.gameObject())
        receivers[1] = &rb->gameObject();
      Collision collision;
      if (p.kind == ContactKind::CollisionEnter) {
        collision.collider = &other;
        collision.rigidbody = other.attachedRigidbody();
        // Event values are given as the first collider sees them. The second sees the opposite: a
        // velocity of (0, -3, 0) for side 0 becomes (0, 3, 0) for side 1, and the normal turns
        // round likewise.
        collision.relativeVelocity = side == 0 ? p.relativeVelocity : -p.relativeVelocity;
        collision.contacts.push_back({p.point, side == 0 ? p.normal : -p.normal, &self, &other});
      }
      for (const Ref<GameObject>& r : receivers) {
        if (!r || !r->activeInHierarchy()) continue;
        std::vector<Ref<Component>>& components = contactComponents_;
        // Collected before calling, because a handler may add or remove components while the
        // object's own list is being walked.
        components.clear();
        for (const auto& comp : r->components())
          if (comp && overrides(comp->type(), p.kind)) components.emplace_back(comp.get());
        for (const Ref<Component>& comp : components) {
          if (!comp || !stillIn(p.a) || !stillIn(p.b)) continue;
          try {
            switch (p.kind) {
              case ContactKind::TriggerEnter: comp->OnTriggerEnter(other); break;
              case ContactKind::TriggerStay: comp->OnTriggerStay(other); break;
              case ContactKind::TriggerExit: comp->OnTriggerExit(other); break;
              case ContactKind::CollisionEnter: comp->OnCollisionEnter(collision); break;
            }
          } catch (...) {
            // A throwing handler is reported and the loop goes on, so the other components still
            // get their callback. The names are picked by the number of the kind, so they must
            // stay in the order of ContactKind.
            static constexpr const char* kNames[] = {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit",
                                                     "OnCollisionEnter"};
            world().reportException(comp->type().name + "." + kNames[static_cast<int>(p.kind)] + " on '" +
                                        comp->gameObject().name() + "'",
                                    std::current_exception());
          }
        }
      }
    }
  }
}

bool Physics::heardBy(const Collider& c, ContactKind kind) const {
  if (anyOverrides(c.gameObject(), kind)) return true;
  const Rigidbody* rb = c.attachedRigidbody();
  // Must cover the same receivers as deliver(): the stay check and ownPair() drop contacts on this
  // answer, and a receiver left out here would silently lose its callbacks.
  return rb && &rb->gameObject() != &c.gameObject() && anyOverrides(rb->gameObject(), kind);
}

void Physics::add(TriggerSensor& s) {
  if (s.registered_) return;
  s.registered_ = true;
  sensors_.push_back(&s);
  recheckVolumes(s.gameObject());
}

void Physics::remove(TriggerSensor& s) {
  if (!s.registered_) return;
  s.registered_ = false;
  std::erase(sensors_, &s);
  // Runs after the sensor left the list, so ownPair() no longer finds it and the pairs it kept
  // apart can touch again.
  recheckVolumes(s.gameObject());
}

// A sensor's volume and the colliders of its own hierarchy (a bot's sensor around its own hit
// boxes) would touch for as long as the object lives, and the sensor counts none of them: unless
// some other component hears of that contact, the pair is left out of the physics altogether.
bool Physics::ownPair(const Collider& volume, const Collider& other) const {
  if (!volume.bind_.trigger || &volume.transform().root() != &other.transform().root()) return false;
  // The sensor must sit on the volume's own object. A trigger without one is an ordinary trigger,
  // and its pairs within the hierarchy are kept.
  if (std::none_of(sensors_.begin(), sensors_.end(),
                   [&](const TriggerSensor* s) { return &s->gameObject() == &volume.gameObject(); }))
    return false;
  for (ContactKind k : {ContactKind::TriggerEnter, ContactKind::TriggerStay, ContactKind::TriggerExit})
    if (heardBy(volume, k) || heardBy(other, k)) return false;
  return true;
}

// Pairs met before the sensor came (its volume wakes first) or while it was there are looked at
// again.
void Physics::recheckVolumes(GameObject& go) {
  for (Collider* c : go.getComponents<Collider>())
    if (c->bind_.physics == this && c->bind_.trigger && c->bind_.body) bodies_.recheckPairs(c->bind_.body);
}

void Physics::noteSensorContacts() {
  for (const PendingContact& p : pendingContacts_) {
    if (p.kind != ContactKind::TriggerEnter && p.kind != ContactKind::TriggerExit) continue;
    // Both sides are tried, since two triggers that meet may each have sensors. The match is by
    // object, so several sensors on one object all hear of the contact.
    for (int side = 0; side < 2; ++side) {
      Collider* self = side == 0 ? p.a.get() : p.b.get();
      Collider* other = side == 0 ? p.b.get() : p.a.get();
      if (!self || !other || !self->isTrigger) continue;
      for (TriggerSensor* s : sensors_)
        if (&s->gameObject() == &self->gameObject()) s->noteContact(*other, p.kind == ContactKind::TriggerEnter);
    }
  }
}

void Physics::deliverControllerHits(CharacterController& cc, const std::vector<CharacterHit>& hits) {
  // Most moves touch something; few of the mover's components listen.
  const auto& own = cc.gameObject().components();
  if (hits.empty() || std::none_of(own.begin(), own.end(), [](const auto& c) { return c->type().hasControllerHit; }))
    return;
  // A callback may move a controller and lead back here. Each level of nesting uses its own
  // scratch lists, so the inner call does not overwrite what the outer one is still walking
  // through.
  if (hitDepth_ == hitScratch_.size()) hitScratch_.emplace_back();
  HitScratch& s = hitScratch_[hitDepth_++];
  // Gives the level back on every way out of the method, an exception included.
  struct Leave {
    std::size_t& depth;
    ~Leave() { --depth; }
  } leave{hitDepth_};
  s.hits.assign(hits.begin(), hits.end());  // a callback may move this controller again
  s.calls.clear();
  for (const CharacterHit& h : s.hits) {
    Collider* other = colliderOf(h.collider);
    if (!other) continue;
    s.calls.emplace_back(other, ControllerColliderHit{&cc, other, h.point, h.normal, h.moveDirection, h.moveLength});
  }
  // A callback may destroy the controller itself. `self` then reads as null, and cc must not be
  // touched any more.
  const Ref<CharacterController> self(&cc);
  for (const auto& [other, hit] : s.calls) {
    if (!self || !other) continue;
    // Collected again for each hit, so components that came or went during an earlier callback are
    // taken into account.
    s.components.clear();
    for (const auto& comp : cc.gameObject().components())
      if (comp->type().hasControllerHit) s.components.emplace_back(comp.get());
    for (const Ref<Component>& comp : s.components) {
      if (!comp || !other || !self) continue;
      try {
        comp->OnControllerColliderHit(hit);
      } catch (...) {
        world().reportException(comp->type().name + ".OnControllerColliderHit on '" + comp->gameObject().name() + "'",
                                std::current_exception());
      }
    }
  }
}

// --- queries -------------------------------------------------------------------------------

RaycastHit Physics::toHit(const BodyHit& h) const {
  return RaycastHit{h.point, h.normal, h.distance, colliderOf(h.collider)};
}

std::optional<RaycastHit> Physics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                           LayerMask mask, QueryTriggers triggers) const {
  auto h = bodies_.raycast(origin, direction, maxDistance, {mask, triggers});
  // A nearest hit without a collider counts as no hit; the search does not go on behind it.
  if (!h || !colliderOf(h->collider)) return std::nullopt;
  return toHit(*h);
}

std::vector<RaycastHit> Physics::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                            LayerMask mask, QueryTriggers triggers) const {
  std::vector<RaycastHit> out;
  for (const BodyHit& h : bodies_.raycastAll(origin, direction, maxDistance, {mask, triggers}))
    if (colliderOf(h.collider)) out.push_back(toHit(h));
  return out;
}

std::optional<RaycastHit> Physics::linecast(const Vec3& from, const Vec3& to, LayerMask mask,
                                            QueryTriggers triggers) const {
  auto h = bodies_.linecast(from, to, {mask, triggers});
  if (!h || !colliderOf(h->collider)) return std::nullopt;
  return toHit(*h);
}

std::optional<RaycastHit> Physics::sphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                              float maxDistance, LayerMask mask, QueryTriggers triggers) const {
  auto h = bodies_.sphereCast(origin, radius, direction, maxDistance, {mask, triggers});
  if (!h || !colliderOf(h->collider)) return std::nullopt;
  return toHit(*h);
}

std::vector<Collider*> Physics::overlapSphere(const Vec3& center, float radius, LayerMask mask,
                                              QueryTriggers triggers) const {
  std::vector<Collider*> out;
  for (const ShapeRef& r : bodies_.overlapSphere(center, radius, {mask, triggers}))
    if (Collider* c = colliderOf(r)) out.push_back(c);
  return out;
}

TriangleMesh Physics::staticGeometry(LayerMask layers) const {
  TriangleMesh out;
  for (const Collider* c : colliders_) {
    const Collider::Binding& b = c->bind_;
    // Takes only what stays put and blocks the way, so members, followers, controllers and
    // triggers are left out. Shape, layer and trigger state are those of the last sync, so later
    // edits do not show until the next one.
    if (b.kind != Collider::Kind::Static || b.trigger || !b.applied || !(layers & layerBit(b.layer))) continue;
    appendTriangles(out, *b.applied, bodies_.position(b.body), bodies_.rotation(b.body));
  }
  return out;
}

std::shared_ptr<const TriangleMesh> Physics::mesh(const std::string& name) {
  // Failures are kept as null too, so a bad name is read and logged once and later calls return at
  // once. The mesh is shared by all who ask for the same name.
  if (auto it = meshes_.find(name); it != meshes_.end()) return it->second;
  std::shared_ptr<const TriangleMesh> result;
  // The name is checked before it becomes part of a path.
  if (!validMeshName(name)) {
    world().log().error("mesh name '" + name + "' refused: use letters, digits, '_', '-', '.' and '/' between names");
  } else {
    const std::filesystem::path path = std::filesystem::path(world().config().assetsDir) / "meshes" / (name + ".obj");
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (ec || !in) {
      world().log().error("mesh '" + name + "': cannot read " + path.string());
    } else if (size > kMaxMeshFileBytes) {
      world().log().error("mesh '" + name + "': file too large");
    } else {
      // Allocated only after the size has passed the limit above, so an oversized file costs no
      // memory.
      std::string text(static_cast<std::size_t>(size), '\0');
      in.read(text.data(), static_cast<std::streamsize>(size));
      MeshFileResult r = parseObj(text);
      if (!r.ok())
        world().log().error("mesh '" + name + "' (" + path.string() + "): " + r.error);
      else
        result = std::make_shared<const TriangleMesh>(std::move(r.mesh));
    }
  }
  meshes_.emplace(name, result);
  return result;
}

// --- console -------------------------------------------------------------------------------

void Physics::addConsole() {
  world().service<Console>().add(
      {"physics", "physics", "counts the physics' colliders, bodies, what its last sync looked at, touching pairs and bodies asleep", 0, 0, false,
       [this](const ConsoleArgs&) {
         world().service<Console>().print(
             "physics: colliders=" + std::to_string(colliders_.size()) + " rigidbodies=" +
             std::to_string(rigidbodies_.size()) + " controllers=" + std::to_string(controllers_.size()) +
             " followed=" + std::to_string(followed_.size()) + " synced=" + std::to_string(lastSynced_) +
             " touching=" + std::to_string(bodies_.touchingCount()) + " asleep=" + std::to_string(bodies_.asleepCount()));
       }});
  world().service<Console>().add(
      {"sensors", "sensors", "lists every trigger sensor and what it detects, in detection order", 0, 0, false,
       [this](const ConsoleArgs&) {
         Console& console = world().service<Console>();
         for (const TriggerSensor* s : sensors_) {
           std::string names;
           for (const GameObject* g : s->detected()) names += (names.empty() ? "" : ",") + g->name();
           console.print("sensor: " + s->gameObject().path() + " detected=" + std::to_string(s->detected().size()) +
                         " objects=" + (names.empty() ? "-" : names));
         }
       }});
  world().service<Console>().add(
      {"ray", "ray X Y Z DX DY DZ", "casts a ray (default mask, no triggers) and prints what it hits", 6, 6, false,
       [this](const ConsoleArgs& a) {
         const Vec3 origin(a.number(0), a.number(1), a.number(2));
         const Vec3 dir(a.number(3), a.number(4), a.number(5));
         Console& console = world().service<Console>();
         // Written as "not greater" so that a direction with a NaN in it is refused as well as the
         // zero vector.
         if (!(glm::length(dir) > 0)) throw ConsoleError("the direction must not be zero");
         // Takes over pending changes, so the ray meets the scene as it stands now and not as it
         // was at the last step.
         syncTransforms();
         auto hit = raycast(origin, dir);
         if (!hit) {
           console.print("ray: no hit");
           return;
         }
         char dist[32];
         std::snprintf(dist, sizeof dist, "%.2f", hit->distance);
         console.print("ray: hit '" + hit->collider->gameObject().path() + "' at " + vec(hit->point) + ", normal " +
                       vec(hit->normal) + ", distance " + dist + ", layer " +
                       std::to_string(hit->collider->gameObject().layer()));
       }});
}

}  // namespace rf
