// The settings view: volume, frame rate, touch-look and scope sensitivities and resolution,
// loaded into its controls when the view opens and stored on the "guardarAjustes" event.
#pragma once

#include "platform/audio/audio_fields.hpp"
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"

#include <string>
#include <vector>

namespace rf {

class AdministradorRed;
class Dropdown;
class Slider;
class Text;
class Toggle;

class PanelAjustes : public Component {
public:
  static constexpr const char* kTypeName = "PanelAjustes";
  static void describe(TypeBuilder<PanelAjustes>& b);

  float volumenDefecto = 70;
  float sensibilidadDefectoMouse = 3;  // the pointer row is not offered (removed on wake)
  float sensibilidadDefectoTouch = 0.3f;
  float sensibilidadMirillaDefecto = 0.03f;
  Ref<Toggle> fps;                         // on = 60 frames per second, off = 30
  std::vector<Ref<GameObject>> ImagenesSonido;  // 0 muted icon, 1 sound icon
  Ref<Text> txtVolumen;
  AudioMixerRef audioMixer;                // "value": master level in dB; the world's mixer when unset
  Ref<Slider> sliderVolumen;
  Ref<Slider> Sensibilidad;
  Ref<Slider> SensibilidadTouch;
  Ref<Slider> SensibilidadMirilla;
  Ref<Text> txtSensibilidad, txtSensibilidadTouch, txtSensibilidadMirilla;
  bool volumenAjustado = false;
  Ref<Dropdown> _DropdownResolucion;
  Ref<AdministradorRed> administradorRed;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  void CambioVolumen(float valor);
  void CambioSensibilidad(float valor);
  void CambioSensibilidadTouch(float valor);
  void CambioSensibilidadMirilla(float valor);
  void CargarAjustesGeneral();
  void GuardarAjustesGeneral();
  void RestablecerAjustesGeneral();
  void AjustarFps(int fps);
  void ClickControlesConduciendo() {}
  void GuardarAjustes(const std::string& evento);
  void OnDropDownResolutionValueChange(int opcion);

  // The stored volume on the mixer. The view starts hidden, so its own start may come late;
  // the match settings call this when the menu first wakes, so the stored volume is heard at once.
  static void AplicarVolumenGuardado(World& world);

private:
  void nivelMezclador(float volumen);
  SubscriptionId eventos_ = 0;
};

}  // namespace rf
