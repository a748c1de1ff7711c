// A thrown grenade (by hand or from a launcher), simulated on every peer from the same throw:
// its first collision that counts lights the fuse, and the fuse ends in the explosion.
#pragma once

#include "platform/core/component.hpp"

#include <cstdint>
#include <string>

namespace rf {

class PoolManager;
class Rigidbody;

class Granada : public Component {
public:
  static constexpr const char* kTypeName = "Granada";
  static void describe(TypeBuilder<Granada>& b);

  void Awake() override;
  void OnEnable() override;
  void OnCollisionEnter(const Collision& otro) override;

  // Set in the template: the effect left where it explodes (the flash or the smoke).
  std::string nombreGenerarPoolObject;
  Ref<GameObject> granadaMesh, efectos;
  bool colisiono = false;          // its fuse is lit
  Ref<Rigidbody> rb;
  std::uint32_t netIdEmisor = 0;   // the thrower
  bool explotarAlColisionar = false;  // a launcher's: no fuse delay
  Ref<PoolManager> poolManager;

private:
  Routine Mecha(float segundos);
  void Explotar();
  void mostrar(bool visible);

  RoutineHandle mecha_;
};

}  // namespace rf
