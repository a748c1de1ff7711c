// RGBA images and PNG files through stb (the library already holds the implementations).
#include "platform/render/image.hpp"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rf::render {

namespace {

// Holds RGBA8 pictures and moves them to and from PNG files through stb. Rows run bottom first in
// memory but top first in a file, so writePng and readPng both reverse the row order. Colours are
// clamped to 0..1 and rounded to bytes when stored, so a value read back can differ slightly from
// the one set.
std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::lround(math::clamp01(v) * 255.0f)); }

}  // namespace

Image::Image(int w, int h, Color fill) : width(std::max(w, 0)), height(std::max(h, 0)) {
  // The members already hold the sizes with negatives raised to 0. Widening before the
  // multiplication keeps large pictures from overflowing int.
  rgba.resize(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) setPixel(x, y, fill);
}

Color Image::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
  // Four bytes per pixel, row by row: in a picture 10 wide, (3, 2) starts at byte (2 * 10 + 3) * 4
  // = 92.
  const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Image::setPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  p[0] = toByte(c.r);
  p[1] = toByte(c.g);
  p[2] = toByte(c.b);
  p[3] = toByte(c.a);
}

std::string writePng(const Image& image, const std::string& path) {
  if (image.empty()) return "nothing to write";
  // A negative stride walks the rows from the last one (the top) to the first.
  const int stride = image.width * 4;
  // For 100x50 the stride is 400 and the last row starts at byte 19600. The empty check above
  // guarantees there is a last row.
  const std::uint8_t* top = image.rgba.data() + static_cast<std::size_t>(image.height - 1) * stride;
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, top, -stride))
    return "cannot write " + path;
  return {};
}

Image readPng(const std::string& path, std::string* error) {
  int w = 0, h = 0, channels = 0;
  // The final 4 asks stb for four channels whatever the file holds, which the copy below relies
  // on; channels receives the file's own count.
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) {
    if (error) *error = path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unreadable");
    return {};
  }
  Image img;
  img.width = w;
  img.height = h;
  img.rgba.resize(static_cast<std::size_t>(w) * h * 4);
  const std::size_t stride = static_cast<std::size_t>(w) * 4;
  for (int y = 0; y < h; ++y)  // the file's top row becomes our last
    std::memcpy(&img.rgba[static_cast<std::size_t>(h - 1 - y) * stride], data + y * stride, stride);
  // The pixels were copied into img, so stb's buffer is released here; the failure path above has
  // none to free.
  stbi_image_free(data);
  return img;
}

}  // namespace rf::render
