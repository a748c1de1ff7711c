// Seeded link faults; see fault_simulator.hpp.
#include "platform/net/fault_simulator.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace rf::net {

// Decides the fate of datagrams from a seeded generator: whether one is lost or doubled, and when
// each copy falls due. Everything draws on one shared state in call order, so the same settings,
// times and sequence of calls give the same faults again. Configuring restarts that sequence. The
// settings also convert to and from a line of key=value words.
void FaultSimulator::configure(const FaultSettings& settings) {
  settings_ = settings;
  state_ = settings.seed ^ 0x9e3779b97f4a7c15ull;
}

std::uint64_t FaultSimulator::next() {
  // splitmix64: small, fast and good enough to pick which datagrams suffer.
  std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, so the result reaches 0 but stays
// below 1.
double FaultSimulator::uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

// At 100 this is always true, as the draw stays below 1. At 0 it takes no draw, so turning a fault
// on shifts the later draws.
bool FaultSimulator::chance(float percent) { return percent > 0 && uniform() * 100.0 < percent; }

std::uint64_t FaultSimulator::delayed(std::uint64_t nowMs) {
  double d = settings_.delayMs;
  if (settings_.jitterMs > 0) d += (uniform() * 2 - 1) * settings_.jitterMs;
  // The extra wait lets later datagrams overtake: with jitter 20 it adds 1 to 71 ms.
  if (chance(settings_.reorderPercent)) d += 1 + uniform() * (settings_.jitterMs + 50);
  // Jitter larger than the delay can make the sum negative, which must not reach the unsigned
  // cast.
  return nowMs + static_cast<std::uint64_t>(std::max(0.0, std::round(d)));
}

// Zero copies means lost. A duplicate draws its own delay, so it may fall due before the first
// copy.
Fate FaultSimulator::decide(std::uint64_t nowMs) {
  Fate f;
  if (chance(settings_.lossPercent)) return f;
  f.dueMs[f.copies++] = delayed(nowMs);
  if (chance(settings_.duplicatePercent)) f.dueMs[f.copies++] = delayed(nowMs);
  return f;
}

std::uint64_t FaultSimulator::repairedDue(std::uint64_t nowMs) {
  // A lost copy is noticed after about one round trip and sent again.
  const auto retry = static_cast<std::uint64_t>(2 * settings_.worstDelayMs() + 20);
  std::uint64_t start = nowMs;
  // The bound ends the loop at 100 % loss. With a retry of 100 ms, two losses start the delay at
  // now + 200.
  for (int tries = 0; tries < 64 && chance(settings_.lossPercent); ++tries) start += retry;
  return delayed(start);
}

std::optional<FaultSettings> FaultSettings::parse(std::string_view text, std::string& error) {
  FaultSettings s;
  std::istringstream in{std::string(text)};
  std::string word;
  while (in >> word) {
    if (word == "off") continue;
    const auto eq = word.find('=');
    if (eq == std::string::npos) {
      error = "expected key=value, got \"" + word + "\"";
      return std::nullopt;
    }
    const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
    // Parsed apart from the rest because a float cannot hold every 64-bit seed.
    if (key == "seed") {
      std::uint64_t v = 0;
      auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
      if (ec != std::errc() || p != value.data() + value.size()) {
        error = "seed must be a whole number, got \"" + value + "\"";
        return std::nullopt;
      }
      s.seed = v;
      continue;
    }
    float v = 0;
    auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    // Trailing text such as "5ms" is refused, and so are "inf" and "nan", which from_chars
    // accepts.
    if (ec != std::errc() || p != value.data() + value.size() || !std::isfinite(v) || v < 0) {
      error = key + " must be a number of at least 0, got \"" + value + "\"";
      return std::nullopt;
    }
    const bool percent = key == "loss" || key == "dup" || key == "reorder";
    if (percent && v > 100) {
      error = key + " is a percentage (0 to 100), got \"" + value + "\"";
      return std::nullopt;
    }
    if (!percent && v > 60000) {
      error = key + " is in milliseconds (at most 60000), got \"" + value + "\"";
      return std::nullopt;
    }
    if (key == "loss") s.lossPercent = v;
    else if (key == "delay") s.delayMs = v;
    else if (key == "jitter") s.jitterMs = v;
    else if (key == "dup") s.duplicatePercent = v;
    else if (key == "reorder") s.reorderPercent = v;
    else {
      error = "unknown key \"" + key + "\" (loss, delay, jitter, dup, reorder, seed)";
      return std::nullopt;
    }
  }
  return s;
}

std::string FaultSettings::text() const {
  // The seed is not written in this case.
  if (!active()) return "off";
  std::ostringstream out;
  out << "loss=" << lossPercent << " delay=" << delayMs << " jitter=" << jitterMs
      << " dup=" << duplicatePercent << " reorder=" << reorderPercent << " seed=" << seed;
  return out.str();
}

}  // namespace rf::net
