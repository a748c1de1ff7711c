// The 2D layer: one shader for every quad and glyph, batched by picture and clip.
#include "platform/window/ui_pass.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

namespace rf {

namespace {

// Turns UI commands into batched triangles drawn by a single shader, whose vertices carry all that
// differs between plain quads, pictures, fills and glyphs. draw() sets the GL state and walks the
// commands in order; quad() and text() append four vertices per rectangle to vertices_, and
// flush() uploads and draws them with the texture and clip in batch_. Pending vertices belong to
// the current batch_, so they must be flushed before either changes: use() does this for textures,
// draw() for clips. With depth testing off, command order alone decides what lies on top.
const char* kUiVs = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aSize;
layout(location = 5) in vec4 aFill;
layout(location = 6) in vec2 aModeRadius;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
flat out vec2 vSize;
flat out vec4 vFill;
flat out vec2 vModeRadius;
void main() {
  vUv = aUv;
  vColor = aColor;
  vLocal = aLocal;
  vSize = aSize;
  vFill = aFill;
  vModeRadius = aModeRadius;
  gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// Fills discard pixels by their place in the unrotated quad. A radial fill from the bottom,
// clockwise, with amount 0.25 keeps the quarter between bottom and left. The mode is compared with
// 0.5 and 1.5 because it arrives as a float. For rounded corners, d is the signed distance in
// pixels to the outline, negative inside; 0.5 - d fades the edge over one pixel, giving half
// coverage exactly on it.
const char* kUiFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
flat in vec2 vSize;
flat in vec4 vFill;
flat in vec2 vModeRadius;
out vec4 oColor;
uniform sampler2D uTexture;
const float kTau = 6.28318531;
void main() {
  int method = int(vFill.x + 0.5);
  float amount = vFill.y;
  int origin = int(vFill.z + 0.5);  // 0 bottom, 1 right, 2 top, 3 left
  if (method == 1) {
    float t = origin == 1 ? 1.0 - vLocal.x : vLocal.x;
    if (t > amount) discard;
  } else if (method == 2) {
    float t = origin == 2 ? 1.0 - vLocal.y : vLocal.y;
    if (t > amount) discard;
  } else if (method == 3) {
    vec2 d = vLocal - 0.5;
    float a = atan(d.y, d.x);
    float start = origin == 0 ? -0.25 * kTau : origin == 1 ? 0.0 : origin == 2 ? 0.25 * kTau : 0.5 * kTau;
    float f = vFill.w > 0.5 ? mod(start - a, kTau) : mod(a - start, kTau);
    if (f > amount * kTau) discard;
  }
  vec4 c = vColor;
  if (vModeRadius.x > 1.5) c.a *= texture(uTexture, vUv).r;
  else if (vModeRadius.x > 0.5) c *= texture(uTexture, vUv);
  float r = vModeRadius.y;
  if (r > 0.0) {
    vec2 p = abs(vLocal * vSize - vSize * 0.5) - (vSize * 0.5 - r);
    float d = length(max(p, 0.0)) + min(max(p.x, p.y), 0.0) - r;
    c.a *= clamp(0.5 - d, 0.0, 1.0);
  }
  if (c.a <= 0.0) discard;
  oColor = c;
}
)";

constexpr std::uint64_t kAtlasIdleFrames = 300;  // GPU copies of unused font sizes go after this

// The result always holds a value, which lets draw() dereference it unchecked. Rectangles that do
// not meet give a zero size: spans 0..10 and 20..30 yield x0 = 20, x1 = 10 and width 0, and such a
// clip hides everything.
std::optional<render::Rect> intersect(const render::Rect& a, const render::Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return render::Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

UiPass::UiPass()
    : program_("ui", kUiVs, kUiFs),
      vao_(gl::makeVertexArray()),
      vbo_(gl::makeBuffer()),
      ibo_(gl::makeBuffer()) {
  glBindVertexArray(vao_.id());
  glBindBuffer(GL_ARRAY_BUFFER, vbo_.id());
  const GLsizei stride = sizeof(Vertex);
  auto attr = [&](GLuint index, GLint count, std::size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
  };
  attr(0, 2, offsetof(Vertex, position));
  attr(1, 2, offsetof(Vertex, uv));
  attr(2, 4, offsetof(Vertex, color));
  attr(3, 2, offsetof(Vertex, local));
  attr(4, 2, offsetof(Vertex, size));
  attr(5, 4, offsetof(Vertex, fill));
  // Two floats are read from here, so radius must directly follow mode in Vertex.
  attr(6, 2, offsetof(Vertex, mode));
  // The index buffer binding is stored in the vertex array, so it has to be made while vao_ is
  // bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_.id());
  glBindVertexArray(0);
}

void UiPass::draw(const std::vector<render::UiCommand>& commands, int width, int height,
                  TextureStore& textures, const FontSet& fonts, RenderStats& stats) {
  // Advanced before any text is drawn, so that atlases used now are stamped with this frame's
  // number.
  ++frame_;
  stats_ = &stats;
  height_ = height;
  // Clips left open by the previous command list must not carry over into this one.
  clips_.clear();
  batch_ = {};
  vertices_.clear();

  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_BLEND);
  // Alpha uses the factor ONE so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 0.5 =
  // 1, where GL_SRC_ALPHA would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  program_.use();
  // One unit is one pixel and y goes up from the bottom-left, the same convention as glScissor, so
  // clip rectangles need no flip.
  Mat4 projection = glm::ortho(0.0f, float(width), 0.0f, float(height));
  glUniformMatrix4fv(program_.uniform("uProjection"), 1, GL_FALSE, glm::value_ptr(projection));
  glUniform1i(program_.uniform("uTexture"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_.id());

  for (const render::UiCommand& command : commands) {
    if (const auto* q = std::get_if<render::UiQuad>(&command)) {
      quad(*q, textures.get(q->texture));
    } else if (const auto* t = std::get_if<render::UiText>(&command)) {
      text(*t, fonts);
    } else if (const auto* push = std::get_if<render::UiClipPush>(&command)) {
      flush();
      // A nested clip can only shrink the one around it, and popping restores the outer rectangle
      // as it was.
      clips_.push_back(clips_.empty() ? push->rect : *intersect(clips_.back(), push->rect));
      batch_.clip = clips_.back();
    } else if (std::holds_alternative<render::UiClipPop>(command)) {
      flush();
      if (!clips_.empty()) clips_.pop_back();  // an unmatched pop is ignored
      batch_.clip = clips_.empty() ? std::nullopt : std::optional(clips_.back());
    }
  }
  flush();
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);

  // This runs after the last flush(), when no pending vertices need an atlas. One last used in
  // frame 100 goes in frame 401.
  for (auto it = atlases_.begin(); it != atlases_.end();) {
    if (frame_ - it->second.lastFrame > kAtlasIdleFrames) it = atlases_.erase(it);
    else ++it;
  }
}

// Must be called before a quad's vertices are appended, or they would be drawn with the previous
// texture.
void UiPass::use(GLuint texture) {
  if (texture != batch_.texture) {
    flush();
    batch_.texture = texture;
  }
}

void UiPass::flush() {
  if (vertices_.empty()) return;
  const std::size_t quads = vertices_.size() / 4;
  // The index pattern depends only on the quad's number, so the buffer is rebuilt just when a
  // batch outgrows it. It at least doubles: needing 11 quads after 10 makes room for 20. Quad 1
  // gets indices 4, 5, 6 and 4, 6, 7.
  if (quads > indexQuads_) {
    indexQuads_ = std::max(quads, indexQuads_ * 2);
    std::vector<std::uint32_t> indices;
    indices.reserve(indexQuads_ * 6);
    for (std::uint32_t i = 0; i < indexQuads_; ++i) {
      std::uint32_t b = i * 4;
      indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_.id());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
  }
  if (batch_.clip) {
    const render::Rect& c = *batch_.clip;
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(std::floor(c.x)), GLint(std::floor(c.y)), GLsizei(std::ceil(c.width)),
              GLsizei(std::ceil(c.height)));
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  glBindBuffer(GL_ARRAY_BUFFER, vbo_.id());
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data(),
               GL_STREAM_DRAW);
  glBindTexture(GL_TEXTURE_2D, batch_.texture);
  glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_INT, nullptr);
  ++stats_->drawCalls;
  stats_->triangles += long(quads * 2);
  vertices_.clear();
}

void UiPass::quad(const render::UiQuad& q, GLuint texture) {
  if (q.rect.width <= 0 || q.rect.height <= 0 || q.color.a <= 0) return;
  if (q.fill != render::FillMethod::None && q.fillAmount <= 0) return;
  use(texture);
  // Method and origin travel as the enums' numeric values, so the order of render::FillMethod and
  // render::FillOrigin must match the numbers tested in the fragment shader.
  const float fill[4] = {float(q.fill), math::clamp01(q.fillAmount), float(q.fillOrigin),
                         q.fillClockwise ? 1.0f : 0.0f};
  // A radius above half the shorter side would make opposite corners overlap; a 100x20 quad asking
  // for 30 gets 10.
  const float radius = std::min(q.cornerRadius, std::min(q.rect.width, q.rect.height) * 0.5f);
  const Vec2 pivot{q.rect.x + q.pivot.x * q.rect.width, q.rect.y + q.pivot.y * q.rect.height};
  const float a = q.rotation * math::kDeg2Rad, cs = std::cos(a), sn = std::sin(a);
  // Corners run bottom-left, bottom-right, top-right, top-left, the order the two indexed
  // triangles expect.
  const float lx[4] = {0, 1, 1, 0}, ly[4] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) {
    Vec2 p{q.rect.x + lx[i] * q.rect.width - pivot.x, q.rect.y + ly[i] * q.rect.height - pivot.y};
    // Positive angles turn counterclockwise: at 90 degrees an offset of (10, 0) becomes (0, 10).
    // The local coordinates stay unturned, so fills and corners rotate with the quad.
    if (q.rotation != 0) p = {p.x * cs - p.y * sn, p.x * sn + p.y * cs};
    vertices_.push_back({{pivot.x + p.x, pivot.y + p.y},
                         {q.uv.x + lx[i] * q.uv.width, q.uv.y + ly[i] * q.uv.height},
                         {q.color.r, q.color.g, q.color.b, q.color.a},
                         {lx[i], ly[i]},
                         {q.rect.width, q.rect.height},
                         {fill[0], fill[1], fill[2], fill[3]},
                         texture ? 1.0f : 0.0f,
                         radius});
  }
}

void UiPass::text(const render::UiText& t, const FontSet& fonts) {
  if (t.text.empty() || t.color.a <= 0) return;
  auto face = static_cast<std::size_t>(t.font);
  // A missing face falls back to face 0, and the text is skipped if that is missing too.
  Font* font = face < fonts.size() && fonts[face] ? fonts[face] : fonts[0];
  if (!font) return;
  if (!fonts[face]) face = 0;
  TextLayout layout = font->layout(t);
  if (layout.quads.empty()) return;
  use(atlasTexture(face, *layout.atlas));
  auto emit = [&](const Color& c, float dx, float dy) {
    for (const GlyphQuad& g : layout.quads) {
      const float xs[4] = {g.x0, g.x1, g.x1, g.x0}, ys[4] = {g.y0, g.y0, g.y1, g.y1};
      // Texture t runs against y, so the corners at y0 take t1.
      const float ss[4] = {g.s0, g.s1, g.s1, g.s0}, ts[4] = {g.t1, g.t1, g.t0, g.t0};
      for (int i = 0; i < 4; ++i)
        vertices_.push_back({{xs[i] + dx, ys[i] + dy}, {ss[i], ts[i]}, {c.r, c.g, c.b, c.a},
                             {0, 0}, {0, 0}, {0, 0, 0, 0}, 2.0f, 0.0f});
    }
  };
  // The shadow goes first so the text covers it, and both share one atlas and thus one batch. Its
  // offset is at least a pixel: size 48 gives 3, size 4 gives 1.
  if (t.shadow.a > 0) {
    float off = std::max(1.0f, std::round(t.fontSize / 16.0f));
    emit(t.shadow, off, -off);
  }
  emit(t.color, 0, 0);
}

GLuint UiPass::atlasTexture(std::size_t face, const FontAtlas& atlas) {
  // The face sits in the top 8 bits, so atlas ids must stay below 2^56 to keep keys distinct.
  const std::uint64_t key = (std::uint64_t(face) << 56) | atlas.id;
  AtlasCopy& copy = atlases_[key];
  copy.lastFrame = frame_;
  // The coverage is uploaded only when the key has no texture yet; later changes under the same id
  // would not reach the GPU.
  if (!copy.texture) {
    copy.texture = gl::makeTexture2D(GL_R8, atlas.width, atlas.height, GL_RED, GL_UNSIGNED_BYTE,
                                     atlas.coverage.data(), GL_LINEAR, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, batch_.texture);
  }
  return copy.texture.id();
}

}  // namespace rf
