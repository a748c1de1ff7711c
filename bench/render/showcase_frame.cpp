// The benchmark scene: deterministic (a fixed linear congruential sequence), so every run draws
// the same thing.
#include "showcase_frame.hpp"

#include "platform/render/camera_math.hpp"

#include <cmath>
#include <string>

namespace rf::bench {

namespace {

// Each call advances `state`, so the order of calls fixes the scene: an extra draw anywhere shifts
// everything placed after it.
struct Sequence {
  std::uint32_t state = 12345;
  float next() {  // 0..1
    state = state * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves 24, which a float holds exactly, so the result stays below 1.
    // The first call turns 12345 into 87628868, then 342300 / 16777216, about 0.0204.
    return float(state >> 8) / float(1u << 24);
  }
  float range(float lo, float hi) { return lo + (hi - lo) * next(); }
};

render::MeshDraw draw(render::MeshKind kind, Vec3 position, Vec3 scale, Color color, float yaw = 0) {
  render::MeshDraw d;
  d.mesh = kind;
  d.model = math::trs(position, math::euler(0, yaw, 0), scale);
  d.color = color;
  return d;
}

// Positions count up from the bottom left, so items at the top subtract from `h`. Sizes scale with
// height alone and width only moves the anchors: at 854x480 `u` is 0.444 and the 420-unit health
// bar is about 187 pixels wide.
void addHud(render::Frame& f) {
  const float w = float(f.width), h = float(f.height), u = h / 1080.0f;  // layout unit
  auto quad = [&](render::Rect r, Color c, float radius = 0) {
    render::UiQuad q;
    q.rect = r;
    q.color = c;
    q.cornerRadius = radius;
    f.ui.push_back(q);
    // Points at the stored copy, so callers can still set its fill. Use it before the next push,
    // which may move the elements.
    return &std::get<render::UiQuad>(f.ui.back());
  };
  auto text = [&](std::string s, render::Rect r, float size, render::HAlign a, render::FontStyle style) {
    render::UiText t;
    t.text = std::move(s);
    t.rect = r;
    t.fontSize = size;
    t.color = Color::white();
    t.hAlign = a;
    t.vAlign = render::VAlign::Middle;
    t.font = style;
    t.shadow = {0, 0, 0, 0.6f};
    f.ui.push_back(t);
  };
  // Health bar, top left.
  quad({40 * u, h - 90 * u, 420 * u, 44 * u}, {0, 0, 0, 0.45f}, 10 * u);
  // Inset 6 units on each side of the backing: 40 + 6 = 46 across, 420 - 12 = 408 wide. The fill
  // of 0.72 agrees with the "72" written over it.
  render::UiQuad* hp = quad({46 * u, h - 84 * u, 408 * u, 32 * u}, {0.30f, 0.85f, 0.35f, 1}, 7 * u);
  hp->fill = render::FillMethod::Horizontal;
  hp->fillAmount = 0.72f;
  text("72", {46 * u, h - 84 * u, 408 * u, 32 * u}, 26 * u, render::HAlign::Center, render::FontStyle::Bold);
  // Match clock and score, top centre.
  quad({w / 2 - 150 * u, h - 100 * u, 300 * u, 70 * u}, {0.05f, 0.07f, 0.12f, 0.65f}, 14 * u);
  text("04:37", {w / 2 - 150 * u, h - 100 * u, 300 * u, 70 * u}, 44 * u, render::HAlign::Center,
       render::FontStyle::Bold);
  // Kill feed, top right.
  for (int i = 0; i < 4; ++i) {
    // `y` is the row's top edge. Rows are 40 units high at a pitch of 48, leaving gaps of 8: row 0
    // spans h-110 to h-70, row 1 h-158 to h-118.
    float y = h - (70 + 48 * float(i)) * u;
    quad({w - 470 * u, y - 40 * u, 430 * u, 40 * u}, {0, 0, 0, 0.4f}, 8 * u);
    text("jugador" + std::to_string(i + 2) + "  >  zombie", {w - 460 * u, y - 40 * u, 410 * u, 40 * u},
         24 * u, render::HAlign::Right, render::FontStyle::Regular);
  }
  // Crosshair.
  for (auto r : {render::Rect{w / 2 - 2 * u, h / 2 + 8 * u, 4 * u, 18 * u}, render::Rect{w / 2 - 2 * u, h / 2 - 26 * u, 4 * u, 18 * u},
                 render::Rect{w / 2 + 8 * u, h / 2 - 2 * u, 18 * u, 4 * u}, render::Rect{w / 2 - 26 * u, h / 2 - 2 * u, 18 * u, 4 * u}})
    quad(r, {1, 1, 1, 0.9f}, 2 * u);
  // Joystick, bottom left.
  quad({120 * u, 120 * u, 260 * u, 260 * u}, {1, 1, 1, 0.18f}, 130 * u);
  // The knob's centre is (255, 265) against the ring's (250, 250), so the stick looks slightly
  // pushed. A corner radius of half the side makes each square a circle.
  quad({200 * u, 210 * u, 110 * u, 110 * u}, {1, 1, 1, 0.55f}, 55 * u);
  // Buttons with a radial reload gauge, bottom right.
  const char* labels[] = {"Disparar", "Brincar", "Recargar", "Zoom"};
  const float bx[] = {w - 250 * u, w - 420 * u, w - 250 * u, w - 420 * u};
  const float by[] = {150 * u, 90 * u, 330 * u, 270 * u};
  for (int i = 0; i < 4; ++i) {
    // The first button, fire, is larger than the others; half of `s` serves as the radius to keep
    // them all round.
    float s = i == 0 ? 170 * u : 130 * u;
    quad({bx[i], by[i], s, s}, {0.08f, 0.10f, 0.16f, 0.55f}, s / 2);
    if (i == 2) {
      // The gauge is a full disc filled to 0.6 from the top. The smaller disc pushed after it
      // covers the middle and leaves a rim 8 units wide: 130 across outside, 114 inside. The fill
      // is set before that push, while `g` is still good.
      render::UiQuad* g = quad({bx[i], by[i], s, s}, {1.0f, 0.75f, 0.2f, 0.85f}, s / 2);
      g->fill = render::FillMethod::Radial360;
      g->fillOrigin = render::FillOrigin::Top;
      g->fillAmount = 0.6f;
      quad({bx[i] + 8 * u, by[i] + 8 * u, s - 16 * u, s - 16 * u}, {0.08f, 0.10f, 0.16f, 0.9f}, s / 2 - 8 * u);
    }
    text(labels[i], {bx[i], by[i], s, s}, 22 * u, render::HAlign::Center, render::FontStyle::Bold);
  }
  // Ammunition, bottom centre.
  text("24 / 120", {w / 2 - 200 * u, 40 * u, 400 * u, 60 * u}, 40 * u, render::HAlign::Center,
       render::FontStyle::Bold);
}

}  // namespace

// Builds the whole frame from its arguments alone. Besides the blocks it holds 122 meshes, 360
// particles and 6 lines, so 400 blocks make 522 meshes.
render::Frame showcaseFrame(int width, int height, int blocks, int quality, bool hud) {
  render::Frame f;
  f.width = width;
  f.height = height;
  f.quality = quality;
  f.fog = {true, {0.70f, 0.78f, 0.86f, 1}, 40, 260};
  f.light.direction = math::normalized({0.45f, -1.0f, 0.35f});

  render::ViewDesc v;
  const Vec3 eye{-6, 3.2f, -30};
  v.view = render::viewMatrix(eye, math::euler(8, 18, 0));
  // The casts keep the aspect ratio fractional: 1280 / 720 in integers would be 1, not 1.78.
  v.projection = render::perspective(60, float(width) / float(height), 0.1f, 400);
  v.position = eye;
  // Sharing the fog's colour lets distant, fogged geometry merge into the horizon.
  v.horizon = f.fog.color;
  f.views.push_back(v);

  // One sequence feeds everything below. Each block takes five numbers, so changing the block
  // count also moves the trees, players, crates and particles; size, quality and HUD do not.
  Sequence rnd;
  f.meshes.push_back(draw(render::MeshKind::Plane, {0, 0, 0}, {30, 1, 30}, {0.47f, 0.55f, 0.38f, 1}));
  // Streets every 16 m; blocks fill the rest.
  const Color palette[] = {{0.80f, 0.74f, 0.62f, 1}, {0.62f, 0.66f, 0.72f, 1}, {0.75f, 0.52f, 0.42f, 1},
                           {0.86f, 0.84f, 0.80f, 1}, {0.50f, 0.56f, 0.50f, 1}};
  // Smallest square grid that holds them all: 400 blocks give 20 columns, 2000 give 45 with the
  // last row part full. With 0 blocks `side` is 0, but the loop that divides by it never runs.
  int side = int(std::ceil(std::sqrt(float(blocks))));
  for (int i = 0; i < blocks; ++i) {
    // Columns are centred on x = 0 while rows run away from z = 0: with 20 columns `gx` goes from
    // -10 to 9, or x from -160 to 144 before the jitter.
    float gx = float(i % side) - float(side) / 2, gz = float(i / side);
    Vec3 size{rnd.range(4, 10), rnd.range(3, 16), rnd.range(4, 10)};
    Vec3 pos{gx * 16 + rnd.range(-2, 2), size.y / 2, gz * 16 + rnd.range(-2, 2)};
    // With 20 columns this catches column `gx` = 0 in the first two rows, near z = 0 and 16,
    // moving a block at x = 1 to 15. The third row starts at z = 30 and stays put.
    if (std::abs(pos.x) < 7 && pos.z < 20) pos.x += 14;  // keep the view down the street open
    f.meshes.push_back(draw(render::MeshKind::Box, pos, size, palette[i % 5]));
  }
  for (int i = 0; i < 24; ++i) {
    // Ramps and pillars line the street every 9 m, from z = -20 to 187, on opposite sides of x =
    // 0.
    float z = -20 + float(i) * 9;
    f.meshes.push_back(draw(render::MeshKind::Ramp, {-3.5f, 0.75f, z}, {3, 1.5f, 4}, {0.55f, 0.55f, 0.58f, 1}));
    f.meshes.push_back(draw(render::MeshKind::Cylinder, {4, 2, z + 3}, {0.6f, 2, 0.6f}, {0.85f, 0.85f, 0.85f, 1}));
    // A tree: trunk and crown.
    Vec3 t{rnd.range(-40, 40), 0, rnd.range(-10, 200)};
    f.meshes.push_back(draw(render::MeshKind::Cylinder, t + Vec3(0, 1.2f, 0), {0.4f, 1.2f, 0.4f}, {0.45f, 0.32f, 0.2f, 1}));
    f.meshes.push_back(draw(render::MeshKind::Sphere, t + Vec3(0, 3.4f, 0), Vec3(3.2f), {0.25f, 0.55f, 0.25f, 1}));
  }
  // Players and crates near the camera.
  const Color team[] = {{0.85f, 0.25f, 0.2f, 1}, {0.2f, 0.45f, 0.9f, 1}};
  for (int i = 0; i < 8; ++i) {
    Vec3 p{rnd.range(-6, 6), 1, rnd.range(-15, 10)};
    f.meshes.push_back(draw(render::MeshKind::Capsule, p, {0.8f, 0.9f, 0.8f}, team[i % 2]));
    f.meshes.push_back(draw(render::MeshKind::Box, p + Vec3(0, 1.25f, 0.3f), {0.5f, 0.25f, 0.1f}, {0.1f, 0.1f, 0.1f, 1}));
    f.meshes.push_back(draw(render::MeshKind::Box, {rnd.range(-7, 7), 0.5f, rnd.range(-20, 15)}, Vec3(1),
                            {0.62f, 0.46f, 0.26f, 1}, rnd.range(0, 90)));
  }
  // The safe zone's wall, see-through.
  f.meshes.push_back(draw(render::MeshKind::Cylinder, {0, 20, 60}, {160, 20, 160}, {0.3f, 0.5f, 1.0f, 0.25f}));
  // Smoke and sparks.
  for (int i = 0; i < 300; ++i) {
    render::ParticleDraw p;
    // One number drives the whole puff, so height, spread, size and fading agree: at 0.5 it is 3.5
    // m up, strays up to 0.8 m, has size 1.4 and alpha 0.175.
    float t = rnd.next();
    p.position = {2 + rnd.range(-1, 1) * (0.3f + t), 0.5f + t * 6, 8 + rnd.range(-1, 1) * (0.3f + t)};
    p.size = 0.6f + 1.6f * t;
    p.color = {0.5f, 0.5f, 0.52f, 0.35f * (1 - t)};
    p.rotation = rnd.range(0, 360);
    f.particles.push_back(p);
  }
  for (int i = 0; i < 60; ++i) {
    render::ParticleDraw p;
    p.position = {-2 + rnd.range(-0.5f, 0.5f), 1 + rnd.range(0, 1.5f), -5 + rnd.range(-0.5f, 0.5f)};
    p.size = 0.12f;
    p.color = {1, 0.7f, 0.25f, 1};
    // Additive blending only brightens what lies behind, so overlapping sparks build up a glow.
    p.blend = render::Blend::Additive;
    f.particles.push_back(p);
  }
  // Tracers.
  for (int i = 0; i < 6; ++i) {
    render::LineDraw l;
    l.points = {{rnd.range(-4, 4), 1.4f, rnd.range(-12, 0)}, {rnd.range(-10, 10), rnd.range(1, 4), rnd.range(20, 50)}};
    l.startWidth = l.endWidth = 0.05f;
    l.startColor = {1, 0.9f, 0.5f, 0.9f};
    // Same colour as the start with zero alpha, so the tracer fades out along its length.
    l.endColor = {1, 0.9f, 0.5f, 0.0f};
    f.lines.push_back(l);
  }
  // The HUD takes nothing from the random sequence, so the scene is the same with or without it.
  if (hud) addHud(f);
  return f;
}

}  // namespace rf::bench
