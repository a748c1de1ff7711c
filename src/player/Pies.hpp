// Footsteps: the surface under the player (by the tag of what the feet touch) picks a pair of
// clips, played alternately as fast as they end while the player moves on the ground.
#pragma once

#include "platform/audio/audio_fields.hpp"
#include "platform/core/component.hpp"

#include <string_view>

namespace rf {

class AudioSource;
class CharacterController;
class ControladorJugador;

class Pies : public Component {
public:
  static constexpr const char* kTypeName = "Pies";
  static void describe(TypeBuilder<Pies>& b);

  enum class Superficie { Concreto, Ladrillo, Metal, Pasto, Vidrio, Agua, Madera, Tierra };
  // Any tag but the seven surfaces' is earth.
  static Superficie SuperficiePorEtiqueta(std::string_view etiqueta);

  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnControllerColliderHit(const ControllerColliderHit& hit) override;

  // The pair of clips of a surface.
  const ClipRef& primero(Superficie s) const;
  const ClipRef& segundo(Superficie s) const;

  ClipRef concreto1, concreto2, ladrillo1, ladrillo2, metal1, metal2, pasto1, pasto2, vidrio1, vidrio2, agua1, agua2,
      madera1, madera2, tierra1, tierra2;
  Ref<rf::AudioSource> AudioSource;  // child "pies"
  Ref<CharacterController> characterController;
  Ref<ControladorJugador> controladorJugador;

  Superficie superficie() const { return superficie_; }

private:
  Superficie superficie_ = Superficie::Concreto;
};

}  // namespace rf
