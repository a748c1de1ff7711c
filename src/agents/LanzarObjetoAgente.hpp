// A bot's grenades: the server decides, now and then, to throw one at a target between 12 and
// 60 units away over a clear arc; every peer throws its own pooled copy along the same arc.
#pragma once

#include "platform/core/routine.hpp"
#include "platform/net/network_behaviour.hpp"

#include <string>

namespace rf {

class ControladorArmasZombi;
class PoolManager;
class ZombiWithGun;

class LanzarObjetoAgente : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "LanzarObjetoAgente";
  static void describe(TypeBuilder<LanzarObjetoAgente>& b);

  void Awake() override;
  void OnStartServer() override;

  void RpcLanzarGranada(Vec3 startPos, float h, Vec3 endPos, std::string nombreGranada);
  // One pass of the server's decision; true when a grenade was thrown.
  bool IntentarLanzar();

  Ref<ZombiWithGun> zombi;
  Ref<ControladorArmasZombi> controladorArmasZombi;
  Ref<PoolManager> poolManager;
  int lanzadas = 0;  // grenades thrown on this peer, for the console and tests

private:
  Routine Lanzar();
};

}  // namespace rf
