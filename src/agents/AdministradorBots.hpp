// Fills a map with the host's chosen number of bots: on each map load it takes the map's spawn
// points and the waiting room's bot count and, on the host, creates the bots one by one through
// the local player object; then keeps the list of bots that the scoreboard credits kills to.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/routine.hpp"

#include <string>
#include <vector>

namespace rf {

class AdministradorRed;

class AdministradorBots : public Component {
public:
  static constexpr const char* kTypeName = "AdministradorBots";
  static void describe(TypeBuilder<AdministradorBots>& b);

  void Awake() override;
  void OnDestroy() override;

  // A random spawn point, one nobody stands on while there is such a point.
  Vec3 GetRandomSpawnPoint();
  void detectarBots();
  Routine RutinaGenerarBots();
  // The bot-count stepper found under `horizontalSelector`, or null.
  class horizontalSelector* selector() const;

  Ref<AdministradorRed> administradorRed;
  Ref<GameObject> horizontalSelector;
  int cantidadBots = 0;
  std::vector<Ref<GameObject>> spawnPoints;
  std::vector<Ref<GameObject>> bots;  // server: every armed zombie once the bots were made

private:
  void AlCargarEscena(const std::string& escena);
  bool ocupado(const Vec3& punto) const;  // a living bot or a player stands there (of ocupantes_)
  SubscriptionId escenaCargada_ = 0;
  std::vector<GameObject*> libres_;
  std::vector<Vec3> ocupantes_;  // where the living bots and the players stand, gathered once per draw
};

}  // namespace rf
