// A bot's weapons: which of the template's weapon objects this bot carries (bots made one after
// another on a peer take the next one), and the shot effects every peer replays: the bullet
// tracer, the missile, the sniper line, and the server's own impact effect.
#pragma once

#include "platform/core/per_world.hpp"
#include "platform/core/routine.hpp"
#include "platform/net/network_behaviour.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace rf {

class AdministradorRed;
class LineRenderer;
class PoolManager;

class ControladorArmasZombi : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "ControladorArmasZombi";
  static void describe(TypeBuilder<ControladorArmasZombi>& b);

  // Class-wide: the next weapon index a new bot of this world takes; back to 0 when a bot goes.
  static inline PerWorld<int> r;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void RpcDispararBala(Vec3 colision);
  void RpcDispararBazuka(Vec3 colision, std::uint32_t netIdEmisor);
  void RpcDispararFrancotirador(Vec3 end);
  // The impact at a point this peer resolved, as seen from the local player's camera.
  void Hit(const Vec3& posicion, const Quat& rotacion, const std::string& _tag);
  // The weapon object this bot shows, or null when it carries none.
  GameObject* armaActiva() const;

  std::vector<Ref<GameObject>> tiposArmas;
  Ref<AdministradorRed> administradorRed;
  Ref<PoolManager> poolManager;
  Ref<GameObject> SalidaBala;
  Ref<GameObject> LineRenderFrancotirador;
  Ref<LineRenderer> lineRenderer;

private:
  Routine Desvanecer();
  PoolManager* pool();
  RoutineHandle linea_;
  int indice_ = -1;
};

}  // namespace rf
