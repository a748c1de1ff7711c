// The 3D pass drawn offscreen: placement, shading, shadows, fog, blending, effects and views.
#include "gl_fixture.hpp"

namespace rf {
namespace {

using render::MeshKind;

// Draws small hand-built frames with the real renderer and judges them by single pixels read back
// from the window. A test usually fills a frame, draws it, and uses pixelOf to find where a world
// point should appear; several then change one setting and draw again to compare. The window and
// renderer are shared by the whole suite and only the log is cleared between tests, so pictures
// and other renderer state may outlive the test that made them. Most meshes are unlit wherever
// exact colours matter.
class GlSceneTest : public GlTest {};

TEST_F(GlSceneTest, MeshesLandWhereTheCameraSeesThem) {
  render::Frame f = frame();
  f.meshes.push_back(mesh(MeshKind::Box, {0, 0, 5}, Color::red()));
  f.meshes.push_back(mesh(MeshKind::Sphere, {2.5f, 0, 5}, Color::green()));
  f.meshes.push_back(mesh(MeshKind::Box, {0, 0, -5}, Color::blue()));  // behind the camera
  f.light.direction = {0, 0, 1};  // straight from behind the camera: faces towards it are fully lit
  f.quality = 0;                  // or the box behind would shade the others
  render::Image img = draw(f);
  // Refers into f.views, so no view may be added to the frame while it is in use.
  const render::ViewDesc& v = f.views[0];
  Color centre = at(img, pixelOf(v, {0, 0, 4.5f}));
  EXPECT_GT(centre.r, 0.8f);
  EXPECT_LT(centre.g, 0.1f);
  Color right = at(img, pixelOf(v, {2.5f, 0, 4.5f}));
  EXPECT_GT(right.g, 0.6f) << "+X shows on the right";
  EXPECT_LT(right.r, 0.1f);
  EXPECT_COLOR_NEAR(img.pixel(5, 5), (Color{0.2f, 0.2f, 0.2f, 1}), 0.01f);
  for (int x = 0; x < kWidth; x += 8)
    for (int y = 0; y < kHeight; y += 8) EXPECT_LT(img.pixel(x, y).b, 0.5f) << "what is behind stays unseen";
}

TEST_F(GlSceneTest, FacesTowardsTheLightAreBrighterAndUnlitDrawsPlainColour) {
  render::Frame f = frame();
  f.light.direction = {1, 0, 0};  // travelling towards +X: lights the sphere's left side
  f.meshes.push_back(mesh(MeshKind::Sphere, {0, 0, 4}, Color::white(), Vec3(2)));
  render::Image img = draw(f);
  const render::ViewDesc& v = f.views[0];
  // Both points lie on the surface: the sphere has radius 1 around z = 4, and (0.7, 0.7) is 0.99
  // long. One faces the light, the other faces away from it.
  Color lit = at(img, pixelOf(v, {-0.7f, 0, 3.3f}));
  Color dark = at(img, pixelOf(v, {0.7f, 0, 3.3f}));
  EXPECT_GT(lit.r, dark.r + 0.3f) << lit << " vs " << dark;
  EXPECT_GT(dark.r, 0.05f) << "ambient light keeps the far side visible";

  f.meshes[0].unlit = true;
  f.meshes[0].color = {0.5f, 0.25f, 1, 1};
  img = draw(f);
  EXPECT_COLOR_NEAR(at(img, pixelOf(v, {-0.7f, 0, 3.3f})), f.meshes[0].color, 0.02f);
  EXPECT_COLOR_NEAR(at(img, pixelOf(v, {0.7f, 0, 3.3f})), f.meshes[0].color, 0.02f);
}

TEST_F(GlSceneTest, ShadowsFallOnlyWhenTheQualityAllows) {
  render::ViewDesc v = camera({0, 8, -6}, {1, 0, 0});
  render::Frame f = frame(v);
  f.light.direction = math::normalized({1, -1, 0});
  f.light.shadowStrength = 1;
  f.meshes.push_back(mesh(MeshKind::Plane, {0, 0, 0}, Color::white(), Vec3(3)));
  f.meshes.push_back(mesh(MeshKind::Box, {0, 2, 0}, Color::white()));  // its shadow lands near x = 2
  // The light falls one unit for each unit it moves along +X, so the box at height 2 throws its
  // shadow around x = 2. The other spot is well clear of it and must not change.
  const Vec2 shadowSpot = pixelOf(v, {2, 0, 0}), openSpot = pixelOf(v, {-3, 0, 3});

  f.quality = 0;
  render::Image flat = draw(f);
  f.quality = 2;
  render::Image shadowed = draw(f);
  EXPECT_LT(at(shadowed, shadowSpot).r, at(flat, shadowSpot).r - 0.25f);
  EXPECT_COLOR_NEAR(at(shadowed, openSpot), at(flat, openSpot), 0.02f);

  // Each of the three switches has to remove the shadow by itself, so the one before is turned
  // back on first.
  f.meshes[1].castShadows = false;
  EXPECT_COLOR_NEAR(at(draw(f), shadowSpot), at(flat, shadowSpot), 0.02f);
  f.meshes[1].castShadows = true;
  f.meshes[0].receiveShadows = false;
  EXPECT_COLOR_NEAR(at(draw(f), shadowSpot), at(flat, shadowSpot), 0.02f);
  f.meshes[0].receiveShadows = true;
  f.views[0].shadows = false;
  EXPECT_COLOR_NEAR(at(draw(f), shadowSpot), at(flat, shadowSpot), 0.02f);
}

TEST_F(GlSceneTest, FogTakesFarThingsToItsColour) {
  render::Frame f = frame();
  f.meshes.push_back(mesh(MeshKind::Box, {0, 0, 150}, Color::red(), Vec3(40)));
  f.meshes.push_back(mesh(MeshKind::Box, {-1.5f, 0, 5}, Color::red()));
  f.meshes.back().unlit = true;
  f.meshes.front().unlit = true;
  // Fog starts at 10 and is full at 100. The big box has its near face at 150 - 20 = 130 and must
  // be all fog, while the small one at 4.5 keeps its red.
  f.fog = {true, {0.1f, 0.6f, 0.9f, 1}, 10, 100};
  render::Image img = draw(f);
  const render::ViewDesc& v = f.views[0];
  EXPECT_COLOR_NEAR(at(img, pixelOf(v, {8, 0, 130})), f.fog.color, 0.02f);
  EXPECT_COLOR_NEAR(at(img, pixelOf(v, {-1.5f, 0, 4.5f})), Color::red(), 0.02f);  // nearer than the start
  f.fog.enabled = false;
  EXPECT_COLOR_NEAR(at(draw(f), pixelOf(v, {8, 0, 130})), Color::red(), 0.02f);
}

TEST_F(GlSceneTest, SeeThroughMeshesBlendOverWhatIsBehind) {
  render::Frame f = frame();
  f.meshes.push_back(mesh(MeshKind::Box, {0, 0, 3}, {0, 0, 1, 0.5f}));  // listed first, nearer
  f.meshes.push_back(mesh(MeshKind::Box, {0, 0, 8}, Color::red(), Vec3(4)));
  // Without lighting the blended colours can be worked out exactly.
  for (auto& m : f.meshes) m.unlit = true;
  // Both walls of the half-clear box lie over the red one: a quarter of the red shows through.
  Color c = at(draw(f), {kWidth / 2.0f, kHeight / 2.0f});
  // Each wall has alpha 0.5, so red goes 1, 0.5, 0.25 and blue 0, 0.5, 0.75. Listing the near box
  // first shows that the result does not depend on the order of the list.
  EXPECT_NEAR(c.r, 0.25f, 0.03f);
  EXPECT_NEAR(c.b, 0.75f, 0.03f);
}

TEST_F(GlSceneTest, ParticlesLinesAndSpritesShow) {
  render::Frame f = frame();
  render::ParticleDraw p;
  p.position = {0, 0, 5};
  p.size = 1.5f;
  p.color = {1, 1, 0, 1};
  p.blend = render::Blend::Additive;
  f.particles.push_back(p);
  render::LineDraw line;
  line.points = {{-3, 1.2f, 5}, {3, 1.2f, 5}};
  // Centred on y = 1.2, the line covers 1.1 to 1.3, so the probe at 1.6 must find only background.
  line.startWidth = line.endWidth = 0.2f;
  line.startColor = line.endColor = Color::green();
  f.lines.push_back(line);
  render::Image picture(2, 1);
  picture.setPixel(0, 0, Color::blue());
  picture.setPixel(1, 0, Color::red());
  renderer()->textures().define("test/two", picture);
  render::SpriteDraw s;
  // The sprite covers x from -2.8 to -1.2, so -2.4 and -1.6 are the middles of the picture's two
  // pixels, where neither colour bleeds into the other.
  s.model = math::trs({-2, -1.2f, 5}, math::identity(), {1.6f, 1.6f, 1});
  s.texture = "test/two";
  s.billboard = true;
  f.sprites.push_back(s);

  render::Image img = draw(f);
  const render::ViewDesc& v = f.views[0];
  Color centre = at(img, pixelOf(v, {0, 0, 5}));
  EXPECT_GT(centre.r, 0.9f);
  EXPECT_GT(centre.g, 0.9f);
  // Additive yellow adds nothing to blue, which stays at the background's 0.2.
  EXPECT_LT(centre.b, 0.3f);
  EXPECT_COLOR_NEAR(at(img, pixelOf(v, {1.5f, 1.2f, 5})), Color::green(), 0.05f);
  EXPECT_COLOR_NEAR(at(img, pixelOf(v, {1.5f, 1.6f, 5})), (Color{0.2f, 0.2f, 0.2f, 1}), 0.02f);
  EXPECT_COLOR_NEAR(at(img, pixelOf(v, {-2.4f, -1.2f, 5})), Color::blue(), 0.05f);
  EXPECT_COLOR_NEAR(at(img, pixelOf(v, {-1.6f, -1.2f, 5})), Color::red(), 0.05f);
}

TEST_F(GlSceneTest, UnknownPictureDrawsPlainColourAndIsLoggedOnce) {
  render::Frame f = frame();
  render::SpriteDraw s;
  s.model = math::trs({0, 0, 3}, math::identity(), vec3::one);
  // This name should stay unique to this test: the renderer is shared, and a missing picture is
  // reported once, not once per draw.
  s.texture = "nowhere/to/be/found";
  s.color = Color::green();
  f.sprites.push_back(s);
  render::Image img = draw(f);
  draw(f);
  EXPECT_COLOR_NEAR(img.pixel(kWidth / 2, kHeight / 2), Color::green(), 0.02f);
  ASSERT_EQ(log().size(), 1u);
  EXPECT_NE(log()[0].find("nowhere/to/be/found"), std::string::npos);
}

TEST_F(GlSceneTest, ViewsDrawInOrderWithTheirViewportsClearsAndMasks) {
  render::Frame f = frame();
  f.meshes.push_back(mesh(MeshKind::Box, {0, 0, 6}, Color::red(), Vec3(3)));
  f.meshes.push_back(mesh(MeshKind::Box, {0, 0, 1.5f}, Color::green(), Vec3(0.3f)));
  f.meshes[1].layer = 8;  // the "weapon", seen only by the overlay camera
  for (auto& m : f.meshes) m.unlit = true;
  f.views[0].cullingMask = render::kAllLayers & ~(1u << 8);
  render::ViewDesc overlay = camera();
  // Keeps the colours of the first view, so the red box still shows around the green one.
  overlay.clear = render::ClearMode::DepthOnly;
  overlay.cullingMask = 1u << 8;
  f.views.push_back(overlay);
  render::ViewDesc corner = camera();
  // Covers pixels from x = 240 and y = 135 up to the top right corner. With an empty mask it shows
  // nothing but its blue background.
  corner.viewport = {0.75f, 0.75f, 0.25f, 0.25f};
  corner.background = Color::blue();
  corner.cullingMask = 0;
  f.views.push_back(corner);

  render::Image img = draw(f);
  EXPECT_COLOR_NEAR(img.pixel(kWidth / 2, kHeight / 2), Color::green(), 0.02f);  // overlay on top
  // Seen from the middle, the green box reaches about 17 pixels to each side and the red one about
  // 52, so 40 pixels out is red only.
  EXPECT_COLOR_NEAR(img.pixel(kWidth / 2 + 40, kHeight / 2), Color::red(), 0.02f);
  EXPECT_COLOR_NEAR(img.pixel(kWidth - 5, kHeight - 5), Color::blue(), 0.02f);
  EXPECT_COLOR_NEAR(img.pixel(kWidth - 5, kHeight * 3 / 4 - 5), (Color{0.2f, 0.2f, 0.2f, 1}), 0.02f);

  f.views[1].cullingMask = 0;  // nobody sees layer 8 now
  EXPECT_COLOR_NEAR(draw(f).pixel(kWidth / 2, kHeight / 2), Color::red(), 0.02f);
}

TEST_F(GlSceneTest, SkyShadesFromHorizonToZenith) {
  render::ViewDesc v = camera();
  v.clear = render::ClearMode::Sky;
  v.background = {0.1f, 0.2f, 0.8f, 1};
  v.horizon = {0.9f, 0.9f, 0.9f, 1};
  render::Image img = draw(frame(v));
  Color middle = img.pixel(kWidth / 2, kHeight / 2), top = img.pixel(kWidth / 2, kHeight - 1);
  EXPECT_COLOR_NEAR(middle, v.horizon, 0.03f);
  // The top row looks only 30 degrees up, not at the zenith, so the test asks for a shift towards
  // blue rather than the full background colour.
  EXPECT_GT(top.b - top.r, middle.b - middle.r + 0.1f);
}

TEST_F(GlSceneTest, DegenerateInputIsSkippedNotFatal) {
  render::Frame f = frame();
  f.meshes.push_back(mesh(MeshKind::Box, {0, 0, 5}, Color::red(), Vec3(0)));  // zero scale
  f.meshes.push_back(mesh(MeshKind::Box, {0, 0, 5}, Color::red()));
  // The culling masks have 32 bits, so layer 40 has no bit that could let it through.
  f.meshes.back().layer = 40;  // no such layer
  render::LineDraw dot;
  // A single point makes no segment to draw.
  dot.points = {{0, 0, 5}};
  f.lines.push_back(dot);
  render::ViewDesc empty = camera();
  empty.viewport = {0.5f, 0.5f, 0, 0};
  f.views.push_back(empty);
  render::Image img = draw(f);
  // The meshes and the point all sit on the view's axis, so if one of them were drawn it would
  // show in this pixel.
  EXPECT_COLOR_NEAR(img.pixel(kWidth / 2, kHeight / 2), (Color{0.2f, 0.2f, 0.2f, 1}), 0.01f);
}

}  // namespace
}  // namespace rf
