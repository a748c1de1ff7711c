// An RGBA8 picture in memory, with its first row at the bottom (as GL reads pixels), and PNG
// files in and out.
#pragma once

#include "platform/math/math.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace rf::render {

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, bottom row first

  Image() = default;
  Image(int w, int h, Color fill = Color::clear());
  bool empty() const { return width <= 0 || height <= 0; }
  // (x, y) from the bottom-left corner; out-of-range reads transparent black.
  Color pixel(int x, int y) const;
  void setPixel(int x, int y, Color c);
};

// Writes a PNG (top row first, as files have it). Returns an error text, empty on success.
std::string writePng(const Image& image, const std::string& path);
// Reads any PNG into RGBA; an empty image and `error` set when it cannot.
Image readPng(const std::string& path, std::string* error = nullptr);

}  // namespace rf::render
