// The menus' layout from 4:3 to 21:9, phone-shaped screens included: every view's widgets lie on
// the screen, no two controls a player touches overlap, and no label runs into another label or
// into a control.
#include "mundo_juego.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/dropdown.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_service.hpp"
#include "platform/ui/ui_views.hpp"

namespace rf {
namespace {

using prueba::MundoMenu;

// Collects depth first, parent before child. An inactive object cuts off its whole branch, while
// an active one that has no RectTransform or is not visible is only left out itself: its children
// are still examined.
void visibles(GameObject& go, std::vector<GameObject*>& out) {
  if (!go.activeSelf()) return;
  if (go.getComponent<RectTransform>() && uiVisibility(go).visible) out.push_back(&go);
  for (Transform* ch : go.transform().children()) visibles(ch->gameObject(), out);
}

bool parientes(GameObject& a, GameObject& b) {
  return a.transform().isChildOf(b.transform()) || b.transform().isChildOf(a.transform());
}

// Rectangles must intrude on each other by more than half a unit on both axes, so neighbours that
// merely touch, or differ by rounding, pass. With a spanning x 0 to 100, a b starting at 99.5 does
// not overlap it, but one starting at 99 does.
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
  for (const char* pantalla :
       {"800x600", "1024x768", "1280x800", "1280x720", "1920x1080", "2400x1080", "2560x1080"}) {
    // Each screen shape gets a world of its own, so no layout is carried over from the previous
    // size.
    MundoMenu m(1, {{"screen", pantalla}});
    const ScreenSize s = screenSize(m.world);
    for (const auto& v : vistas) {
      SCOPED_TRACE(std::string(v.vista) + " on " + pantalla + " (" + std::to_string(s.width) + "x" +
                   std::to_string(s.height) + ")");
      m.world.service<UiViews>().raiseEvent(v.evento);
      m.run(1);
      GameObject* vista = m.at(std::string("Canvas - MasterCanvas/") + v.vista);
      // Needed before collecting: an inactive view would give an empty list, and every check below
      // would pass without testing anything.
      ASSERT_TRUE(vista->activeSelf());
      std::vector<GameObject*> objetos;
      visibles(*vista, objetos);
      std::vector<std::pair<GameObject*, Rect>> controles;
      std::vector<std::pair<GameObject*, Rect>> etiquetas;
      for (GameObject* go : objetos) {
        const Rect r = go->getComponent<RectTransform>()->screenRect();
        EXPECT_GE(r.x, -0.5f) << go->path();
        EXPECT_GE(r.y, -0.5f) << go->path();
        EXPECT_LE(r.x + r.width, s.width + 0.5f) << go->path();
        EXPECT_LE(r.y + r.height, s.height + 0.5f) << go->path();
        // Only buttons and drop-downs count as controls. Other widgets are held to the screen
        // limits alone, unless they carry text, and an empty text is not treated as a label.
        if (go->getComponent<Button>() || go->getComponent<Dropdown>()) controles.emplace_back(go, r);
        if (auto* t = go->getComponent<Text>(); t && !t->text.empty()) etiquetas.emplace_back(go, r);
      }
      for (std::size_t i = 0; i < controles.size(); ++i)
        for (std::size_t j = i + 1; j < controles.size(); ++j) {
          // One direction is enough: the list holds parents before their children, so a nested
          // control can only be the later of the two.
          if (controles[j].first->transform().isChildOf(controles[i].first->transform())) continue;
          EXPECT_FALSE(solapan(controles[i].second, controles[j].second))
              << controles[i].first->path() << " and " << controles[j].first->path();
        }
      // A label may sit on its own control (a button's caption), never on another one.
      for (std::size_t i = 0; i < etiquetas.size(); ++i) {
        for (std::size_t j = i + 1; j < etiquetas.size(); ++j)
          if (!parientes(*etiquetas[i].first, *etiquetas[j].first)) {
            EXPECT_FALSE(solapan(etiquetas[i].second, etiquetas[j].second))
                << etiquetas[i].first->path() << " and " << etiquetas[j].first->path();
          }
        // Labels are compared with the whole control list, not just with later entries, because
        // the two lists are independent.
        for (const auto& [control, r] : controles)
          if (!parientes(*etiquetas[i].first, *control)) {
            EXPECT_FALSE(solapan(etiquetas[i].second, r)) << etiquetas[i].first->path() << " and " << control->path();
          }
      }
    }
  }
}

}  // namespace
}  // namespace rf
