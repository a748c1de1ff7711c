// The settings panel's rules as pure functions, and the defaults of every stored setting.
#pragma once

#include <string>

namespace rf::ajustes {

inline constexpr int kFpsAlto = 60, kFpsBajo = 30;
inline constexpr float kVolumenDefecto = 70;
inline constexpr float kSensibilidadTouchDefecto = 0.3f;
inline constexpr float kSensibilidadMirillaDefecto = 0.03f;
inline constexpr float kSilencioDb = -80;

// Mixer level for a slider volume: 0 is silence, 1..100 map to -29.6..+10 dB.
float nivelVolumenDb(float volumen);
// The frame rate the switch stands for.
inline int fpsDelInterruptor(bool encendido) { return encendido ? kFpsAlto : kFpsBajo; }
// A slider value as its readout shows it (the shortest decimal that reads back the same).
std::string textoDecimal(float valor);

}  // namespace rf::ajustes
