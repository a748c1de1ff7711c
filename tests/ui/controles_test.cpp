// The on-screen control layout: defaults stored once from the scene, moving by one finger,
// scaling by a pinch or the wheel within bounds, the layout kept across a restart, the reset.
#include "menu_ajustes.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/rect_transform.hpp"
#include "player/Controles.hpp"
#include "player/reglasControles.hpp"

namespace rf {
namespace {

using prueba::kMenu;

TEST(ReglasControles, PinchAndWheelScaleWithinBounds) {
  const struct {
    float escala, antes, ahora, esperada;
  } pellizcos[] = {
      {1, 100, 300, 1.2f},   // spreading enlarges
      {1, 300, 100, 0.8f},   // closing shrinks
      {1, 100, 2000, 1.8f},  // never above 1.8
      {1, 2000, 100, 0.6f},  // never below 0.6
      {0.6f, 100, 100, 0.6f},
  };
  for (const auto& p : pellizcos)
    EXPECT_NEAR(controles::escalaPellizco(p.escala, p.antes, p.ahora), p.esperada, 1e-5) << p.antes << " " << p.ahora;
  EXPECT_NEAR(controles::escalaRueda(1, 2), 1.1f, 1e-5);
  EXPECT_NEAR(controles::escalaRueda(1.75f, 5), 1.8f, 1e-5);
  EXPECT_NEAR(controles::escalaRueda(0.65f, -5), 0.6f, 1e-5);
}

class Disposicion : public prueba::MenuAjustes {
protected:
  Controles& controles() { return *mundo->world.findObjectOfType<Controles>(true); }
  GameObject& control(const char* n) { return *controles().control(n); }
  Vec2 pos(const char* n) {
    const Vec3 p = control(n).transform().position();
    return {p.x, p.y};
  }
  float escala(const char* n) { return control(n).transform().localScale().x; }
  Input& entrada() { return mundo->world.service<Input>(); }
  void abrir() { clic(kMenu + "Botones - personalizar/Button - controles"); }
  void salir() { clic("Canvas/EdicionControles/Button - listo"); }
  // One finger lands on the control, drags it to `a` and lifts.
  void arrastrar(const char* n, Vec2 a) {
    const Vec2 centro = control(n).getComponent<RectTransform>()->screenRect().center();
    entrada().touchBegan(3, centro);
    mundo->run(1);
    entrada().touchMoved(3, a);
    mundo->run(1);
    entrada().touchEnded(3, a);
    mundo->run(2);
  }
  void pellizcar(Vec2 a0, Vec2 b0, Vec2 a1, Vec2 b1) {
    entrada().touchBegan(5, a0);
    entrada().touchBegan(6, b0);
    mundo->run(1);
    entrada().touchMoved(5, a1);
    entrada().touchMoved(6, b1);
    mundo->run(1);
    entrada().touchEnded(5, a1);
    entrada().touchEnded(6, b1);
    mundo->run(2);
  }
};

TEST_F(Disposicion, EditingHidesTheMenuPutsTheControlsOnTopAndLeavingUndoesIt) {
  arrancar();
  abrir();
  EXPECT_TRUE(controles().modoEdicion);
  EXPECT_FALSE(mundo->at("Canvas - MasterCanvas")->activeSelf());
  EXPECT_EQ(mundo->at("Canvas")->getComponent<Canvas>()->sortingOrder, 10);
  salir();
  EXPECT_FALSE(controles().modoEdicion);
  EXPECT_TRUE(mundo->at("Canvas - MasterCanvas")->activeSelf());
  EXPECT_EQ(mundo->at("Canvas")->getComponent<Canvas>()->sortingOrder, 0);
  EXPECT_FALSE(mundo->at("Canvas/EdicionControles")->activeSelf());
  // Leaving stores the layout even when nothing moved.
  EXPECT_EQ(prefs().getFloat("brincarPosX", -1), pos("brincar").x);
  EXPECT_EQ(prefs().getFloat("granadasEscala", -1), 1.0f);
}

TEST_F(Disposicion, MovedAndScaledControlsAreKeptAcrossARestartAndTheResetReturnsTheScene) {
  arrancar();
  const Vec2 escenaBrincar = pos("brincar"), escenaZoom = pos("zoom");
  abrir();
  EXPECT_EQ(prefs().getInt("posicionesPredeterminadasGuardadas"), 1);
  EXPECT_EQ(prefs().getFloat("brincarPosXPredeterminado"), escenaBrincar.x);
  EXPECT_EQ(prefs().getFloat("brincarPosYPredeterminado"), escenaBrincar.y);
  arrastrar("brincar", {700, 500});
  EXPECT_EQ(pos("brincar"), (Vec2{700, 500}));
  EXPECT_EQ(pos("zoom"), escenaZoom);  // a finger landing elsewhere moves nothing
  // The tapped control stays the scale target: a pinch spreading 200 px more, then the wheel.
  pellizcar({800, 500}, {900, 500}, {700, 500}, {1000, 500});
  EXPECT_NEAR(escala("brincar"), 1.2f, 1e-4);
  EXPECT_EQ(pos("brincar"), (Vec2{700, 500}));  // two fingers never move it
  entrada().mouseWheel(20);
  mundo->run(1);
  EXPECT_NEAR(escala("brincar"), 1.8f, 1e-4);
  salir();

  arrancar();
  // The layout stands from the start, before the edit mode is opened again.
  EXPECT_EQ(pos("brincar"), (Vec2{700, 500}));
  EXPECT_NEAR(escala("brincar"), 1.8f, 1e-4);
  abrir();
  EXPECT_EQ(pos("brincar"), (Vec2{700, 500}));
  // Later openings never overwrite the defaults.
  EXPECT_EQ(prefs().getFloat("brincarPosXPredeterminado"), escenaBrincar.x);
  clic("Canvas/EdicionControles/Button - restablecer");
  EXPECT_EQ(pos("brincar"), escenaBrincar);
  EXPECT_EQ(escala("brincar"), 1.0f);
  // The reset is stored only on leaving.
  EXPECT_EQ(prefs().getFloat("brincarPosX"), 700.0f);
  salir();
  EXPECT_EQ(prefs().getFloat("brincarPosX"), escenaBrincar.x);
  EXPECT_EQ(prefs().getFloat("brincarEscala"), 1.0f);
}

TEST_F(Disposicion, EachButtonSelectsItsControl) {
  arrancar();
  abrir();
  float x = 0;
  for (const controles::Seleccion& s : controles::kSeleccion) {
    SCOPED_TRACE(s.boton);
    // Each selected control follows the finger there; the next finger lands on empty screen.
    x += 150;
    entrada().touchBegan(4, {x, 700 - x / 4});
    entrada().pressButton(s.boton, "prueba");
    mundo->run(1);
    EXPECT_EQ(controles().objSeleccionadoEscalar.get(), &control(s.control));
    entrada().releaseButton(s.boton, "prueba");
    entrada().touchEnded(4, {x, 700 - x / 4});
    mundo->run(2);
  }
}

}  // namespace
}  // namespace rf
