// Draws a render::Frame with OpenGL 3.3: every view at the frame's resolution into an
// offscreen target, the 2D layer over them, then the picture scaled (letterboxed) into the
// window. Needs the window's GL context current for its whole life.
#pragma once

#include "platform/render/frame.hpp"
#include "platform/render/image.hpp"
#include "platform/window/font.hpp"
#include "platform/window/line_sink.hpp"
#include "platform/window/scene_pass.hpp"
#include "platform/window/texture_store.hpp"
#include "platform/window/ui_pass.hpp"

#include <memory>
#include <string>

namespace rf {

struct RendererOptions {
  std::string regularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::string boldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  std::string monoFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
};

class GlRenderer {
public:
  // Throws std::runtime_error when the driver cannot build the shaders. A missing font is
  // logged and its text is left out (a missing bold or mono face falls back to regular).
  GlRenderer(const RendererOptions& options, LineSink log);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Draws the frame and leaves it in the window's back buffer (drawable pixels given).
  void render(const render::Frame& frame, int drawableWidth, int drawableHeight);
  // The window's back buffer as the last render left it (call before swapping).
  render::Image readWindow() const;
  // The last frame at its own resolution, before scaling.
  render::Image readFrame() const;

  TextureStore& textures() { return textures_; }
  Font* font(render::FontStyle style) { return fonts_[std::size_t(style)]; }
  const RenderStats& stats() const { return stats_; }

private:
  void ensureTarget(int width, int height);

  LineSink log_;
  TextureStore textures_;
  std::unique_ptr<Font> ownedFonts_[3];
  FontSet fonts_{};
  ScenePass scene_;
  UiPass ui_;
  gl::Framebuffer fbo_;
  gl::Texture color_;
  gl::Renderbuffer depth_;
  int targetWidth_ = 0, targetHeight_ = 0;
  int windowWidth_ = 0, windowHeight_ = 0;
  RenderStats stats_;
};

}  // namespace rf
