// Sprite pictures from files or drawn in code.
#include "platform/render/sprite_pictures.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

namespace rf::render {

namespace {

// Coverage of a shape given as a signed distance (negative inside, in pixels).
float coverage(float distance) { return math::clamp01(0.5f - distance); }

// Samples at pixel centres, hence the added 0.5. Every pixel is white and only its alpha varies.
Image shape(int size, const std::function<float(float x, float y)>& alpha) {
  Image img(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) img.setPixel(x, y, {1, 1, 1, alpha(float(x) + 0.5f, float(y) + 0.5f)});
  return img;
}

// Projects p onto the line and clamps to the segment, so the ends come out round. The points a and
// b must differ, or the division is by zero.
float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a;
  float t = math::clamp01(glm::dot(p - a, ab) / glm::dot(ab, ab));
  return glm::length(p - (a + ab * t));
}

}  // namespace

Image builtInShape(std::string_view name, int size) {
  // The radius stays one pixel short of the edge to leave room for the soft rim: size 128 gives
  // centre 64 and radius 63.
  const float c = float(size) * 0.5f, r = float(size) * 0.5f - 1;
  auto dist = [c](float x, float y) { return std::hypot(x - c, y - c); };
  if (name == "circle") return shape(size, [&](float x, float y) { return coverage(dist(x, y) - r); });
  if (name == "ring") {
    const float thick = float(size) * 0.08f;
    // thick is half the band's width: at size 128 it is 10.24, so the ring runs from radius 42.52
    // to 63.
    return shape(size, [&](float x, float y) { return coverage(std::abs(dist(x, y) - (r - thick)) - thick); });
  }
  if (name == "softCircle")
    return shape(size, [&](float x, float y) {
      float t = math::clamp01(1 - dist(x, y) / r);
      // A smoothstep fade, 1 at the centre and 0 from the rim outwards, with no visible crease at
      // either end.
      return t * t * (3 - 2 * t);
    });
  if (name == "triangle")  // pointing up
    return shape(size, [&](float x, float y) {
      const float s = float(size);
      // The smaller of the distances above the base and inside the sides wins: at size 100 the
      // base is at y = 10, 40 wide each way, and the tip at y = 90.
      return math::clamp01(std::min(y - s * 0.1f, (s * 0.9f - y) * 0.5f - std::abs(x - c)));
    });
  if (name == "check")
    return shape(size, [&](float x, float y) {
      const float s = float(size), w = s * 0.07f;
      Vec2 p{x, y}, a{s * 0.18f, s * 0.52f}, b{s * 0.42f, s * 0.26f}, e{s * 0.84f, s * 0.76f};
      // The minimum joins the two strokes into one shape, and w is half their thickness.
      return coverage(std::min(segmentDistance(p, a, b), segmentDistance(p, b, e)) - w);
    });
  return {};
}

Image spritePicture(const std::string& assetsDir, std::string_view name, std::string* error) {
  // These names give an empty image without a file lookup and leave error untouched.
  if (name.empty() || name.find("..") != std::string_view::npos || name.front() == '/') return {};
  const std::filesystem::path file = std::filesystem::path(assetsDir) / "sprites" / (std::string(name) + ".png");
  std::error_code ec;
  // A file wins over a built-in shape of the same name, even when it cannot be read.
  if (std::filesystem::exists(file, ec)) return readPng(file.string(), error);
  return builtInShape(name);
}

}  // namespace rf::render
