// The control layout's rules: the eleven controls and their keys, and the pinch scale.
#pragma once

#include "platform/math/math.hpp"

#include <array>
#include <string>

namespace rf::controles {

inline constexpr float kEscalaMin = 0.6f, kEscalaMax = 1.8f;
inline constexpr float kVelocidadEscala = 0.001f;  // scale per pixel of pinch
inline constexpr float kEscalaPorMuesca = 0.05f;    // scale per notch of the mouse wheel

// The controls in the order they are stored and loaded.
inline constexpr std::array<const char*, 11> kNombres = {
    "dispararPrincipal", "dispararSecundario", "brincar", "agacharse", "zoom", "recargar",
    "cambiarArma", "equipar", "volar", "especial", "granadas"};

std::string clavePosX(const std::string& control);
std::string clavePosY(const std::string& control);
std::string claveEscala(const std::string& control);
std::string clavePosXPredeterminado(const std::string& control);
std::string clavePosYPredeterminado(const std::string& control);

// The control a virtual button selects in edit mode, or nullptr; tested in this order.
struct Seleccion {
  const char* boton;
  const char* control;
};
inline constexpr std::array<Seleccion, 12> kSeleccion = {{
    {"Disparar", "dispararPrincipal"}, {"DispararSecundario", "dispararSecundario"}, {"Brincar", "brincar"},
    {"Zoom", "zoom"}, {"Recargar", "recargar"}, {"CambiarArma", "cambiarArma"}, {"Equipar", "equipar"},
    {"Volar", "volar"}, {"Especial", "especial"}, {"LanzarGranada", "granadas"}, {"CambiarGranada", "granadas"},
    {"Agacharse", "agacharse"}}};

// The scale after a pinch from two fingers `antes` apart to `ahora` apart (pixels): spreading
// enlarges, within the bounds.
float escalaPellizco(float escala, float antes, float ahora);
// The scale after `muescas` of the mouse wheel, within the same bounds.
float escalaRueda(float escala, float muescas);

}  // namespace rf::controles
