// Named GPU textures for sprites and UI images: defined from images in memory, or fetched once
// through a resolver (pictures generated or read from the assets) the first time a name is used.
#pragma once

#include "platform/render/image.hpp"
#include "platform/window/gl_objects.hpp"
#include "platform/window/line_sink.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace rf {

class TextureStore {
public:
  // Returns an empty image for a name it does not know.
  using Resolver = std::function<render::Image(std::string_view name)>;

  explicit TextureStore(LineSink log) : log_(std::move(log)) {}
  void setResolver(Resolver resolver) { resolver_ = std::move(resolver); }
  // Replaces any texture of that name.
  void define(const std::string& name, const render::Image& image);
  // The texture for a name, or 0 (drawn as plain colour) when there is none; a missing name
  // is logged once.
  GLuint get(const std::string& name);

private:
  LineSink log_;
  Resolver resolver_;
  std::unordered_map<std::string, gl::Texture> textures_;  // a 0 handle marks a known miss
};

}  // namespace rf
