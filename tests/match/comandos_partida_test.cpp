// The console's match commands: they do what the menu buttons do, refuse bad arguments with a
// message, and the status line repeats on game time.
#include "match/AdministradorRed.hpp"
#include "mundo_juego.hpp"
#include "platform/console/console.hpp"

namespace rf {
namespace {

using prueba::MundoMenu;

TEST(ComandosPartida, BadArgumentsAreRefusedAndNothingStarts) {
  MundoMenu m;
  Console& consola = m.world.service<Console>();
  // `mensaje` is only a part of the logged line.
  struct Caso {
    const char* linea;
    const char* mensaje;
  };
  const Caso casos[] = {
      {"join", "usage: join IP"},
      {"join 10.0.0", "'10.0.0' is not a dotted IPv4 address"},
      {"join 10.0.0.300", "'10.0.0.300' is not a dotted IPv4 address"},
      {"join 1.2.3.4 5", "usage: join IP"},
      {"host now", "usage: host"},
      {"watch -1", "SECONDS must be 0 to 3600"},
      {"watch soon", "watch"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.linea);
    EXPECT_FALSE(consola.execute(c.linea));
    EXPECT_TRUE(m.log->contains(c.mensaje));
  }
  // Half a second of game time, enough for a wrongly started connection or scene load to show.
  m.run(30);
  EXPECT_EQ(m.world.activeSceneName(), "menu");
  EXPECT_EQ(m.world.findObjectOfType<AdministradorRed>(true)->rolRed(), "offline");
}

TEST(ComandosPartida, WithoutANetworkHostAndSearchShowTheAlert) {
  // With only the loopback address the device counts as having no network.
  MundoMenu m(1, {{"ip", "127.0.0.1"}});
  Console& consola = m.world.service<Console>();
  // The command itself succeeds: the lack of a network is told by a popup, as with the button, not
  // by a failed command.
  EXPECT_TRUE(consola.execute("host"));
  EXPECT_TRUE(consola.execute("search"));
  EXPECT_EQ(m.count("popup: alert"), 2);
  m.run(60);
  EXPECT_EQ(m.world.activeSceneName(), "menu");
}

TEST(ComandosPartida, HostAloneReachesTheWaitingRoomAndWatchRepeatsTheStatus) {
  MundoMenu m;
  Console& consola = m.world.service<Console>();
  ASSERT_TRUE(consola.execute("host_alone"));
  ASSERT_TRUE(m.runUntil([&] { return m.world.activeSceneName() == "salaEspera"; }, 2));
  ASSERT_TRUE(consola.execute("watch 1"));
  // 182 steps at 60 a second: three repeats of one second, two steps to spare, and the fourth
  // still far off.
  m.run(3 * 60 + 2);
  EXPECT_EQ(m.count("status: scene=salaEspera"), 3);
  EXPECT_TRUE(m.log->contains("role=host jugador=yes"));
  ASSERT_TRUE(consola.execute("watch 0"));
  // Two more seconds, in which a watch still running would add two lines.
  m.run(120);
  EXPECT_EQ(m.count("status: scene=salaEspera"), 3);
  ASSERT_TRUE(consola.execute("disconnect"));
  ASSERT_TRUE(m.runUntil([&] { return m.world.activeSceneName() == "menu"; }, 2));
  // Leaving on request is no lost connection, so no alert appears.
  EXPECT_EQ(m.count("popup: alert"), 0);
}

}  // namespace
}  // namespace rf
