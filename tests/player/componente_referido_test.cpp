// Component references in data: resolved to the named component of the named object, carried
// over to the copy when a template is instantiated, refused with a clear message when wrong.
#include "../match/mundo_juego.hpp"
#include "player/ComponenteReferido.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

namespace rf {
namespace {

using prueba::CarpetaAssets;
using prueba::MundoJuego;

// Test component whose one described field is a vector of references, so loading it reads a JSON
// array of ComponenteReferido values.
class Lista : public Component {
public:
  static constexpr const char* kTypeName = "Lista";
  static void describe(TypeBuilder<Lista>& b) { b.field("componentes", &Lista::componentes); }
  std::vector<ComponenteReferido> componentes;
};

// Static, so it is built once and outlives the worlds that are given its address. Lista is added
// to a copy, leaving the game's own registry as it was.
const ComponentRegistry& registro() {
  static const ComponentRegistry r = [] {
    ComponentRegistry copy = prueba::registroJuego();
    copy.add<Lista>();
    return copy;
  }();
  return r;
}

TEST(ComponenteReferido, ResolvesByPathAndTypeAndFollowsInstantiation) {
  CarpetaAssets assets;
  assets.plantilla("jugador", R"({"name": "jugador", "components": [{"type": "Lista", "componentes": [
      {"object": "./root", "component": "Text"}, {"object": ".", "component": "Image"}]}, {"type": "Image"}],
      "children": [{"name": "root", "components": [{"type": "Image"}, {"type": "Text"}]}]})");
  MundoJuego m(assets.path(), 1, {}, &registro());
  Template t = m.world.loadTemplate("jugador");
  ASSERT_TRUE(t);
  GameObject* a = m.world.instantiate(t);
  GameObject* b = m.world.instantiate(t);
  // Each instance is compared with its own objects, so a reference still bound to the template or
  // to the other copy fails. Player and root both carry an Image, so "." must stop at the player.
  for (GameObject* go : {a, b}) {
    auto& refs = go->getComponent<Lista>()->componentes;
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs[0].get(), go->transform().find("root")->gameObject().getComponent<Text>());
    EXPECT_EQ(refs[1].get(), go->getComponent<Image>());
  }
}

TEST(ComponenteReferido, WrongDataIsRefusedNamingTheProblem) {
  struct Caso {
    const char* valor;
    const char* mensaje;
  };
  // In order: a bare string, an object without the component key, a component the named object
  // lacks, and a path leading to no object.
  const Caso casos[] = {
      {R"("./root")", "expected {\"object\": PATH"},
      {R"({"object": "./root"})", "expected {\"object\": PATH"},
      {R"({"object": "./root", "component": "Camera"})", "no component 'Camera'"},
      {R"({"object": "./nada", "component": "Text"})", "nada"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.valor);
    CarpetaAssets assets;
    // The value is spliced in as raw JSON, which is why the first case carries its own quotes.
    assets.escena("s", std::string(R"({"objects": [{"name": "jugador", "components": [{"type": "Lista", "componentes": [)") +
                           c.valor + R"(]}], "children": [{"name": "root", "components": [{"type": "Text"}]}]}]})");
    MundoJuego m(assets.path(), 1, {}, &registro());
    EXPECT_FALSE(m.world.loadSceneNow("s"));
    EXPECT_TRUE(m.log->contains(c.mensaje));
    EXPECT_TRUE(m.log->contains("jugador"));
  }
}

}  // namespace
}  // namespace rf
