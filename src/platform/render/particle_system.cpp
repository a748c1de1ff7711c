// Particle emission and motion.
#include "platform/render/particle_system.hpp"

#include "platform/core/world.hpp"
#include "platform/render/render_system.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rf {

// Emits particles, ages and moves them, and works out their size and colour. emit() either spawns
// full particles or, while unseen_ is set, records a Batch with one shared age, which place()
// later turns into particles. simulate() steps both lists, then emits what has fallen due. The two
// lists together make up the particle count, so unplacedCount_ must change whenever unplaced_
// does.
void ParticleSystem::describe(TypeBuilder<ParticleSystem>& b) {
  b.field("playOnAwake", &ParticleSystem::playOnAwake)
      .field("looping", &ParticleSystem::looping)
      .field("duration", &ParticleSystem::duration)
      .field("startLifetime", &ParticleSystem::startLifetime)
      .field("startSpeed", &ParticleSystem::startSpeed)
      .field("speedVariation", &ParticleSystem::speedVariation)
      .field("startSize", &ParticleSystem::startSize)
      .field("endSizeScale", &ParticleSystem::endSizeScale)
      .field("startColor", &ParticleSystem::startColor)
      .field("fadeOut", &ParticleSystem::fadeOut)
      .field("gravityModifier", &ParticleSystem::gravityModifier)
      .field("emissionRate", &ParticleSystem::emissionRate)
      .field("burstCount", &ParticleSystem::burstCount)
      .field("maxParticles", &ParticleSystem::maxParticles)
      .field("coneAngle", &ParticleSystem::coneAngle)
      .field("shapeRadius", &ParticleSystem::shapeRadius)
      .field("additive", &ParticleSystem::additive)
      .field("worldSpace", &ParticleSystem::worldSpace);
}

void ParticleSystem::ensureSeeded() {
  if (seeded_) return;
  // Seeded once, at the first emit, so replaying continues the random sequence instead of
  // repeating it.
  random_.seed(world().service<RenderSystem>().nextParticleSeed());
  seeded_ = true;
}

void ParticleSystem::wake() {
  if (attached_ && !listed_) world().service<RenderSystem>().wake(*this);
}

void ParticleSystem::play() {
  if (playing_) return;
  playing_ = emitting_ = true;
  cycleTime_ = 0;
  owed_ = 0;
  emit(burstCount);
  // Needed even without a burst: emit(0) on an empty system does not wake it, yet simulate() must
  // run for emissionRate to count.
  wake();
}

void ParticleSystem::stop(bool clearParticles) {
  playing_ = emitting_ = false;
  if (clearParticles) clear();
}

void ParticleSystem::clear() {
  particles_.clear();
  unplaced_.clear();
  unplacedCount_ = 0;
}

void ParticleSystem::emit(int count) {
  ensureSeeded();
  // Limited to the room left: with maxParticles 1000 and 990 alive, a request for 50 gives 10. A
  // negative result emits nothing.
  const int n = std::min(count, std::max(0, maxParticles) - particleCount());
  // Nobody sees where a particle is on a world that nothing draws, so there it is left unplaced:
  // a headless host then pays nothing per particle.
  if (n > 0 && unseen_) {
    unplaced_.push_back({n, 0, std::max(startLifetime, 1e-3f), startSize, true});
    unplacedCount_ += n;
  } else if (n > 0) {
    place();  // keeps the particles in the order they were emitted
    for (int i = 0; i < n; ++i) particles_.push_back(spawn());
  }
  if (particleCount() > 0) wake();
}

const std::vector<ParticleSystem::Particle>& ParticleSystem::particles() {
  place();
  return particles_;
}

void ParticleSystem::place() {
  if (unplaced_.empty()) return;
  Vec3 gravity = Vec3(0, -9.81f * gravityModifier, 0);
  // Local particles move in the object's axes, so world down is turned into them.
  if (!worldSpace) gravity = math::inverse(transform().rotation()) * gravity;
  for (const Batch& b : unplaced_)
    for (int i = 0; i < b.count; ++i) {
      Particle p = spawn();
      p.age = b.age;
      // The batch's values replace those from spawn(), since startLifetime and startSize may have
      // changed after emission.
      p.lifetime = b.lifetime;
      p.size = b.size;
      p.fresh = b.fresh;
      // Covers the whole flight in one go and must precede the velocity update, as it needs the
      // starting velocity. At age 2 with gravityModifier 1, gravity adds a 19.62 m drop.
      p.position += p.velocity * b.age + gravity * (0.5f * b.age * b.age);
      p.velocity += gravity * b.age;
      particles_.push_back(p);
    }
  unplaced_.clear();
  unplacedCount_ = 0;
}

ParticleSystem::Particle ParticleSystem::spawn() {
  // A direction in the cone round +Z, evenly over its solid angle.
  const float cosMax = std::cos(math::clamp(coneAngle, 0, 180) * math::kDeg2Rad);
  // Equal steps of cosine cover equal areas of a sphere, which keeps directions even; a coneAngle
  // of 60 draws from 0.5 to 1.
  const float cosTheta = uniform(std::min(cosMax, 1.0f), 1.0f);
  const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
  const float phi = uniform(0, 2 * math::kPi);
  Vec3 dir{sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
  Vec3 offset{0};
  if (shapeRadius > 0) {
    offset = Vec3(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
    // Draws from the cube's corners are pulled back to the unit ball, keeping offsets within
    // shapeRadius.
    if (math::magnitude(offset) > 1) offset = math::normalized(offset);
    offset *= shapeRadius;
  }
  Particle p;
  // A startSpeed of 5 with variation 0.2 gives 4 to 6.
  const float speed = startSpeed * (1 + uniform(-1, 1) * math::clamp01(speedVariation));
  p.lifetime = std::max(startLifetime, 1e-3f);
  p.size = startSize;
  if (worldSpace) {
    const Quat r = transform().rotation();
    p.position = transform().position() + r * offset;
    p.velocity = r * dir * speed;
  } else {
    p.position = offset;
    p.velocity = dir * speed;
  }
  return p;
}

void ParticleSystem::simulate(float dt) {
  if (dt <= 0) return;
  if (!particles_.empty()) {
    Vec3 gravity = Vec3(0, -9.81f * gravityModifier, 0);
    if (!worldSpace) gravity = math::inverse(transform().rotation()) * gravity;
    for (Particle& p : particles_) {
      if (std::exchange(p.fresh, false)) continue;
      p.age += dt;
      p.velocity += gravity * dt;
      p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  }
  for (Batch& b : unplaced_)
    if (!std::exchange(b.fresh, false)) b.age += dt;
  // Whole batches die together, and their count leaves unplacedCount_ in the same pass.
  std::erase_if(unplaced_, [this](const Batch& b) {
    if (b.age < b.lifetime) return false;
    unplacedCount_ -= b.count;
    return true;
  });
  // Taken after the dead are erased, so these mark where this step's own emission begins.
  const std::size_t aged = particles_.size(), agedBatches = unplaced_.size();

  if (emitting_) {
    cycleTime_ += dt;
    float emitTime = dt;
    if (cycleTime_ >= duration) {
      if (looping && duration > 0) {
        // Keeps the overshoot so cycles do not drift: 5.02 with duration 5 restarts at 0.02.
        cycleTime_ = std::fmod(cycleTime_, duration);
        emit(burstCount);
      } else {
        // From 4.99, a 0.03 s step reaches 5.02 against a duration of 5, leaving 0.01 s.
        emitTime -= cycleTime_ - duration;  // only the part of the frame inside the cycle
        emitting_ = false;
      }
    }
    // Carries fractions between steps: at 10 per second, steps of 0.016 s owe 0.16 each, so the
    // seventh reaches 1.12, emits one and keeps 0.12.
    owed_ += std::max(0.0f, emissionRate) * std::max(0.0f, emitTime);
    const int n = int(owed_);
    owed_ -= float(n);
    emit(n);
    // Emitted by the step itself: they start their life now, as before.
    for (std::size_t i = aged; i < particles_.size(); ++i) particles_[i].fresh = false;
    for (std::size_t i = agedBatches; i < unplaced_.size(); ++i) unplaced_[i].fresh = false;
  }
  if (playing_ && !emitting_ && particleCount() == 0) playing_ = false;
}

Vec3 ParticleSystem::worldPosition(const Particle& p) const {
  return worldSpace ? p.position : transform().transformPoint(p.position);
}

float ParticleSystem::sizeOf(const Particle& p) const {
  // Lifetimes are at least 0.001, so the division holds. Halfway through life, size 0.3 with
  // endSizeScale 0.5 gives 0.225.
  return p.size * math::lerp(1.0f, endSizeScale, p.age / p.lifetime);
}

Color ParticleSystem::colorOf(const Particle& p) const {
  Color c = startColor;
  if (fadeOut) c.a *= 1 - math::clamp01(p.age / p.lifetime);
  return c;
}

void ParticleSystem::OnEnable() {
  // Attaching comes before play() because wake() does nothing while attached_ is false and emit()
  // reads unseen_.
  world().service<RenderSystem>().attach(*this);
  if (playOnAwake) play();
}

void ParticleSystem::OnDisable() {
  // Also resets playing_, without which play() would return early at the next enable.
  stop(true);
  world().service<RenderSystem>().detach(*this);
}

}  // namespace rf
