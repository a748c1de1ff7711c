// One frame as the renderer sees it: plain data built by the rendering model (or a test) and
// drawn by a back end. Nothing here knows about GL, SDL or the world.
#pragma once

#include "platform/math/math.hpp"
#include "platform/render/primitive_mesh.hpp"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace rf::render {

// A rectangle with its origin at the bottom-left corner (pixels or 0..1 fractions, as stated).
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

using LayerMask = std::uint32_t;
inline constexpr LayerMask kAllLayers = 0xffffffffu;

struct MeshDraw {
  MeshKind mesh = MeshKind::Box;
  Mat4 model{1.0f};
  Color color;                 // sRGB; alpha below 1 draws it blended, after the opaque ones
  int layer = 0;               // 0..31, matched against a view's culling mask
  bool castShadows = true;
  bool receiveShadows = true;
  bool unlit = false;          // shows its colour as is (glowing markers, muzzle flashes)
};

enum class Blend : std::uint8_t { Alpha, Additive };

// A camera-facing soft disc.
struct ParticleDraw {
  Vec3 position{0};
  float size = 0.1f;           // diameter, metres
  float rotation = 0;          // degrees about the view axis
  Color color;
  Blend blend = Blend::Alpha;
  int layer = 0;
};

// A ribbon through `points`, turned to face the camera; width and colour blend from start to end.
struct LineDraw {
  std::vector<Vec3> points;
  float startWidth = 0.05f, endWidth = 0.05f;  // metres
  Color startColor, endColor;
  int layer = 0;
};

// A textured unit quad in the model's XY plane, centred on its origin.
struct SpriteDraw {
  Mat4 model{1.0f};
  std::string texture;         // a texture name the back end resolves; empty draws plain colour
  Rect uv{0, 0, 1, 1};
  Color color;
  bool billboard = false;      // keep the model's position and scale, face the camera
  int layer = 0;
};

struct DirectionalLight {
  bool enabled = true;
  Vec3 direction = math::normalized({0.4f, -1.0f, 0.6f});  // the way the light travels
  Color color = Color::white();
  float intensity = 1.0f;
  Color skyAmbient{0.52f, 0.58f, 0.68f, 1};     // light from above on unlit faces
  Color groundAmbient{0.30f, 0.28f, 0.26f, 1};  // light from below
  float shadowStrength = 0.75f;                 // 0 none, 1 black
  float shadowDistance = 45.0f;                 // metres from the camera that shadows reach
};

struct Fog {
  bool enabled = false;
  Color color{0.72f, 0.80f, 0.88f, 1};
  float start = 30.0f;   // metres from the camera where fog begins
  float end = 220.0f;    // metres where it is complete
};

enum class ClearMode : std::uint8_t {
  Sky,        // vertical gradient from the view direction (zenith, horizon, ground colours)
  Color,      // a flat colour
  DepthOnly,  // keep what earlier views drew (a weapon camera over the player's view)
  Nothing,
};

struct ViewDesc {
  Mat4 view{1.0f};         // world to camera, camera looking along +Z (see camera_math.hpp)
  Mat4 projection{1.0f};
  Vec3 position{0};        // camera position, for fog, sorting and billboards
  Rect viewport{0, 0, 1, 1};  // fraction of the render target
  ClearMode clear = ClearMode::Sky;
  Color background{0.19f, 0.30f, 0.47f, 1};   // Color clear; also the sky's zenith
  Color horizon{0.72f, 0.80f, 0.88f, 1};
  Color ground{0.36f, 0.35f, 0.33f, 1};
  LayerMask cullingMask = kAllLayers;
  bool shadows = true;     // this view may use the shadow map when the quality allows
};

// ---- the 2D layer, in render-target pixels, bottom-left origin, drawn in list order ----

enum class FillMethod : std::uint8_t { None, Horizontal, Vertical, Radial360 };
enum class FillOrigin : std::uint8_t { Bottom, Right, Top, Left };  // radial start; Left/Bottom for bars

struct UiQuad {
  Rect rect;
  Color color;
  std::string texture;     // empty: plain colour
  Rect uv{0, 0, 1, 1};
  FillMethod fill = FillMethod::None;
  float fillAmount = 1;    // 0..1 of the quad shown
  FillOrigin fillOrigin = FillOrigin::Left;  // Horizontal: Left or Right; Vertical: Bottom or Top
  bool fillClockwise = true;                 // Radial360
  float cornerRadius = 0;  // pixels
  float rotation = 0;      // degrees, counter-clockwise about `pivot`
  Vec2 pivot{0.5f, 0.5f};  // fraction of the rect
};

enum class HAlign : std::uint8_t { Left, Center, Right };
enum class FontStyle : std::uint8_t { Regular, Bold, Mono };
enum class VAlign : std::uint8_t { Top, Middle, Bottom };

struct UiText {
  std::string text;        // UTF-8; "\n" breaks lines
  Rect rect;               // the box it is aligned in (and wrapped to, when `wrap`)
  float fontSize = 24;     // pixels
  Color color;
  HAlign hAlign = HAlign::Left;
  VAlign vAlign = VAlign::Top;
  bool wrap = false;
  FontStyle font = FontStyle::Regular;
  Color shadow = Color::clear();  // a drop shadow below-right, for text over the 3D view
};

// Clipping: everything between a push and its pop is cut to the rect (intersected with outer clips).
struct UiClipPush {
  Rect rect;
};
struct UiClipPop {};

using UiCommand = std::variant<UiQuad, UiText, UiClipPush, UiClipPop>;

struct Frame {
  int width = 1280;              // render resolution; the back end scales it to the window
  int height = 720;
  int quality = 3;               // 0 lowest: no shadows; 4 and up: a finer shadow map
  std::vector<ViewDesc> views;   // drawn in order (lowest camera depth first)
  std::vector<MeshDraw> meshes;
  std::vector<ParticleDraw> particles;
  std::vector<LineDraw> lines;
  std::vector<SpriteDraw> sprites;
  DirectionalLight light;
  Fog fog;
  Color letterbox = Color::black();  // bars around the image when aspect ratios differ
  std::vector<UiCommand> ui;         // drawn over every view
};

}  // namespace rf::render
