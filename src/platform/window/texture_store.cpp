// Texture upload and the name cache.
#include "platform/window/texture_store.hpp"

namespace rf {

void TextureStore::define(const std::string& name, const render::Image& image) {
  if (image.empty()) {
    textures_[name] = gl::Texture();
    return;
  }
  // Our images keep their bottom row first, so texture coordinate (0, 0) is the bottom-left.
  gl::Texture tex = gl::makeTexture2D(GL_RGBA8, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE,
                                      image.rgba.data(), GL_LINEAR_MIPMAP_LINEAR, GL_CLAMP_TO_EDGE);
  glGenerateMipmap(GL_TEXTURE_2D);
  textures_[name] = std::move(tex);
}

GLuint TextureStore::get(const std::string& name) {
  if (name.empty()) return 0;
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second.id();
  render::Image image;
  if (resolver_) image = resolver_(name);
  if (image.empty() && log_) log_("render: no picture named \"" + name + "\", drawn as plain colour");
  define(name, image);
  return textures_[name].id();
}

}  // namespace rf
