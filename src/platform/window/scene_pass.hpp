// Draws the 3D part of a frame for one view: sky, shadow map, lit meshes, sprites, then the
// blended things (see-through meshes, lines, particles) back to front.
#pragma once

#include "platform/render/frame.hpp"
#include "platform/window/gl_objects.hpp"
#include "platform/window/texture_store.hpp"

#include <array>
#include <memory>
#include <vector>

namespace rf {

struct RenderStats {
  int drawCalls = 0;
  long triangles = 0;
};

class ScenePass {
public:
  ScenePass();
  // Draws `view` into framebuffer `target`, inside the given viewport (pixels).
  void draw(const render::Frame& frame, const render::ViewDesc& view, GLuint target, int viewportX,
            int viewportY, int viewportWidth, int viewportHeight, TextureStore& textures,
            RenderStats& stats);

private:
  struct MeshRange {
    GLint baseVertex = 0;
    GLsizei indexCount = 0;
    std::size_t indexOffset = 0;  // bytes
  };
  struct Instance {
    float model[16];
    float normal[9];
    float color[4];
    float flags[2];  // unlit, receives shadows
  };
  struct Run {  // consecutive instances of one mesh kind
    render::MeshKind kind;
    std::size_t first, count;
  };
  struct UnlitVertex {
    float position[3];
    float color[4];
    float uv[2];
  };
  struct Particle {
    float position[3];
    float size;
    float color[4];
    float rotation;
  };

  void setupMeshes();
  void bindInstances(std::size_t firstInstance);
  void bindParticles(std::size_t first);
  void drawRuns(const std::vector<Run>& runs, RenderStats& stats);
  bool renderShadowMap(const render::Frame& frame, const render::ViewDesc& view,
                       const std::vector<Run>& casters, RenderStats& stats, Mat4& lightViewProj);
  void drawSky(const render::ViewDesc& view, RenderStats& stats);
  void drawUnlit(const std::vector<UnlitVertex>& vertices, GLuint texture, RenderStats& stats);

  gl::Program meshProgram_, depthProgram_, skyProgram_, unlitProgram_, particleProgram_;
  gl::VertexArray meshVao_, skyVao_, unlitVao_, particleVao_;
  gl::Buffer meshVbo_, meshIbo_, instanceVbo_, unlitVbo_, quadVbo_, particleVbo_;
  std::array<MeshRange, render::kMeshKindCount> ranges_{};
  gl::Texture shadowMap_;
  gl::Framebuffer shadowFbo_;
  int shadowSize_ = 0;

  // Scratch kept between frames to spare allocations.
  std::vector<Instance> instances_;
  std::vector<UnlitVertex> unlit_;
  std::vector<Particle> particles_;
};

}  // namespace rf
