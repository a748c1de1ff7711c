#include "platform/physics/trigger_sensor.hpp"

#include "platform/core/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"

#include <algorithm>

namespace rf {

namespace {

const GameObject& rootOf(const GameObject& go) { return go.transform().root().gameObject(); }

}  // namespace

bool TriggerSensor::isDetected(const GameObject& obj) const {
  return std::find(detected_.begin(), detected_.end(), &obj) != detected_.end();
}

GameObject* TriggerSensor::targetOf(Collider& c) const {
  return detectRoot ? const_cast<GameObject*>(&rootOf(c.gameObject())) : &c.gameObject();
}

// The sensor hears of contacts from waking to its end, disabled or not, so that enabling it
// again finds what is already inside.
void TriggerSensor::Awake() { world().service<Physics>().add(*this); }

void TriggerSensor::OnDestroy() {
  if (Physics* p = world().findService<Physics>()) p->remove(*this);
}

void TriggerSensor::OnEnable() {
  world().service<Physics>().add(*this);
  refresh();
}

void TriggerSensor::OnDisable() {
  sight_.clear();
  loseAll();
}

void TriggerSensor::FixedUpdate() {
  sinceSight_ += world().time().fixedDeltaTime;
  if (lineOfSight && sinceSight_ >= lineOfSightInterval) retestSight_ = true;
  // A quiet step (no contact change, no look due, no layer moved) leaves the list as it is; a tag
  // can change unannounced, so a sensor that needs one looks every step.
  if (changed_ || retestSight_ || !requireTag.empty() || world().layerChanges() != layerChanges_) refresh();
}

void TriggerSensor::noteContact(Collider& other, bool entering) {
  if (other.isTrigger) return;  // volumes do not detect volumes
  auto same = [&](const Inside& in) { return in.collider.get() == &other; };
  if (!entering) {
    changed_ = std::erase_if(inside_, same) > 0 || changed_;
    return;
  }
  if (&rootOf(other.gameObject()) == &rootOf(gameObject())) return;  // nor their own object's parts
  if (std::none_of(inside_.begin(), inside_.end(), same)) {
    inside_.push_back({&other, targetOf(other)});
    changed_ = true;
  }
}

void TriggerSensor::colliderLeaving(Collider& c) {
  if (&c.gameObject() == &gameObject() && c.isTrigger) {
    // One of the sensor's own volumes: what it held comes back as enters when it returns.
    inside_.clear();
    sight_.clear();
    changed_ = true;
    loseAll();
    return;
  }
  const auto before = inside_.size();
  std::erase_if(inside_, [&](const Inside& in) { return in.collider.get() == &c; });
  if (inside_.size() != before) refresh();
}

bool TriggerSensor::passes(const Inside& in) const {
  const Collider* c = in.collider.get();
  const GameObject* target = in.target.get();
  if (!c || !target || !c->isActiveAndEnabled() || !target->activeInHierarchy()) return false;
  if (!(detectOnLayers & layerBit(c->gameObject().layer()))) return false;
  if (!requireTag.empty() && !target->compareTag(requireTag)) return false;
  return true;
}

bool TriggerSensor::clearView(const GameObject& target) const {
  const Physics* physics = world().findService<Physics>();
  if (!physics) return true;
  const Vec3 from = transform().position();
  const Vec3 delta = target.transform().position() - from;
  const float distance = glm::length(delta);
  if (!(distance > 1e-4f)) return true;
  const GameObject& ownRoot = rootOf(gameObject());
  const GameObject& targetRoot = rootOf(target);
  for (const RaycastHit& hit : physics->raycastAll(from, delta / distance, distance, blockingLayers)) {
    const GameObject& hitRoot = rootOf(hit.collider->gameObject());
    if (&hitRoot != &ownRoot && &hitRoot != &targetRoot) return false;
  }
  return true;
}

void TriggerSensor::refresh() {
  if (!isActiveAndEnabled()) return;
  changed_ = false;
  layerChanges_ = world().layerChanges();
  // The objects that count now, in the order their first collider came in.
  eligible_.clear();
  for (const Inside& in : inside_) {
    if (!passes(in)) continue;
    GameObject* target = in.target.get();
    if (std::find(eligible_.begin(), eligible_.end(), target) == eligible_.end()) eligible_.push_back(target);
  }
  if (lineOfSight) {
    const bool retest = retestSight_;
    if (retest) sinceSight_ = 0.0f;
    retestSight_ = false;
    std::erase_if(sight_, [&](const Sight& s) {
      return !s.target || std::find(eligible_.begin(), eligible_.end(), s.target.get()) == eligible_.end();
    });
    std::erase_if(eligible_, [&](GameObject* target) {
      auto it = std::find_if(sight_.begin(), sight_.end(), [&](const Sight& s) { return s.target.get() == target; });
      if (it == sight_.end()) {
        sight_.push_back({target, clearView(*target)});  // newly inside: looked at at once
        return !sight_.back().clear;
      }
      if (retest) it->clear = clearView(*target);
      return !it->clear;
    });
  }
  // Apply the whole change first, then tell: a handler may call back into the sensor.
  std::vector<Ref<GameObject>> lost, found;
  for (std::size_t i = 0; i < detected_.size();) {
    if (!detectedRefs_[i] || std::find(eligible_.begin(), eligible_.end(), detected_[i]) == eligible_.end()) {
      if (detectedRefs_[i]) lost.push_back(detectedRefs_[i]);
      detected_.erase(detected_.begin() + static_cast<std::ptrdiff_t>(i));
      detectedRefs_.erase(detectedRefs_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  for (GameObject* target : eligible_)
    if (!isDetected(*target)) {
      detected_.push_back(target);
      detectedRefs_.emplace_back(target);
      found.emplace_back(target);
    }
  for (const Ref<GameObject>& g : lost)
    if (g) onLostDetection.raise(*g, *this);
  for (const Ref<GameObject>& g : found)
    if (g && isDetected(*g)) onDetection.raise(*g, *this);
}

void TriggerSensor::loseAll() {
  std::vector<Ref<GameObject>> lost(detectedRefs_.begin(), detectedRefs_.end());
  detected_.clear();
  detectedRefs_.clear();
  for (const Ref<GameObject>& g : lost)
    if (g) onLostDetection.raise(*g, *this);
}

}  // namespace rf
