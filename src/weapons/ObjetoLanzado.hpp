// A missile: pushed once after it is placed, then left to physics. It ends on the first collision
// that counts or when its lifetime runs out, leaves its pooled effect behind, may explode, and
// goes back to the pool. Every peer flies its own copy; none is networked.
#pragma once

#include "platform/core/component.hpp"
#include "platform/math/math.hpp"

#include <cstdint>
#include <string>

namespace rf {

class PoolManager;
class Rigidbody;

class ObjetoLanzado : public Component {
public:
  static constexpr const char* kTypeName = "ObjetoLanzado";
  static void describe(TypeBuilder<ObjetoLanzado>& b);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnCollisionEnter(const Collision& c) override;

  // Ends the flight: effect, explosion, back to the pool. Only the first call of a flight acts.
  void Terminar();
  bool enVuelo() const { return enVuelo_; }

  bool HacerDañoAlColisionar = false;
  Ref<Rigidbody> rb;
  float fuerza = 1200;
  float tiempoParaDestruirAlGenerar = 8;
  std::uint32_t netIdEmisor = 9999;
  Ref<PoolManager> poolManager;
  bool generarAlColisionar = true;
  std::string NombrePooledObjAlColisionar;
  Vec3 MargenAparecerAlColisionar{0, 0, 0};
  bool inicializado = false;

protected:
  // Whether this collision ends the flight.
  virtual bool cuenta(const Collision& c) const;

private:
  Routine Lanzar();
  Routine Vida();

  bool enVuelo_ = false;
  RoutineHandle lanzar_, vida_;
};

}  // namespace rf
