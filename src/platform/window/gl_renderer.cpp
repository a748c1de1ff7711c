// Frame composition: views, 2D layer, scaling into the window, and reading pixels back.
#include "platform/window/gl_renderer.hpp"

#include "platform/render/camera_math.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace rf {

namespace {

// Composes each frame in an offscreen target and then copies it to the window. render sizes the
// target with ensureTarget, draws the views and then the 2D layer into it, and blits the result
// into the back buffer. It also records the window's size, which readWindow relies on, while
// readFrame uses the target's own size; both readers therefore describe the latest render and
// share readBound for the pixels.
render::Image readBound(int x, int y, int width, int height) {
  render::Image image(width, height);
  if (image.empty()) return image;
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // GL hands rows back bottom first, and they are stored in that order.
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  // Everything drawn is opaque on screen, whatever alpha blending left in the target.
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return image;
}

}  // namespace

GlRenderer::GlRenderer(const RendererOptions& options, LineSink log)
    : log_(std::move(log)), textures_(log_) {
  // The order of the paths fixes each font's slot, and font() indexes the slots by FontStyle, so
  // the two orders must agree.
  const std::string* paths[3] = {&options.regularFont, &options.boldFont, &options.monoFont};
  for (std::size_t i = 0; i < 3; ++i) {
    std::string error;
    ownedFonts_[i] = Font::load(*paths[i], error);
    if (!ownedFonts_[i] && log_) log_("render: " + error);
    // A non-owning pointer, left null when the face did not load.
    fonts_[i] = ownedFonts_[i].get();
  }
}

GlRenderer::~GlRenderer() = default;

void GlRenderer::ensureTarget(int width, int height) {
  // The target is rebuilt only when the frame's size changes; assigning the new handles deletes
  // the old objects.
  if (fbo_ && width == targetWidth_ && height == targetHeight_) return;
  color_ = gl::makeTexture2D(GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr, GL_LINEAR,
                             GL_CLAMP_TO_EDGE);
  depth_ = gl::makeRenderbuffer();
  glBindRenderbuffer(GL_RENDERBUFFER, depth_.id());
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  fbo_ = gl::makeFramebuffer();
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_.id());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_.id(), 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_.id());
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    throw std::runtime_error("render: cannot make a " + std::to_string(width) + "x" +
                             std::to_string(height) + " render target");
  targetWidth_ = width;
  targetHeight_ = height;
}

void GlRenderer::render(const render::Frame& frame, int drawableWidth, int drawableHeight) {
  stats_ = {};
  // The GL limit on this kind of machine is far above; this keeps a bad setting from failing.
  const int width = std::clamp(frame.width, 1, 8192), height = std::clamp(frame.height, 1, 8192);
  ensureTarget(width, height);
  windowWidth_ = drawableWidth;
  windowHeight_ = drawableHeight;

  glBindFramebuffer(GL_FRAMEBUFFER, fbo_.id());
  // glClear obeys the scissor box and the depth mask, so state left by earlier drawing could keep
  // part of the target from being cleared.
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, width, height);
  glClearColor(frame.letterbox.r, frame.letterbox.g, frame.letterbox.b, 1);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (const render::ViewDesc& view : frame.views) {
    const render::Rect& v = view.viewport;
    // Viewports are fractions of the frame. Rounding edges instead of sizes makes neighbours meet
    // exactly: at width 1001 a split at 0.5 gives 0 to 501 and 501 to 1001, with no gap or
    // overlap.
    int x0 = int(std::lround(std::clamp(v.x, 0.0f, 1.0f) * float(width)));
    int y0 = int(std::lround(std::clamp(v.y, 0.0f, 1.0f) * float(height)));
    int x1 = int(std::lround(std::clamp(v.x + v.width, 0.0f, 1.0f) * float(width)));
    int y1 = int(std::lround(std::clamp(v.y + v.height, 0.0f, 1.0f) * float(height)));
    // A view outside the frame, or one that rounds to no pixels, is skipped.
    if (x1 <= x0 || y1 <= y0) continue;
    scene_.draw(frame, view, fbo_.id(), x0, y0, x1 - x0, y1 - y0, textures_, stats_);
  }
  // Bound again so the 2D layer lands in the target whatever the views left bound.
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_.id());
  ui_.draw(frame.ui, width, height, textures_, fonts_, stats_);

  // Into the window, keeping the picture's shape.
  render::Rect dest = render::fitRect(float(width), float(height), float(drawableWidth),
                                      float(drawableHeight));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, drawableWidth, drawableHeight);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(frame.letterbox.r, frame.letterbox.g, frame.letterbox.b, 1);
  // The blit covers only dest, so this clear colours the bars around it. The scissor test is off
  // because it would cut both the clear and the blit.
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_.id());
  const int dx0 = int(std::lround(dest.x)), dy0 = int(std::lround(dest.y));
  const int dx1 = int(std::lround(dest.x + dest.width)), dy1 = int(std::lround(dest.y + dest.height));
  // At equal size, nearest copies pixels exactly; linear is for real scaling.
  const bool same = dx1 - dx0 == width && dy1 - dy0 == height;
  glBlitFramebuffer(0, 0, width, height, dx0, dy0, dx1, dy1, GL_COLOR_BUFFER_BIT,
                    same ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

render::Image GlRenderer::readWindow() const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // The read buffer belongs to the bound framebuffer, so this choice does not affect readFrame,
  // which reads the target's colour attachment.
  glReadBuffer(GL_BACK);
  return readBound(0, 0, windowWidth_, windowHeight_);
}

render::Image GlRenderer::readFrame() const {
  // Before the first render there is no target, and the result is an empty image.
  if (!fbo_) return {};
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_.id());
  render::Image image = readBound(0, 0, targetWidth_, targetHeight_);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return image;
}

}  // namespace rf
