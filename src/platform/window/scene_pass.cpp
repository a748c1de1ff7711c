// The 3D pass: instanced primitive meshes lit by one directional light with an optional
// shadow map, a sky gradient, distance fog, sprites, line ribbons and particle discs.
#include "platform/window/scene_pass.hpp"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rf {

namespace {

// Shading and fog work on linear light; colours arrive (and leave) in sRGB.
const char* kCommonGlsl = R"(
vec3 toLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
vec3 toDisplay(vec3 c) { return pow(max(c, vec3(0.0)), vec3(1.0 / 2.2)); }
uniform vec3 uCamera;
uniform int uFog;
uniform vec3 uFogColor;   // linear
uniform vec2 uFogRange;   // start, end (metres)
float fogAmount(vec3 world) {
  if (uFog == 0) return 0.0;
  float d = length(world - uCamera);
  return clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
}
)";

// Attribute locations 3 to 11 must match the offsets bindInstances sets up: model matrix columns,
// normal matrix columns, colour, then the unlit and receive-shadows flags. The shadow lookup
// position is moved along the normal before it is projected, so a surface is less likely to shade
// itself.
const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec2 iFlags;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;  // metres the shadow lookup moves off the surface
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec4 vLight;
flat out vec2 vFlags;
void main() {
  vec4 world = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
  vColor = iColor;
  vFlags = iFlags;
  vLight = uLightViewProj * vec4(world.xyz + vNormal * uNormalOffset, 1.0);
  gl_Position = uViewProj * world;
}
)";

// Ends before the fog and colour helpers; fragment() puts them between this head and the body,
// which calls them.
const char* kMeshFsHead = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vLight;
flat in vec2 vFlags;
out vec4 oColor;
uniform vec3 uLightDir;     // the way light travels
uniform vec3 uLightColor;   // linear, times intensity
uniform vec3 uSky;
uniform vec3 uGround;
uniform float uShadowStrength;
uniform int uShadows;
uniform sampler2DShadow uShadowMap;
uniform float uTexel;
)";

// lit() averages four compared samples at 0.75 texel either side of the point, which softens
// shadow edges; points outside the map or past its far plane count as lit. Shadow dims the
// directional part and leaves the ambient: with strength 0.6 a fully shaded point keeps 0.4 of the
// direct light. Ambient runs from ground (normal down) to sky (normal up), half of each on a
// vertical wall. Back faces flip their normal, so the inside of a see-through mesh is lit from its
// own side.
const char* kMeshFsBody = R"(
float lit(vec4 lp) {
  vec3 p = lp.xyz / lp.w * 0.5 + 0.5;
  if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
  float s = 0.0;
  for (int i = 0; i < 4; ++i) {
    vec2 o = vec2(float(i & 1) - 0.5, float(i >> 1) - 0.5) * 1.5 * uTexel;
    s += texture(uShadowMap, vec3(p.xy + o, p.z - 0.0007));
  }
  return s * 0.25;
}
void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 albedo = toLinear(vColor.rgb);
  vec3 c = albedo;
  if (vFlags.x < 0.5) {
    float ndl = max(dot(n, -uLightDir), 0.0);
    float shade = 1.0;
    if (uShadows == 1 && vFlags.y > 0.5 && ndl > 0.0) shade = lit(vLight);
    vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
    c = albedo * (ambient + uLightColor * ndl * (1.0 - uShadowStrength * (1.0 - shade)));
  }
  c = mix(c, uFogColor, fogAmount(vWorld));
  oColor = vec4(toDisplay(c), vColor.a);
}
)";

// Reads the model matrix from the same locations as the mesh shader, so meshVao_ and drawRuns
// serve both passes.
const char* kDepthVs = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() {
  gl_Position = uLightViewProj * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
}
)";

// Empty because the shadow framebuffer has no colour attachment; the depth is written without any
// help from the shader.
const char* kDepthFs = R"(#version 330 core
void main() {}
)";

// Builds one triangle from the vertex number alone: 0, 1 and 2 give (-1,-1), (3,-1) and (-1,3),
// which covers the whole viewport without a vertex buffer.
const char* kSkyVs = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kSkyFsHead = R"(#version 330 core
in vec2 vNdc;
out vec4 oColor;
uniform mat4 uInvViewProj;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGroundColor;
)";

// Unprojects the pixel on the near and far planes; their difference is the view ray. Above the
// horizon the power 0.55 makes the zenith colour come in early (at dir.y 0.5 it already has about
// 0.68 of the mix). Below it the ground colour is complete at dir.y -0.25, about 14 degrees down.
const char* kSkyFsBody = R"(
void main() {
  vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec4 near = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - near.xyz / near.w);
  vec3 c = dir.y >= 0.0 ? mix(uHorizon, uZenith, pow(dir.y, 0.55))
                        : mix(uHorizon, uGroundColor, smoothstep(0.0, 0.25, -dir.y));
  oColor = vec4(toDisplay(c), 1.0);
}
)";

// Positions arrive in world space, since draw() builds the sprite and ribbon corners on the CPU;
// no model matrix is applied here.
const char* kUnlitVs = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec4 vColor;
out vec2 vUv;
void main() {
  vWorld = aPosition;
  vColor = aColor;
  vUv = aUv;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* kUnlitFsHead = R"(#version 330 core
in vec3 vWorld;
in vec4 vColor;
in vec2 vUv;
out vec4 oColor;
uniform int uTextured;
uniform sampler2D uTexture;
)";

// Sprites write depth, so nearly transparent texels are discarded; otherwise the empty parts of a
// picture would hide what is drawn behind them later.
const char* kUnlitFsBody = R"(
void main() {
  vec4 c = vColor;
  if (uTextured == 1) c *= texture(uTexture, vUv);
  if (c.a < 0.01) discard;
  oColor = vec4(toDisplay(mix(toLinear(c.rgb), uFogColor, fogAmount(vWorld))), c.a);
}
)";

// Corners run from -0.5 to 0.5, so iSize is the full edge of the quad. The corner is rotated
// (radians) in the camera's plane before being spread along uRight and uUp; vCorner is rescaled to
// -1..1 for the disc falloff.
const char* kParticleVs = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec3 iPosition;
layout(location = 2) in float iSize;
layout(location = 3) in vec4 iColor;
layout(location = 4) in float iRotation;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec3 vWorld;
out vec4 vColor;
out vec2 vCorner;
void main() {
  float c = cos(iRotation), s = sin(iRotation);
  vec2 r = vec2(c * aCorner.x - s * aCorner.y, s * aCorner.x + c * aCorner.y) * iSize;
  vWorld = iPosition + uRight * r.x + uUp * r.y;
  vColor = iColor;
  vCorner = aCorner * 2.0;
  gl_Position = uViewProj * vec4(vWorld, 1.0);
}
)";

const char* kParticleFsHead = R"(#version 330 core
in vec3 vWorld;
in vec4 vColor;
in vec2 vCorner;
out vec4 oColor;
uniform int uAdditive;
)";

// The disc is at full strength out to 0.3 of its radius and fades to nothing at 1, so the quad's
// corners (length about 1.41) are discarded. Additive particles fade out with fog instead of
// turning to its colour, because adding the fog colour would brighten the picture.
const char* kParticleFsBody = R"(
void main() {
  float a = vColor.a * (1.0 - smoothstep(0.3, 1.0, length(vCorner)));
  if (a < 0.004) discard;
  float f = fogAmount(vWorld);
  if (uAdditive == 1) oColor = vec4(vColor.rgb, a * (1.0 - f));
  else oColor = vec4(toDisplay(mix(toLinear(vColor.rgb), uFogColor, f)), a);
}
)";

// The order matters: the head carries the #version line, which has to come first, and the body
// uses functions and uniforms declared in the common part.
std::string fragment(const char* head, const char* body) {
  return std::string(head) + kCommonGlsl + body;
}

// Uses the same 2.2 exponent as toLinear in the shaders, so colours sent as uniforms match those
// converted there: 0.5 becomes about 0.22. Alpha is dropped.
Vec3 linear(const Color& c) {
  return {std::pow(c.r, 2.2f), std::pow(c.g, 2.2f), std::pow(c.b, 2.2f)};
}

// glUniform calls write to the program in use, not to the one whose location is looked up, so
// p.use() must come before this and the other setters. glm stores columns first, as GL expects,
// hence no transpose.
void setMat4(const gl::Program& p, const char* name, const Mat4& m) {
  glUniformMatrix4fv(p.uniform(name), 1, GL_FALSE, glm::value_ptr(m));
}
void setVec3(const gl::Program& p, const char* name, const Vec3& v) {
  glUniform3f(p.uniform(name), v.x, v.y, v.z);
}

// The range check comes before the shift because shifting a 32-bit value by a negative amount or
// by 32 and more is undefined. A layer outside 0..31 is therefore drawn by no view.
bool inMask(render::LayerMask mask, int layer) {
  return layer >= 0 && layer < 32 && (mask & (1u << unsigned(layer))) != 0;
}

// Camera axes in world space, read from a rigid view matrix's rows.
Vec3 viewRow(const Mat4& v, int row) { return {v[0][row], v[1][row], v[2][row]}; }

// Fills the uniforms of the shared fog code; the program must already be in use. The sky needs no
// such call, as its body does not use fogAmount.
void setFog(const gl::Program& p, const render::Frame& frame, const render::ViewDesc& view) {
  setVec3(p, "uCamera", view.position);
  glUniform1i(p.uniform("uFog"), frame.fog.enabled ? 1 : 0);
  setVec3(p, "uFogColor", linear(frame.fog.color));
  glUniform2f(p.uniform("uFogRange"), frame.fog.start, frame.fog.end);
}

// 16 floats of model matrix, 9 of normal matrix, 4 of colour and 2 flags, starting at floats 0,
// 16, 25 and 29. Changing Instance means changing this count, the offsets in bindInstances and the
// shader locations together.
constexpr std::size_t kInstanceFloats = 31;
static_assert(sizeof(float) * kInstanceFloats == 124);

}  // namespace

// Needs a current GL context. Buffers that change per frame get their attribute layout here and
// their contents later: a vertex array remembers the buffer's name, so refilling the same buffer
// keeps the layout valid.
ScenePass::ScenePass()
    : meshProgram_("mesh", kMeshVs, fragment(kMeshFsHead, kMeshFsBody)),
      depthProgram_("shadow", kDepthVs, kDepthFs),
      skyProgram_("sky", kSkyVs, fragment(kSkyFsHead, kSkyFsBody)),
      unlitProgram_("unlit", kUnlitVs, fragment(kUnlitFsHead, kUnlitFsBody)),
      particleProgram_("particle", kParticleVs, fragment(kParticleFsHead, kParticleFsBody)),
      meshVao_(gl::makeVertexArray()),
      skyVao_(gl::makeVertexArray()),
      unlitVao_(gl::makeVertexArray()),
      particleVao_(gl::makeVertexArray()),
      meshVbo_(gl::makeBuffer()),
      meshIbo_(gl::makeBuffer()),
      instanceVbo_(gl::makeBuffer()),
      unlitVbo_(gl::makeBuffer()),
      quadVbo_(gl::makeBuffer()),
      particleVbo_(gl::makeBuffer()) {
  // Padding inside Instance would shift the attributes away from the float offsets used in
  // bindInstances.
  static_assert(sizeof(Instance) == kInstanceFloats * sizeof(float));
  setupMeshes();

  glBindVertexArray(unlitVao_.id());
  glBindBuffer(GL_ARRAY_BUFFER, unlitVbo_.id());
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UnlitVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(UnlitVertex),
                        reinterpret_cast<void*>(offsetof(UnlitVertex, color)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(UnlitVertex),
                        reinterpret_cast<void*>(offsetof(UnlitVertex, uv)));

  glBindVertexArray(particleVao_.id());
  // In triangle strip order: bottom left, bottom right, top left, top right.
  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo_.id());
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  // A divisor of 1 advances these attributes once per particle, while the corner at location 0
  // advances per vertex.
  for (GLuint a = 1; a <= 4; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  bindParticles(0);
  glBindVertexArray(0);
}

// Makes `first` the particle that instance 0 reads, by shifting the byte offsets of the four
// attributes. The pointers are stored in the bound vertex array, so particleVao_ must be bound by
// the caller.
void ScenePass::bindParticles(std::size_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_.id());
  const GLsizei stride = sizeof(Particle);
  const std::size_t base = first * sizeof(Particle);
  auto at = [&](std::size_t offset) { return reinterpret_cast<void*>(base + offset); };
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Particle, position)));
  glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride, at(offsetof(Particle, size)));
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Particle, color)));
  glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, at(offsetof(Particle, rotation)));
}

// Packs the primitives of each kind into one vertex and one index buffer, so a change of kind
// needs no rebinding. Indices stay relative to their own mesh and the draw adds the base vertex:
// after a first mesh of 24 vertices and 36 indices, the second has base vertex 24 and index byte
// offset 144.
void ScenePass::setupMeshes() {
  std::vector<render::MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  for (int k = 0; k < render::kMeshKindCount; ++k) {
    render::MeshData m = render::buildPrimitive(static_cast<render::MeshKind>(k));
    // Recorded before the appends below, while the vector sizes still mark where this mesh begins.
    ranges_[std::size_t(k)] = {GLint(vertices.size()), GLsizei(m.indices.size()),
                               indices.size() * sizeof(std::uint32_t)};
    vertices.insert(vertices.end(), m.vertices.begin(), m.vertices.end());
    indices.insert(indices.end(), m.indices.begin(), m.indices.end());
  }
  glBindVertexArray(meshVao_.id());
  glBindBuffer(GL_ARRAY_BUFFER, meshVbo_.id());
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(render::MeshVertex)),
               vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(render::MeshVertex),
                        reinterpret_cast<void*>(offsetof(render::MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(render::MeshVertex),
                        reinterpret_cast<void*>(offsetof(render::MeshVertex, normal)));
  // The element buffer binding belongs to the bound vertex array, so this has to happen while
  // meshVao_ is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo_.id());
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint32_t)),
               indices.data(), GL_STATIC_DRAW);
  // Enabling and divisors are set once; bindInstances later moves just the pointers.
  for (GLuint a = 3; a <= 11; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  bindInstances(0);
  glBindVertexArray(0);
}

// Points the per-instance attributes at the instance buffer from `firstInstance` on (GL 3.3
// has no base instance for draws).
void ScenePass::bindInstances(std::size_t firstInstance) {
  // The caller must have meshVao_ bound, as the pointers below are recorded in it.
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_.id());
  const GLsizei stride = sizeof(Instance);
  const std::size_t base = firstInstance * sizeof(Instance);
  auto at = [&](std::size_t floats) { return reinterpret_cast<void*>(base + floats * sizeof(float)); };
  // A matrix attribute takes one location per column: four of vec4 for the model, then three of
  // vec3 for the normal matrix.
  for (GLuint c = 0; c < 4; ++c) glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride, at(c * 4));
  for (GLuint c = 0; c < 3; ++c) glVertexAttribPointer(7 + c, 3, GL_FLOAT, GL_FALSE, stride, at(16 + c * 3));
  glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, at(25));
  glVertexAttribPointer(11, 2, GL_FLOAT, GL_FALSE, stride, at(29));
}

// Draws each run as one instanced call, with whatever program and render state the caller has set;
// the shadow, opaque and see-through passes share it. meshVao_ must be bound and instances_
// already uploaded. A mesh of 36 indices drawn 10 times counts as one call and 120 triangles.
void ScenePass::drawRuns(const std::vector<Run>& runs, RenderStats& stats) {
  for (const Run& run : runs) {
    if (run.count == 0) continue;
    bindInstances(run.first);
    const MeshRange& r = ranges_[std::size_t(run.kind)];
    glDrawElementsInstancedBaseVertex(GL_TRIANGLES, r.indexCount, GL_UNSIGNED_INT,
                                      reinterpret_cast<void*>(r.indexOffset), GLsizei(run.count),
                                      r.baseVertex);
    ++stats.drawCalls;
    stats.triangles += long(r.indexCount / 3) * long(run.count);
  }
}

// Draws the casters' depth as the light sees it and returns the matrix used, which the mesh shader
// needs for its lookups. On false, lightViewProj is untouched and the caller draws without
// shadows. It leaves its own framebuffer, viewport, scissor and culling state behind, so draw()
// must set these again afterwards.
bool ScenePass::renderShadowMap(const render::Frame& frame, const render::ViewDesc& view,
                                const std::vector<Run>& casters, RenderStats& stats,
                                Mat4& lightViewProj) {
  // The map is the costliest part of a frame on software GL: the larger one only at the top levels.
  const int size = frame.quality >= 4 ? 2048 : 1024;
  // The texture and framebuffer are kept between frames and rebuilt when the quality level changes
  // the size.
  if (shadowSize_ != size) {
    shadowMap_ = gl::makeTexture2D(GL_DEPTH_COMPONENT24, size, size, GL_DEPTH_COMPONENT,
                                   GL_UNSIGNED_INT, nullptr, GL_LINEAR, GL_CLAMP_TO_BORDER);
    const float border[] = {1, 1, 1, 1};  // outside the map is lit
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    // Needed for sampler2DShadow: a sample returns the result of the comparison, 1 where the point
    // is no farther from the light than the stored depth, instead of the depth itself.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    shadowFbo_ = gl::makeFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_.id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_.id(), 0);
    // With no colour attachment, the draw and read buffers are turned off so that the framebuffer
    // can be complete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      // Zero matches neither map size, so the next call tries to build the map again.
      shadowSize_ = 0;
      return false;
    }
    shadowSize_ = size;
  }

  // A square of the light's view round the part of the world just ahead of the camera.
  const float reach = std::max(frame.light.shadowDistance, 1.0f);
  // With a shadow distance of 50 the square is 60 wide and centred 20 ahead of the camera, so
  // along the view direction it reaches from about 10 behind to 50 ahead.
  const float radius = reach * 0.6f;
  const Vec3 forward = viewRow(view.view, 2);
  const Vec3 centre = view.position + forward * (reach * 0.4f);
  const Vec3 dir = math::normalized(frame.light.direction);
  const float depth = radius + 80.0f;  // casters high above the square still count
  // lookAt needs an up vector that is not parallel to the view direction, so a nearly vertical
  // light takes another axis.
  const Vec3 up = std::abs(dir.y) > 0.99f ? vec3::forward : vec3::up;
  // The light's eye sits `depth` before the centre and the range is twice that, which puts the
  // centre midway between the near and far planes.
  Mat4 lightView = glm::lookAtLH(centre - dir * depth, centre, up);
  Mat4 lightProj = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.0f, depth * 2.0f);
  // Snap to whole texels so shadow edges keep still while the camera moves.
  Vec4 origin = lightProj * lightView * Vec4(0, 0, 0, 1);
  // The world origin is projected and measured in texels; the projection is then shifted by the
  // fraction that is missing to a whole one. With a 2048 map an origin at x 0.3 lies at texel
  // 307.2, so x moves by -0.2 / 1024.
  const float half = float(size) * 0.5f;
  Vec2 texel{origin.x * half, origin.y * half};
  lightProj[3][0] += (std::round(texel.x) - texel.x) / half;
  lightProj[3][1] += (std::round(texel.y) - texel.y) / half;
  lightViewProj = lightProj * lightView;

  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_.id());
  glViewport(0, 0, size, size);
  // glClear obeys both the scissor box and the depth mask; a scissor left from an earlier view
  // would clear just part of the map.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);  // planes and ramps are open: both sides must cast
  // Pushes the stored depths away from the light, more on steep surfaces, so that a lit surface
  // does not shadow itself. It works together with the normal offset and the small depth bias in
  // the mesh shaders.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  depthProgram_.use();
  setMat4(depthProgram_, "uLightViewProj", lightViewProj);
  glBindVertexArray(meshVao_.id());
  drawRuns(casters, stats);
  glDisable(GL_POLYGON_OFFSET_FILL);
  return true;
}

// Fills the viewport behind everything else, so it neither tests nor writes depth. draw() calls it
// right after clearing depth and turns both back on before the opaque meshes.
void ScenePass::drawSky(const render::ViewDesc& view, RenderStats& stats) {
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  skyProgram_.use();
  setMat4(skyProgram_, "uInvViewProj", glm::inverse(view.projection * view.view));
  setVec3(skyProgram_, "uZenith", linear(view.background));
  setVec3(skyProgram_, "uHorizon", linear(view.horizon));
  setVec3(skyProgram_, "uGroundColor", linear(view.ground));
  // The sky has no attributes, but the core profile still requires a bound vertex array for a
  // draw.
  glBindVertexArray(skyVao_.id());
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;
  ++stats.triangles;
}

// Uploads a triangle list and draws it in one call. unlitProgram_ must be in use with its matrix
// and fog set; texture 0 means plain vertex colours. The buffer is replaced on each call, so
// several batches per frame can share it.
void ScenePass::drawUnlit(const std::vector<UnlitVertex>& vertices, GLuint texture,
                          RenderStats& stats) {
  if (vertices.empty()) return;
  glBindVertexArray(unlitVao_.id());
  glBindBuffer(GL_ARRAY_BUFFER, unlitVbo_.id());
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(UnlitVertex)), vertices.data(),
               GL_STREAM_DRAW);
  glUniform1i(unlitProgram_.uniform("uTextured"), texture ? 1 : 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size()));
  ++stats.drawCalls;
  stats.triangles += long(vertices.size() / 3);
}

// Renders one view into a rectangle of `target`. Instances for the mesh passes are gathered and
// uploaded first, then come the shadow map, the clear, opaque meshes, sprites, see-through meshes,
// lines and particles. The order carries the blending: opaque meshes and sprites write depth, and
// the later layers test against it without writing.
void ScenePass::draw(const render::Frame& frame, const render::ViewDesc& view, GLuint target,
                     int vx, int vy, int vw, int vh, TextureStore& textures, RenderStats& stats) {
  const Mat4 viewProj = view.projection * view.view;
  const Vec3 right = viewRow(view.view, 0), up = viewRow(view.view, 1);

  // Instances: opaque ones grouped by mesh kind, then see-through ones far to near, then the
  // shadow casters grouped by kind.
  instances_.clear();
  std::vector<Run> opaque, blended, casters;
  auto pack = [&](const render::MeshDraw& d) {
    // The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2
    // halves the normal's x before it is normalized. It needs an invertible matrix, which
    // visible() checks before anything is packed.
    glm::mat3 normal = glm::inverseTranspose(glm::mat3(d.model));
    Instance in;
    std::memcpy(in.model, glm::value_ptr(d.model), sizeof in.model);
    std::memcpy(in.normal, glm::value_ptr(normal), sizeof in.normal);
    in.color[0] = d.color.r;
    in.color[1] = d.color.g;
    in.color[2] = d.color.b;
    in.color[3] = d.color.a;
    in.flags[0] = d.unlit ? 1.0f : 0.0f;
    in.flags[1] = d.receiveShadows ? 1.0f : 0.0f;
    instances_.push_back(in);
  };
  // The determinant is the volume scale: a uniform scale of 0.001 gives 1e-9 and passes, while
  // 0.00001 gives 1e-15 and is skipped.
  auto visible = [&](const render::MeshDraw& d) {
    // A zero scale cannot be lit (no normal matrix) and shows nothing anyway.
    return inMask(view.cullingMask, d.layer) && d.color.a > 0.0f &&
           std::abs(glm::determinant(glm::mat3(d.model))) > 1e-12f;
  };
  // Extends the last run if the kind is the same and the instance follows directly, otherwise
  // starts a new one. Call it before pack(), while instances_.size() is still the index the new
  // instance will get. Five cubes and then a sphere from index 0 give runs {cube, 0, 5} and
  // {sphere, 5, 1}.
  auto addRun = [](std::vector<Run>& runs, render::MeshKind kind, std::size_t index) {
    if (!runs.empty() && runs.back().kind == kind && runs.back().first + runs.back().count == index)
      ++runs.back().count;
    else
      runs.push_back({kind, index, 1});
  };
  std::vector<std::pair<float, const render::MeshDraw*>> seeThrough;
  for (int k = 0; k < render::kMeshKindCount; ++k) {
    auto kind = static_cast<render::MeshKind>(k);
    for (const render::MeshDraw& d : frame.meshes) {
      // The 0.999 limit is the exact opposite of the test for seeThrough below, so a visible mesh
      // lands in one list or the other and is not drawn twice.
      if (d.mesh != kind || d.color.a < 0.999f || !visible(d)) continue;
      addRun(opaque, kind, instances_.size());
      pack(d);
    }
  }
  // Squared distance from the camera to the mesh origin gives the same order as the distance,
  // without the root.
  for (const render::MeshDraw& d : frame.meshes)
    if (visible(d) && d.color.a < 0.999f)
      seeThrough.push_back({math::sqrMagnitude(Vec3(d.model[3]) - view.position), &d});
  std::sort(seeThrough.begin(), seeThrough.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  // Runs join here just where neighbours in depth order share a kind, so batching does not disturb
  // the far-to-near order.
  for (const auto& [dist, d] : seeThrough) {
    addRun(blended, d->mesh, instances_.size());
    pack(*d);
  }
  const bool shadows = frame.quality > 0 && view.shadows && frame.light.enabled &&
                       frame.light.shadowStrength > 0;
  // Casters are packed a second time because a run needs consecutive instances, and they are a
  // different selection: see-through meshes from alpha 0.5 up also cast, unlit ones do not.
  if (shadows) {
    for (int k = 0; k < render::kMeshKindCount; ++k)
      for (const render::MeshDraw& d : frame.meshes)
        if (int(d.mesh) == k && d.castShadows && !d.unlit && d.color.a >= 0.5f && visible(d)) {
          addRun(casters, d.mesh, instances_.size());
          pack(d);
        }
  }
  // One upload serves the shadow, opaque and see-through passes, so it has to come before
  // renderShadowMap, which already draws from it.
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_.id());
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances_.size() * sizeof(Instance)), instances_.data(),
               GL_STREAM_DRAW);

  Mat4 lightViewProj{1.0f};
  const bool shadowed =
      shadows && !casters.empty() && renderShadowMap(frame, view, casters, stats, lightViewProj);

  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(vx, vy, vw, vh);
  // The scissor keeps the clears below inside this view's rectangle, so other views on the same
  // target survive.
  glScissor(vx, vy, vw, vh);
  glEnable(GL_SCISSOR_TEST);
  // With the depth mask off, glClear would leave the old depth in place.
  glDepthMask(GL_TRUE);
  switch (view.clear) {
    case render::ClearMode::Sky:
      // Colour needs no clearing here, as the sky covers the whole viewport.
      glClear(GL_DEPTH_BUFFER_BIT);
      drawSky(view, stats);
      break;
    case render::ClearMode::Color:
      // The background goes in unconverted: the shaders write display values to the target, and
      // this colour is already one.
      glClearColor(view.background.r, view.background.g, view.background.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case render::ClearMode::DepthOnly: glClear(GL_DEPTH_BUFFER_BIT); break;
    case render::ClearMode::Nothing: break;
  }

  // Opaque meshes.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // the left-handed frame mirrors the usual winding on screen
  meshProgram_.use();
  setMat4(meshProgram_, "uViewProj", viewProj);
  setMat4(meshProgram_, "uLightViewProj", lightViewProj);
  // The square is 1.2 times the shadow distance wide, so this is one texel in world units: at 50
  // and a 2048 map about 0.029, giving a normal offset of about 0.044. The max guards against
  // dividing by zero when no map exists.
  const float texelWorld = frame.light.shadowDistance * 1.2f / float(std::max(shadowSize_, 1));
  glUniform1f(meshProgram_.uniform("uNormalOffset"), shadowed ? texelWorld * 1.5f : 0.0f);
  setVec3(meshProgram_, "uLightDir", math::normalized(frame.light.direction));
  setVec3(meshProgram_, "uLightColor",
          frame.light.enabled ? linear(frame.light.color) * frame.light.intensity : vec3::zero);
  setVec3(meshProgram_, "uSky", linear(frame.light.skyAmbient));
  setVec3(meshProgram_, "uGround", linear(frame.light.groundAmbient));
  glUniform1f(meshProgram_.uniform("uShadowStrength"), frame.light.shadowStrength);
  glUniform1i(meshProgram_.uniform("uShadows"), shadowed ? 1 : 0);
  glUniform1f(meshProgram_.uniform("uTexel"), 1.0f / float(std::max(shadowSize_, 1)));
  // The shadow map lives on texture unit 1, leaving unit 0 to the sprite textures.
  glUniform1i(meshProgram_.uniform("uShadowMap"), 1);
  setFog(meshProgram_, frame, view);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowed ? shadowMap_.id() : 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(meshVao_.id());
  drawRuns(opaque, stats);

  // Sprites: they keep depth so that what stands behind them is hidden.
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that the target's alpha builds up as coverage; with the colour
  // factors, source alpha would be multiplied by itself.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  unlitProgram_.use();
  setMat4(unlitProgram_, "uViewProj", viewProj);
  glUniform1i(unlitProgram_.uniform("uTexture"), 0);
  setFog(unlitProgram_, frame, view);
  {
    std::vector<const render::SpriteDraw*> sprites;
    for (const render::SpriteDraw& s : frame.sprites)
      if (inMask(view.cullingMask, s.layer)) sprites.push_back(&s);
    // Grouping by texture saves draw calls; the stable sort keeps the frame's order among sprites
    // that share one.
    std::stable_sort(sprites.begin(), sprites.end(),
                     [](const auto* a, const auto* b) { return a->texture < b->texture; });
    unlit_.clear();
    for (std::size_t i = 0; i < sprites.size(); ++i) {
      const render::SpriteDraw& s = *sprites[i];
      Vec3 corners[4];
      const float cx[4] = {-0.5f, 0.5f, 0.5f, -0.5f}, cy[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
      const Vec3 centre(s.model[3]);
      // A billboard takes its size from the lengths of the model's x and y axes and ignores their
      // directions, facing along the camera's axes instead.
      const float sx = glm::length(Vec3(s.model[0])), sy = glm::length(Vec3(s.model[1]));
      for (int c = 0; c < 4; ++c)
        corners[c] = s.billboard ? centre + right * (cx[c] * sx) + up * (cy[c] * sy)
                                 : Vec3(s.model * Vec4(cx[c], cy[c], 0, 1));
      auto vertex = [&](int c) {
        return UnlitVertex{{corners[c].x, corners[c].y, corners[c].z},
                           {s.color.r, s.color.g, s.color.b, s.color.a},
                           {s.uv.x + (cx[c] + 0.5f) * s.uv.width, s.uv.y + (cy[c] + 0.5f) * s.uv.height}};
      };
      for (int c : {0, 1, 2, 0, 2, 3}) unlit_.push_back(vertex(c));
      // Flushes at the last sprite or when the next one has another texture: for textures A, A, B
      // it draws after the second and the third.
      if (i + 1 == sprites.size() || sprites[i + 1]->texture != s.texture) {
        drawUnlit(unlit_, textures.get(s.texture), stats);
        unlit_.clear();
      }
    }
  }

  // See-through meshes, far to near, without writing depth; each one's inside first, so that a
  // zone wall shows from within as well as from without.
  glDepthMask(GL_FALSE);
  if (!blended.empty()) {
    glEnable(GL_CULL_FACE);
    // The uniforms set for the opaque pass are still stored in the program, so switching back to
    // it is enough.
    meshProgram_.use();
    glBindVertexArray(meshVao_.id());
    for (const Run& run : blended) {
      glCullFace(GL_FRONT);
      drawRuns({run}, stats);
      glCullFace(GL_BACK);
      drawRuns({run}, stats);
    }
    glDisable(GL_CULL_FACE);
  }

  // Lines as ribbons turned towards the camera.
  unlit_.clear();
  for (const render::LineDraw& line : frame.lines) {
    if (!inMask(view.cullingMask, line.layer) || line.points.size() < 2) continue;
    // The full length comes first because width and colour are spread by distance along the line,
    // not by point number. For points at 0, 1 and 4 the middle one gets t = 0.25; widths 0.2 to
    // 0.1 then give 0.175 there.
    float total = 0;
    for (std::size_t i = 1; i < line.points.size(); ++i)
      total += math::distance(line.points[i - 1], line.points[i]);
    float along = 0;
    Vec3 prevLeft{0}, prevRight{0};
    Color prevColor;
    for (std::size_t i = 0; i < line.points.size(); ++i) {
      const Vec3& p = line.points[i];
      if (i > 0) along += math::distance(line.points[i - 1], p);
      // An inner point takes its direction from its two neighbours, an end point from its single
      // segment, so the ribbon turns evenly at bends.
      Vec3 a = line.points[i > 0 ? i - 1 : i], b = line.points[i + 1 < line.points.size() ? i + 1 : i];
      Vec3 side = math::normalized(math::cross(b - a, view.position - p));
      // There is no sideways direction when the neighbours coincide or the line points straight at
      // the camera; the camera's right axis stands in.
      if (side == vec3::zero) side = right;
      const float t = total > 0 ? along / total : 0;
      side *= math::lerp(line.startWidth, line.endWidth, t) * 0.5f;
      Color c = math::lerp(line.startColor, line.endColor, t);
      Vec3 l = p - side, r = p + side;
      // Each quad starts on the edge computed for the previous point, so neighbouring segments
      // meet without gaps.
      if (i > 0) {
        auto v = [](const Vec3& q, const Color& k) {
          return UnlitVertex{{q.x, q.y, q.z}, {k.r, k.g, k.b, k.a}, {0, 0}};
        };
        for (const UnlitVertex& uv : {v(prevLeft, prevColor), v(prevRight, prevColor), v(r, c),
                                      v(prevLeft, prevColor), v(r, c), v(l, c)})
          unlit_.push_back(uv);
      }
      prevLeft = l;
      prevRight = r;
      prevColor = c;
    }
  }
  // The see-through pass may have switched programs. The matrix and fog set for the sprites still
  // hold.
  unlitProgram_.use();
  drawUnlit(unlit_, 0, stats);

  // Particles: blended ones far to near, then the additive ones.
  particles_.clear();
  // Additive particles get the key -1, below any squared distance, so the descending sort puts
  // them last. Their sum does not depend on order, so they need no sorting among themselves.
  std::vector<std::pair<float, const render::ParticleDraw*>> order;
  for (const render::ParticleDraw& p : frame.particles)
    if (inMask(view.cullingMask, p.layer) && p.color.a > 0 && p.size > 0)
      order.push_back({p.blend == render::Blend::Additive ? -1.0f
                                                          : math::sqrMagnitude(p.position - view.position),
                       &p});
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  // Index of the first additive particle; the list's size means none was found. Five blended and
  // three additive particles give 5, and the draws below cover 0 to 4 and 5 to 7.
  std::size_t additiveFrom = order.size();
  for (std::size_t i = 0; i < order.size(); ++i) {
    const render::ParticleDraw& p = *order[i].second;
    if (p.blend == render::Blend::Additive && additiveFrom == order.size()) additiveFrom = i;
    particles_.push_back({{p.position.x, p.position.y, p.position.z},
                          p.size,
                          {p.color.r, p.color.g, p.color.b, p.color.a},
                          p.rotation * math::kDeg2Rad});
  }
  if (!particles_.empty()) {
    particleProgram_.use();
    setMat4(particleProgram_, "uViewProj", viewProj);
    setVec3(particleProgram_, "uRight", right);
    setVec3(particleProgram_, "uUp", up);
    setFog(particleProgram_, frame, view);
    glBindVertexArray(particleVao_.id());
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_.id());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(particles_.size() * sizeof(Particle)), particles_.data(),
                 GL_STREAM_DRAW);
    // Draws a slice of the uploaded particles. The additive mode adds colour weighted by alpha and
    // leaves the target's own alpha as it was.
    auto drawRange = [&](std::size_t first, std::size_t count, bool additive) {
      if (count == 0) return;
      glUniform1i(particleProgram_.uniform("uAdditive"), additive ? 1 : 0);
      if (additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      bindParticles(first);
      glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(count));
      ++stats.drawCalls;
      stats.triangles += 2 * long(count);
    };
    drawRange(0, additiveFrom, false);
    drawRange(additiveFrom, particles_.size() - additiveFrom, true);
  }

  // Depth writes go back on and blending off, so that work after this view does not inherit the
  // state of the see-through layers.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

}  // namespace rf
