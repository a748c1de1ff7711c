// ParticleSystem: soft camera-facing discs emitted from its object in a cone round its forward.
//
// Contract:
// - play() starts emitting (a burst, then `emissionRate` per second) unless already playing;
//   isPlaying() is true from then until stop(), or, when not looping, until `duration` has
//   passed and the last particle has died.
// - stop() ends emission at once; the particles in flight live out their lifetime
//   (isAlive() stays true meanwhile) unless stop(true) clears them.
// - Enabling it with playOnAwake plays it; disabling it or its object stops and clears it.
// - It moves on game (scaled) time after LateUpdate, headless too; its randomness is its own,
//   so particles never change the game's random sequence.
// - Where nothing draws the world, particles only age: each is given its place and motion when
//   something asks for particles(), as if it had flown from the object's pose then. Counts,
//   isAlive() and when the system ends are the same either way.
#pragma once

#include "platform/core/component.hpp"

#include <random>
#include <vector>

namespace rf {

class ParticleSystem : public Component {
public:
  static constexpr const char* kTypeName = "ParticleSystem";
  static void describe(TypeBuilder<ParticleSystem>& b);

  bool playOnAwake = true;
  bool looping = true;
  float duration = 5;          // seconds of one emission cycle
  float startLifetime = 1;     // seconds
  float startSpeed = 5;        // metres per second
  float speedVariation = 0.2f; // fraction of startSpeed, either way
  float startSize = 0.3f;      // metres across
  float endSizeScale = 1;      // size at death, times startSize
  Color startColor = Color::white();
  bool fadeOut = true;         // alpha falls to 0 over each particle's life
  float gravityModifier = 0;   // times 9.81 m/s^2 downwards
  float emissionRate = 10;     // particles per second
  int burstCount = 0;          // particles at the start of each cycle
  int maxParticles = 1000;
  float coneAngle = 25;        // degrees from forward; 180 sends them every way
  float shapeRadius = 0;       // metres: particles start anywhere in this ball
  bool additive = false;       // glows (sparks, flashes) instead of covering (smoke)
  bool worldSpace = true;      // particles stay where they were emitted when the object moves

  void play();
  void stop(bool clear = false);
  void clear();
  void emit(int count);
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  bool isAlive() const { return playing_ || particleCount() > 0; }
  int particleCount() const { return int(particles_.size()) + unplacedCount_; }

  struct Particle {
    Vec3 position;  // world space, or the object's when !worldSpace
    Vec3 velocity;
    float age = 0, lifetime = 1;
    float size = 0.3f;
    // Emitted since the last step (a burst from play() or emit()): drawn once at its start before
    // it ages, so a flash shorter than a slow frame is still seen.
    bool fresh = true;
  };
  // Places the ones that have only aged so far (see the contract), so not const.
  const std::vector<Particle>& particles();
  // The particle's world position, size and colour now.
  Vec3 worldPosition(const Particle& p) const;
  float sizeOf(const Particle& p) const;
  Color colorOf(const Particle& p) const;

  void simulate(float dt);  // the render system's step

  void OnEnable() override;
  void OnDisable() override;

private:
  friend class RenderSystem;
  // Particles emitted together on a world nothing draws: they share their age and fate, and
  // get a place only when asked for.
  struct Batch {
    int count = 0;
    float age = 0, lifetime = 1, size = 0.3f;
    bool fresh = true;
  };
  Particle spawn();
  void place();
  void ensureSeeded();
  void wake();
  float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random_); }

  std::vector<Particle> particles_;
  std::vector<Batch> unplaced_;  // all younger than particles_
  int unplacedCount_ = 0;
  std::minstd_rand random_;
  bool seeded_ = false;
  bool playing_ = false, emitting_ = false;
  float cycleTime_ = 0;   // seconds into the current cycle
  float owed_ = 0;        // particles due but not yet emitted (below one)
  bool attached_ = false;  // the render system steps it while enabled
  bool listed_ = false;    // in the render system's list of the ones with something to step
  bool unseen_ = false;    // attached to a world nothing draws: particles are placed only when asked for
};

}  // namespace rf
