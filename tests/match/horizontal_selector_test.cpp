// The numeric stepper: bounds, enabling and disabling, and the reset each time it is enabled.
#include "mundo_juego.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "ui/horizontalSelector.hpp"

namespace rf {
namespace {

using prueba::CarpetaAssets;
using prueba::MundoJuego;

// The %s is replaced by cargar before loading. The child names matter: the tests reach the value
// and the buttons by path, and the selector finds its background under the name "fondo".
const char* kSelector = R"({"objects": [{"name": "horizontalSelector", "components": [
    {"type": "horizontalSelector", "text": "./valor", "minimo": 0, "maximo": 8}], "children": [
    {"name": "fondo", "components": [{"type": "Image"}]},
    {"name": "botonIncrementar", "components": [{"type": "Image"}]},
    {"name": "botonDecrementar", "components": [{"type": "Image"}]},
    {"name": "valor", "components": [{"type": "Text", "text": "%s"}]}]}]})";

class Selector : public testing::Test {
protected:
  // Without a background the child is renamed, not removed, so the scene differs only in that
  // name. The lengths 2 and 7 are those of %s and of "fondo" with its quotes.
  horizontalSelector* cargar(const char* inicial, bool conFondo = true) {
    std::string json(kSelector);
    json.replace(json.find("%s"), 2, inicial);
    if (!conFondo) json.replace(json.find("\"fondo\""), 7, "\"otro\"");
    assets.escena("s", json);
    m = std::make_unique<MundoJuego>(assets.path());
    // Not a fatal assertion, because those cannot be used in a function that returns a value.
    EXPECT_TRUE(m->world.loadSceneNow("s"));
    return m->world.findObjectOfType<horizontalSelector>();
  }
  std::string texto() { return m->world.findByPath("horizontalSelector/valor")->getComponent<Text>()->text; }
  // True only if both buttons are active; a single hidden one makes it false.
  bool botonesVisibles() {
    return m->world.findByPath("horizontalSelector/botonIncrementar")->activeSelf() &&
           m->world.findByPath("horizontalSelector/botonDecrementar")->activeSelf();
  }
  // Declared before the world so that it is destroyed after it: the world loads its scenes from
  // this folder.
  CarpetaAssets assets;
  std::unique_ptr<MundoJuego> m;
};

TEST_F(Selector, StepsStayWithinTheBounds) {
  horizontalSelector* s = cargar("7");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->valor(), 7);
  s->Increment();
  s->Increment();
  EXPECT_EQ(s->valor(), 8);
  EXPECT_EQ(texto(), "8");
  for (int i = 0; i < 10; ++i) s->Decrement();
  EXPECT_EQ(s->valor(), 0);
  // Direct assignment is clamped like the steps: 42 becomes the maximum, 8, in both the value and
  // the text.
  s->AsignarValor(42);
  EXPECT_EQ(s->valor(), 8);
  EXPECT_EQ(texto(), "8");
}

TEST_F(Selector, DisabledItReadsZeroAndIgnoresItsButtonsUntilEnabled) {
  horizontalSelector* s = cargar("3");
  s->Deshabilitar();
  EXPECT_FALSE(s->habilitado);
  EXPECT_EQ(s->valor(), 0);
  EXPECT_EQ(texto(), "0");
  EXPECT_FALSE(botonesVisibles());
  EXPECT_EQ(s->fondo->color, Color::grey());
  // The step is ignored, not remembered: the value is still 0 after enabling, and only the next
  // step makes it 1.
  s->Increment();
  EXPECT_EQ(s->valor(), 0);
  s->Habilitar();
  EXPECT_TRUE(s->habilitado);
  EXPECT_TRUE(botonesVisibles());
  EXPECT_EQ(s->fondo->color, Color::white());
  EXPECT_EQ(s->valor(), 0);  // enabling does not restore the value
  s->Increment();
  EXPECT_EQ(s->valor(), 1);
}

TEST_F(Selector, WithoutABackgroundEnablingAndDisablingDoNothing) {
  horizontalSelector* s = cargar("3", false);
  s->Deshabilitar();
  // The flag stays true as well, so without a background the selector keeps its value, its buttons
  // and its enabled state.
  EXPECT_TRUE(s->habilitado);
  EXPECT_EQ(s->valor(), 3);
  EXPECT_TRUE(botonesVisibles());
}

TEST_F(Selector, EachEnablingRestoresTheInitialValue) {
  horizontalSelector* s = cargar("2");
  s->Increment();
  // Switching the object off and on discards the step to 3 and returns to the 2 read from the
  // scene, unlike Habilitar, which leaves the value alone.
  s->gameObject().setActive(false);
  s->gameObject().setActive(true);
  EXPECT_EQ(s->valor(), 2);
  EXPECT_EQ(texto(), "2");
}

TEST_F(Selector, AnInitialTextThatIsNoNumberReadsZero) {
  horizontalSelector* s = cargar("ocho");
  EXPECT_EQ(s->valor(), 0);
  // Falling back to 0 leaves the selector usable: stepping goes on from there.
  s->Increment();
  EXPECT_EQ(s->valor(), 1);
}

}  // namespace
}  // namespace rf
