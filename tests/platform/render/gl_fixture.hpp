// A hidden window with a GL renderer shared by a test suite, and helpers to build frames and
// read pixels. Runs under SDL's offscreen video driver unless another one is asked for.
#pragma once

#include "platform/render/camera_math.hpp"
#include "platform/window/gl_renderer.hpp"
#include "platform/window/window.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace rf {

inline std::ostream& operator<<(std::ostream& os, const Color& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

inline float colorDistance(const Color& a, const Color& b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

#define EXPECT_COLOR_NEAR(actual, expected, tol) \
  EXPECT_LE(::rf::colorDistance((actual), (expected)), (tol)) << "got " << (actual) << " want " << (expected)

class GlTest : public ::testing::Test {
protected:
  static constexpr int kWidth = 320, kHeight = 180;

  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    window() = Window::open({.title = "test", .width = kWidth, .height = kHeight, .resizable = false,
                             .vsync = false, .hidden = true},
                            error);
    ASSERT_TRUE(window()) << error;
    renderer() = std::make_unique<GlRenderer>(RendererOptions{},
                                              [](const std::string& line) { log().push_back(line); });
  }
  static void TearDownTestSuite() {
    renderer().reset();
    window().reset();
  }
  void SetUp() override {
    ASSERT_TRUE(renderer());
    log().clear();
  }

  static std::unique_ptr<Window>& window() {
    static std::unique_ptr<Window> w;
    return w;
  }
  static std::unique_ptr<GlRenderer>& renderer() {
    static std::unique_ptr<GlRenderer> r;
    return r;
  }
  static std::vector<std::string>& log() {
    static std::vector<std::string> lines;
    return lines;
  }

  // A camera at `eye` looking at `target`, flat grey background, nothing else.
  static render::ViewDesc camera(Vec3 eye = {0, 0, 0}, Vec3 target = {0, 0, 1}, float fov = 60) {
    render::ViewDesc v;
    Quat rotation = math::lookRotation(target - eye);
    v.view = render::viewMatrix(eye, rotation);
    v.projection = render::perspective(fov, float(kWidth) / kHeight, 0.1f, 500);
    v.position = eye;
    v.clear = render::ClearMode::Color;
    v.background = {0.2f, 0.2f, 0.2f, 1};
    return v;
  }
  static render::Frame frame(render::ViewDesc view = camera()) {
    render::Frame f;
    f.width = kWidth;
    f.height = kHeight;
    f.views.push_back(view);
    return f;
  }
  static render::MeshDraw mesh(render::MeshKind kind, Vec3 position, Color color, Vec3 scale = vec3::one,
                               Quat rotation = math::identity()) {
    render::MeshDraw d;
    d.mesh = kind;
    d.model = math::trs(position, rotation, scale);
    d.color = color;
    return d;
  }
  // Renders into the window and reads the window back.
  static render::Image draw(const render::Frame& f) {
    renderer()->render(f, window()->drawableWidth(), window()->drawableHeight());
    return renderer()->readWindow();
  }
  // Where a world point lands in the frame, in pixels from the bottom-left.
  static Vec2 pixelOf(const render::ViewDesc& v, const Vec3& world) {
    Vec4 c = v.projection * v.view * Vec4(world, 1);
    return {(c.x / c.w * 0.5f + 0.5f) * kWidth, (c.y / c.w * 0.5f + 0.5f) * kHeight};
  }
  static Color at(const render::Image& img, Vec2 p) { return img.pixel(int(p.x), int(p.y)); }
};

}  // namespace rf
