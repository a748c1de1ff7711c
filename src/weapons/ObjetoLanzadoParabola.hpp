// The grenade an armed zombie throws: it flies a fixed arc to its target on every peer, lands,
// and explodes 1.2 s after it first hits something.
#pragma once

#include "platform/core/component.hpp"

#include <cstdint>
#include <string>

namespace rf {

class Collider;
class PoolManager;
class Rigidbody;

class ObjetoLanzadoParabola : public Component {
public:
  static constexpr const char* kTypeName = "ObjetoLanzadoParabola";
  static void describe(TypeBuilder<ObjetoLanzadoParabola>& b);

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnCollisionEnter(const Collision& otro) override;

  // Starts the flight from `start` to `end`, `h` above the straight line at its middle.
  void Inicializar(const Vec3& start, float h, const Vec3& end);

  std::string nombreExplosion;  // set in the template: the effect of its explosion
  Ref<PoolManager> poolManager;
  float time = 0;               // flight clock, seconds
  Vec3 start{0, 0, 0}, end{0, 0, 0};
  float h = 0;
  bool inicializado = false;    // in flight
  Ref<Collider> colliderGranada;
  Ref<Rigidbody> rigidbody;
  std::uint32_t netIdEmisor = 0;  // the zombie

private:
  void Aterrizar();
  Routine Mecha();

  bool encendida_ = false;  // one explosion per flight, however often it bounces
};

}  // namespace rf
