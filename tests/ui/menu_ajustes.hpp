// A menu world whose preferences live in a folder of the test, so that a second world on the
// same folder plays the game started again; with helpers to click and read the settings view.
#pragma once

#include "../match/mundo_juego.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_service.hpp"

#include <memory>

namespace rf::prueba {

inline const std::string kAjustes = "Canvas - MasterCanvas/View - ajustes/";
inline const std::string kLista = kAjustes + "PanelAjustes/contenedor/lista/";
inline const std::string kMenu = "Canvas - MasterCanvas/View - menuPrincipal/";

class MenuAjustes : public testing::Test {
protected:
  // A fresh start of the game on the test's preference folder.
  MundoMenu& arrancar(std::map<std::string, std::string> settings = {}) {
    mundo.reset();  // the last run saves on its way out, as quitting the game does
    settings["prefs-dir"] = carpeta.path.string();
    mundo = std::make_unique<MundoMenu>(1, std::move(settings));
    return *mundo;
  }
  void clic(const std::string& ruta) {
    GameObject* go = mundo->at(ruta);
    ASSERT_NE(go, nullptr) << ruta;
    std::string why;
    ASSERT_TRUE(mundo->world.service<UiService>().click(*go, why)) << ruta << ": " << why;
    mundo->run(1);
  }
  std::string texto(const std::string& ruta) {
    GameObject* go = mundo->at(ruta);
    return go && go->getComponent<Text>() ? go->getComponent<Text>()->text : "<none>";
  }
  PreferenceStore& prefs() { return mundo->world.service<Preferences>(); }

  testing_support::TempDir carpeta{"rf_ajustes"};
  std::unique_ptr<MundoMenu> mundo;
};

}  // namespace rf::prueba
