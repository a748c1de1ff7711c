// Settings and the control layout across two runs of the program on one preference folder:
// what the first run sets through the menus, the second finds again.
#include "../match/programa.hpp"

namespace {

// Runs the whole program with scripts passed through --exec, then judges it by its exit status and
// by patterns matched against its output. State passes from one run to the next through the
// preference folder named at launch: the settings test uses the same folder twice, while the face
// test writes a preference file before any process starts. The order is therefore fixed: prepare
// the script and folder, run to the end, then check the output.
const std::string kLista = "Canvas - MasterCanvas/View - ajustes/PanelAjustes/contenedor/lista/";
const std::string kMenu = "Canvas - MasterCanvas/View - menuPrincipal/";

class ProcesosAjustes : public rf::prueba::Programa {
protected:
  // One run to its end: its output, after checking its exit status.
  std::string correr(const std::string& args, const std::string& carpeta, int estado = 0) {
    FILE* p = lanzar(args, carpeta);
    EXPECT_NE(p, nullptr);
    // An ASSERT macro can't be used in a function that returns a value, so the null case is
    // reported above and left by hand, with empty output.
    if (!p) return {};
    std::string salida;
    EXPECT_EQ(terminar(p, salida), estado) << salida;
    return salida;
  }
};

TEST_F(ProcesosAjustes, SettingsFaceAndLayoutAreKeptAcrossARestart) {
  // The drag must come before the wheel, because the touched control stays the scale target after
  // the finger lifts. At 0.05 a notch, "wheel 4" takes the scale from 1 to 1.2. The click on
  // "listo" must precede "quit", since leaving the edit mode stores the layout.
  const std::string primera = guion(
      "primera.txt",
      "wait 0.5\nclick " + kMenu + "Botones/Button - ajustes\nslider 30 " + kLista + "Volumen/SliderVolumen\n" +
          "slider 0.75 " + kLista + "SensibilidadTouch/Slider\nslider 0.05 " + kLista + "SensibilidadMirilla/Slider\n" +
          "click " + kLista + "Fps/Interruptor\ndropdown 1 " + kLista + "Resolution/DropdownResolution\n" +
          "click Canvas - MasterCanvas/View - ajustes/Button - volver\n" +
          "click " + kMenu + "Botones - personalizar/Button - personalizacion\n" +
          "click Canvas - MasterCanvas/View - personalizacion/Perzonalizacion/horizontalSelector/botonIncrementar\n" +
          "click Canvas - MasterCanvas/View - personalizacion/Perzonalizacion/horizontalSelector/botonIncrementar\n" +
          "click Canvas - MasterCanvas/View - personalizacion/Button - volver\n" +
          "click " + kMenu + "Botones - personalizar/Button - controles\n" +
          "touch 7 began 1785 165\nwait 0.1\ntouch 7 moved 800 600\nwait 0.1\ntouch 7 ended 800 600\nwheel 4\nwait 0.1\n" +
          "click Canvas/EdicionControles/Button - listo\nquit\n");
  std::string salida = correr("--exec '" + primera + "'", "prefs");
  ASSERT_TRUE(imprimio(salida, 1, "ajustesGuardados!")) << salida;

  // "controls" and the "pref" lines come before any click, so they show what the start itself
  // restored. The settings view is opened only afterwards, to read the values it displays.
  const std::string segunda = guion(
      "segunda.txt", "wait 0.5\ncontrols\npref fps\npref rostro\npref resolucion\nclick " + kMenu +
                         "Botones/Button - ajustes\nget " + kLista + "Volumen/Valor\nget " + kLista +
                         "SensibilidadTouch/Valor\nget " + kLista + "SensibilidadMirilla/Valor\nquit\n");
  salida = correr("--exec '" + segunda + "'", "prefs");
  EXPECT_TRUE(imprimio(salida, 1, "control: brincar x=800 y=600 scale=1.2")) << salida;
  EXPECT_TRUE(imprimio(salida, 1, "pref fps = 30 \\(int\\)")) << salida;
  EXPECT_TRUE(imprimio(salida, 1, "pref rostro = 2 \\(int\\)")) << salida;
  EXPECT_TRUE(imprimio(salida, 1, "pref resolucion = 720p \\(medium\\) \\(string\\)")) << salida;
  EXPECT_TRUE(imprimio(salida, 1, "text: \"30\"")) << salida;
  EXPECT_TRUE(imprimio(salida, 1, "text: \"0.75\"")) << salida;
  EXPECT_TRUE(imprimio(salida, 1, "text: \"0.05\"")) << salida;
}

class ProcesosRostros : public ProcesosAjustes {
protected:
  // Leaves a preference file holding just the face, so 4 gives {"ints": {"rostro": 4}}. The folder
  // is created first because ofstream makes none, and the temporary stream closes at the end of
  // its statement, before a process can read the file.
  void rostroGuardado(const std::string& carpeta, int rostro) {
    std::filesystem::create_directories(dir_ / carpeta);
    std::ofstream(dir_ / carpeta / "prefs.json") << R"({"ints": {"rostro": )" << rostro << "}}";
  }
};

TEST_F(ProcesosRostros, AHostAndAClientProcessSeeEachOthersFaces) {
  const std::string ip = "127.0.0.219";
  rostroGuardado("host", 1);
  // The host waits for the client to disconnect before quitting, so the client can still list both
  // faces.
  rostroGuardado("cliente", 4);
  // Each looks once both faces have arrived, in whichever order: two fast processes keep no
  // common clock.
  const std::string host = guion("host.txt", "host\nwatch 0.25\nwaitfor players=2 60\nwatch 0\n" +
                                                 empezarEn("hangar") +
                                                 "waitfor shows rostro 60\n"
                                                 "waitfor shows rostro 60\nfaces\nwaitfor client disconnected 60\nquit\n");
  const std::string cliente = guion(
      "cliente.txt", "join " + ip + "\nwaitfor shows rostro 60\nwaitfor shows rostro 60\nfaces\nquit\n");
  const Salidas salidas = hostYCliente(ip, "--exec '" + host + "'", "--exec '" + cliente + "'");
  const std::string& salidaHost = salidas.host;
  const std::string& salidaCliente = salidas.cliente;
  // Both outputs must name both faces; " local" is optional here because it marks a different face
  // on each peer.
  for (const std::string* s : std::initializer_list<const std::string*>{&salidaHost, &salidaCliente}) {
    EXPECT_TRUE(imprimio(*s, 1, "face: [0-9]+ sprite=rostro1( local)?")) << *s;
    EXPECT_TRUE(imprimio(*s, 1, "face: [0-9]+ sprite=rostro4( local)?")) << *s;
  }
  EXPECT_TRUE(imprimio(salidaHost, 1, "face: [0-9]+ sprite=rostro1 local")) << salidaHost;
  EXPECT_TRUE(imprimio(salidaCliente, 1, "face: [0-9]+ sprite=rostro4 local")) << salidaCliente;
}

class ProcesosAnuncios : public ProcesosAjustes {};

// correr expects status 0 by default, so failed ad loads must not change how the program exits.
// The script waits 3 s before listing, by which time both units must have given up after five
// tries.
TEST_F(ProcesosAnuncios, TheFailureFlagDrivesAFailurePath) {
  const std::string guion1 = guion("ads.txt", "wait 3\nads\nquit\n");
  const std::string salida = correr("--ads-fail load --exec '" + guion1 + "'", "prefs");
  EXPECT_TRUE(imprimio(salida, 1, "Error loading Ad Unit: Interstitial_Android - NO_FILL - .*")) << salida;
  EXPECT_TRUE(imprimio(salida, 1, "ad: Interstitial_Android state=failed tries=5")) << salida;
  EXPECT_TRUE(imprimio(salida, 1, "ad: Rewarded_Android state=failed tries=5")) << salida;
}

}  // namespace
