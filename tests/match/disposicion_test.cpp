// The menus' layout on a phone-shaped and on desktop screens: every view's widgets lie on the
// screen, and no two controls a player touches overlap.
#include "mundo_juego.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/dropdown.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_service.hpp"
#include "platform/ui/ui_views.hpp"

namespace rf {
namespace {

using prueba::MundoMenu;

void visibles(GameObject& go, std::vector<GameObject*>& out) {
  if (!go.activeSelf()) return;
  if (go.getComponent<RectTransform>() && uiVisibility(go).visible) out.push_back(&go);
  for (Transform* ch : go.transform().children()) visibles(ch->gameObject(), out);
}

bool solapan(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width - 0.5f && b.x < a.x + a.width - 0.5f && a.y < b.y + b.height - 0.5f &&
         b.y < a.y + a.height - 0.5f;
}

TEST(Disposicion, EveryViewFitsTheScreenWithoutOverlappingControls) {
  const struct {
    const char* vista;
    const char* evento;
  } vistas[] = {{"View - menuPrincipal", "cambiarAMenuPrincipal"},
                {"View - salaEspera", "cambiarASalaEspera"},
                {"View - BuscandoPartida", "cambiarBuscandoPartida"},
                {"View - ajustes", "cambiarAjustes"},
                {"View - pausa", "conectado"}};
  for (const char* pantalla : {"2400x1080", "1920x1080", "1280x720", "1280x800"}) {
    MundoMenu m(1, {{"screen", pantalla}});
    const ScreenSize s = screenSize(m.world);
    for (const auto& v : vistas) {
      SCOPED_TRACE(std::string(v.vista) + " on " + pantalla + " (" + std::to_string(s.width) + "x" +
                   std::to_string(s.height) + ")");
      m.world.service<UiViews>().raiseEvent(v.evento);
      m.run(1);
      GameObject* vista = m.at(std::string("Canvas - MasterCanvas/") + v.vista);
      ASSERT_TRUE(vista->activeSelf());
      std::vector<GameObject*> objetos;
      visibles(*vista, objetos);
      std::vector<std::pair<GameObject*, Rect>> controles;
      for (GameObject* go : objetos) {
        const Rect r = go->getComponent<RectTransform>()->screenRect();
        EXPECT_GE(r.x, -0.5f) << go->path();
        EXPECT_GE(r.y, -0.5f) << go->path();
        EXPECT_LE(r.x + r.width, s.width + 0.5f) << go->path();
        EXPECT_LE(r.y + r.height, s.height + 0.5f) << go->path();
        if (go->getComponent<Button>() || go->getComponent<Dropdown>()) controles.emplace_back(go, r);
      }
      for (std::size_t i = 0; i < controles.size(); ++i)
        for (std::size_t j = i + 1; j < controles.size(); ++j) {
          if (controles[j].first->transform().isChildOf(controles[i].first->transform())) continue;
          EXPECT_FALSE(solapan(controles[i].second, controles[j].second))
              << controles[i].first->path() << " and " << controles[j].first->path();
        }
    }
  }
}

}  // namespace
}  // namespace rf
