// Draws the 2D layer: quads (colour, picture, fills, rounded corners, rotation), text and
// clipping, batched into as few draws as the pictures and clips allow.
#pragma once

#include "platform/render/frame.hpp"
#include "platform/window/font.hpp"
#include "platform/window/gl_objects.hpp"
#include "platform/window/scene_pass.hpp"
#include "platform/window/texture_store.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace rf {

// The three faces the UI uses, any of which may be missing (its text is then not drawn).
using FontSet = std::array<Font*, 3>;  // indexed by render::FontStyle

class UiPass {
public:
  UiPass();
  // Draws into the bound framebuffer of width x height pixels.
  void draw(const std::vector<render::UiCommand>& commands, int width, int height,
            TextureStore& textures, const FontSet& fonts, RenderStats& stats);

private:
  struct Vertex {
    float position[2];
    float uv[2];
    float color[4];
    float local[2];  // 0..1 across the quad, for fills and corners
    float size[2];   // the quad's size in pixels
    float fill[4];   // method, amount, origin, clockwise
    float mode;      // 0 colour, 1 picture, 2 text coverage
    float radius;
  };
  struct Batch {
    GLuint texture = 0;
    std::optional<render::Rect> clip;
  };

  void quad(const render::UiQuad& q, GLuint texture);
  void text(const render::UiText& t, const FontSet& fonts);
  void use(GLuint texture);  // starts a new batch when the picture changes
  void flush();
  GLuint atlasTexture(std::size_t face, const FontAtlas& atlas);

  gl::Program program_;
  gl::VertexArray vao_;
  gl::Buffer vbo_, ibo_;
  std::size_t indexQuads_ = 0;  // quads the index buffer covers
  std::vector<Vertex> vertices_;
  Batch batch_;
  std::vector<render::Rect> clips_;
  int height_ = 0;
  RenderStats* stats_ = nullptr;
  struct AtlasCopy {
    gl::Texture texture;
    std::uint64_t lastFrame = 0;
  };
  std::unordered_map<std::uint64_t, AtlasCopy> atlases_;  // key: face << 56 | atlas id
  std::uint64_t frame_ = 0;
};

}  // namespace rf
