/*
 * Derives each control's setting keys by adding a suffix to its name, and computes clamped scales
 * for pinch and wheel.
 */
#include "player/reglasControles.hpp"

#include <algorithm>

namespace rf::controles {

std::string clavePosX(const std::string& c) { return c + "PosX"; }
std::string clavePosY(const std::string& c) { return c + "PosY"; }
std::string claveEscala(const std::string& c) { return c + "Escala"; }
std::string clavePosXPredeterminado(const std::string& c) { return c + "PosXPredeterminado"; }
std::string clavePosYPredeterminado(const std::string& c) { return c + "PosYPredeterminado"; }

// The minus signs cancel: from 100 to 300 pixels apart, -200 * -0.001 adds 0.2 to the scale.
float escalaPellizco(float escala, float antes, float ahora) {
  return std::clamp(escala + (antes - ahora) * -kVelocidadEscala, kEscalaMin, kEscalaMax);
}

float escalaRueda(float escala, float muescas) {
  return std::clamp(escala + muescas * kEscalaPorMuesca, kEscalaMin, kEscalaMax);
}

}  // namespace rf::controles
