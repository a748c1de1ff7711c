// The rendering model's service: registration, particles, visibility, materials, console.
#include "platform/render/render_system.hpp"

#include "platform/console/console.hpp"
#include "platform/core/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/line_renderer.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/quality.hpp"
#include "platform/render/screen.hpp"
#include "platform/render/sprite_renderer.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace rf {

namespace {

// Keeps unowned lists of the enabled cameras, renderers, lights and particle systems, which join
// through attach() and leave through detach(). In a frame lateFrame() steps the live particle
// systems, then render() works out visibility if a window draws. Visibility turns active cameras
// into frustum planes, tests bounding spheres against them and hands the result to setVisible(),
// which runs component callbacks; loops that set it off therefore walk copies of the list. The
// constructor loads the materials and adds console commands that inspect this state.
constexpr const char* kFreeCamera = "freecam";

template <class T>
void attachTo(std::vector<T*>& list, T& item) {
  // Attaching twice is harmless: the item keeps its first place, so the lists stay in order and
  // free of duplicates.
  if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}

// snprintf stops at 31 characters, so a huge value is cut short and cannot overrun the buffer.
std::string fixed(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", double(v));
  return buf;
}

std::string colorText(const Color& c) {
  return "(" + fixed(c.r) + ", " + fixed(c.g) + ", " + fixed(c.b) + ", " + fixed(c.a) + ")";
}

// The six planes of a view-projection matrix (normals inward, depth -1..1).
std::array<Vec4, 6> frustumPlanes(const Mat4& m) {
  // The matrix is indexed [column][row], so a row is gathered across the four columns.
  auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  // In clip space a visible point has x, y and z between -w and w. Each bound gives one plane: x
  // >= -w becomes dot(row 3 + row 0, point) >= 0.
  std::array<Vec4, 6> p = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                           row(3) - row(1), row(3) + row(2), row(3) - row(2)};
  for (Vec4& v : p) {
    // Dividing by the normal's length turns the plane equation into a distance in world units,
    // which overlaps() can compare with a radius.
    const float len = math::magnitude(Vec3(v));
    if (len > 0) v /= len;
  }
  return p;
}

// A sphere is rejected once it lies wholly behind one plane: at distance -3 a radius of 2 fails
// and a radius of 5 passes. Near the frustum's corners a sphere just outside can still pass, so
// the test may keep too much but does not drop a sphere that reaches in.
bool overlaps(const std::array<Vec4, 6>& planes, const BoundingSphere& s) {
  for (const Vec4& p : planes)
    if (math::dot(Vec3(p), s.center) + p.w < -s.radius) return false;
  return true;
}

}  // namespace

RenderSystem::RenderSystem(World& world) : Service(world) {
  world.service<Screen>();
  world.service<Quality>();
  loadMaterials();
  addConsole();
  addHeadlessCommands();
}

void RenderSystem::addHeadlessCommands() {
  world().service<Console>().add({"screenshot", "screenshot FILE", "writes a PNG of the window", 1, 1, true,
                                  [this](const ConsoleArgs&) {
                                    world().service<Console>().print("screenshot: no window (headless)");
                                  }});
}

void RenderSystem::loadMaterials() {
  const std::filesystem::path path = std::filesystem::path(world().config().assetsDir) / kMaterialsFile;
  std::error_code ec;
  // A missing file is normal and logs nothing. The error_code form also makes a failed lookup
  // count as missing instead of throwing.
  if (!std::filesystem::exists(path, ec)) return;
  std::ifstream in(path);
  Json data;
  try {
    data = Json::parse(in);
  } catch (const std::exception& e) {
    // Malformed data is logged, not rethrown, so the constructor carries on and the world still
    // gets its render service.
    world().log().error(path.string() + ": " + e.what());
    return;
  }
  for (const std::string& problem : materials_.load(data)) world().log().error(path.string() + ": " + problem);
}

void RenderSystem::attach(Camera& c) { attachTo(cameras_, c); }
void RenderSystem::detach(Camera& c) { std::erase(cameras_, &c); }
void RenderSystem::attach(Renderer& r) { attachTo(renderers_, r); }
void RenderSystem::detach(Renderer& r) { std::erase(renderers_, &r); }
void RenderSystem::attach(Light& l) { attachTo(lights_, l); }
void RenderSystem::detach(Light& l) { std::erase(lights_, &l); }
void RenderSystem::attach(ParticleSystem& p) {
  attachTo(particles_, p);
  // Must be set before wake(), which ignores systems that are not attached.
  p.attached_ = true;
  p.unseen_ = !drawn_;
  // detach() took the system off the live list, so one that is enabled again while still alive has
  // to be put back here.
  if (p.isAlive()) wake(p);
}
void RenderSystem::detach(ParticleSystem& p) {
  // Both lists must drop the pointer, or lateFrame() would step a system that has left. Clearing
  // listed_ lets a later attach list it again.
  std::erase(particles_, &p);
  std::erase(liveParticles_, &p);
  p.attached_ = p.listed_ = p.unseen_ = false;
}
void RenderSystem::wake(ParticleSystem& p) {
  // listed_ mirrors membership of liveParticles_, which saves a search and stops a system being
  // stepped twice in a frame.
  if (!p.attached_ || p.listed_) return;
  p.listed_ = true;
  liveParticles_.push_back(&p);
}

Light* RenderSystem::sun() const {
  Light* best = nullptr;
  // The strict comparison keeps the earliest enabled light on a tie: intensities 1, 2, 2 give the
  // second light.
  for (Light* l : lights_)
    if (l->type == LightType::Directional && l->isActiveAndEnabled() && (!best || l->intensity > best->intensity))
      best = l;
  return best;
}

const Environment& RenderSystem::environment() const {
  Environment* e = world().findObjectOfType<Environment>();
  // A disabled Environment counts as none, so the defaults apply.
  return e && e->enabled() ? *e : defaults_;
}

void RenderSystem::lateFrame() {
  const float dt = world().time().deltaTime;
  // Listed means enabled on an active, living object (OnEnable lists, OnDisable unlists, and
  // destroying disables first), so the step need not look at the objects. A step only emits and
  // ages and wakes nothing new; by index all the same, in case that changes.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < liveParticles_.size(); ++i) {
    ParticleSystem* p = liveParticles_[i];
    p->simulate(dt);
    // Compacts the list in place and keeps its order: with A, B, C where B has finished, C moves
    // to index 1, kept ends at 2 and the resize drops the tail. Clearing listed_ lets wake() add B
    // again.
    if (p->isAlive()) liveParticles_[kept++] = p;
    else p->listed_ = false;
  }
  liveParticles_.resize(kept);
}

void RenderSystem::render() {
  if (drawn_) updateVisibility();
}

void RenderSystem::setDrawn(bool drawn) {
  if (drawn == drawn_) return;
  drawn_ = drawn;
  // Covers idle systems as well as live ones, so the flag is already right when one wakes.
  for (ParticleSystem* p : particles_) p->unseen_ = !drawn_;
  // Turning drawing on needs no pass here, since the next render() works out who is seen.
  if (drawn_) return;
  // Nothing draws any more, so nothing is seen.
  std::vector<Renderer*> renderers = renderers_;
  // Walks a copy because setVisible() runs callbacks that may detach renderers, and skips those an
  // earlier callback destroyed.
  for (Renderer* r : renderers)
    if (!r->destroyed() && r->isVisible()) r->setVisible(false);
}

// Works in two passes: every renderer is judged first, and only then are the callbacks run, so a
// callback that moves or disables something cannot change the verdict on the renderers after it.
void RenderSystem::updateVisibility() {
  struct View {
    const Camera* camera;
    std::array<Vec4, 6> planes;
  };
  std::vector<View> views;
  // The planes are built once per camera, not once per renderer.
  for (Camera* c : cameras_)
    if (c->isActiveAndEnabled())
      views.push_back({c, frustumPlanes(c->projectionMatrix() * c->worldToCameraMatrix())});
  std::vector<Renderer*> renderers = renderers_;  // callbacks may enable or disable renderers
  std::vector<bool> seen(renderers.size(), false);
  for (std::size_t i = 0; i < renderers.size(); ++i) {
    const Renderer& r = *renderers[i];
    if (!r.isActiveAndEnabled()) continue;
    const BoundingSphere b = r.bounds();
    // A bounding sphere without size has nothing to show, so its renderer stays unseen even in
    // front of a camera.
    if (b.radius <= 0) continue;
    const int layer = r.gameObject().layer();
    // One camera is enough, and the cheap layer test comes before the plane test.
    seen[i] = std::any_of(views.begin(), views.end(),
                          [&](const View& v) { return v.camera->seesLayer(layer) && overlaps(v.planes, b); });
  }
  // States are checked again because an earlier callback may have destroyed or disabled this
  // renderer; a disabled one was already told by its own OnDisable.
  for (std::size_t i = 0; i < renderers.size(); ++i)
    if (!renderers[i]->destroyed() && renderers[i]->isActiveAndEnabled()) renderers[i]->setVisible(seen[i]);
}

void RenderSystem::shutdown() {
  // The lists hold plain pointers, so clearing them forgets the components without destroying
  // them.
  cameras_.clear();
  renderers_.clear();
  lights_.clear();
  particles_.clear();
  liveParticles_.clear();
}

void RenderSystem::addConsole() {
  Console& console = world().service<Console>();
  console.addInspector([](GameObject& go, std::vector<std::string>& lines) {
    for (Camera* c : go.getComponents<Camera>()) {
      render::Rect r = c->rect;
      lines.push_back("Camera " + std::string(c->enabled() ? "enabled" : "disabled") + " fov=" +
                      fixed(c->fieldOfView) + " depth=" + fixed(c->depth) + " rect=(" + fixed(r.x) + ", " +
                      fixed(r.y) + ", " + fixed(r.width) + ", " + fixed(r.height) + ")");
    }
    for (Renderer* r : go.getComponents<Renderer>()) {
      const Material& m = r->drawnMaterial();
      // Tries the mesh and sprite types in turn; any other renderer is labelled a LineRenderer, so
      // a new renderer type needs its own case here.
      std::string kind = dynamic_cast<MeshRenderer*>(r)   ? "MeshRenderer " + std::string(render::meshKindName(static_cast<MeshRenderer*>(r)->mesh))
                         : dynamic_cast<SpriteRenderer*>(r) ? "SpriteRenderer " + static_cast<SpriteRenderer*>(r)->sprite
                                                            : "LineRenderer";
      lines.push_back(kind + " " + (r->enabled() ? "enabled" : "disabled") + " material=" + m.name() +
                      " color=" + colorText(m.drawnColor()) + (r->isVisible() ? " visible" : " unseen"));
    }
    for (ParticleSystem* p : go.getComponents<ParticleSystem>())
      lines.push_back("ParticleSystem playing=" + std::string(p->isPlaying() ? "yes" : "no") +
                      " particles=" + std::to_string(p->particleCount()));
    for (Light* l : go.getComponents<Light>())
      lines.push_back("Light " + std::string(enumNames(l->type)[std::size_t(l->type)]) + " intensity=" +
                      fixed(l->intensity) + " color=" + colorText(l->color));
  });
  console.add({"freecam", "freecam X Y Z PITCH YAW | freecam off",
               "looks at the world from a camera of its own, over every other (for screenshots)", 1, 5, false,
               [this](const ConsoleArgs& args) {
                 // Looked up by path on each call instead of being remembered, so no pointer can
                 // go stale if the object is destroyed elsewhere.
                 GameObject* cam = world().findByPath(kFreeCamera);
                 if (args.size() == 1 && args[0] == "off") {
                   if (cam) world().destroy(cam);
                   return;
                 }
                 // The command accepts 1 to 5 arguments, so 2 to 4 of them, or a single word other
                 // than "off", end here.
                 if (args.size() != 5) throw ConsoleError("expected X Y Z PITCH YAW, or off");
                 if (!cam) {
                   cam = world().createGameObject(kFreeCamera);
                   world().dontDestroyOnLoad(*cam);
                   // The high depth puts this camera above those with a lower one. Later calls
                   // reuse the object and only move it.
                   cam->addComponent<Camera>()->depth = 1000;
                 }
                 cam->transform().setPositionAndRotation({args.number(0), args.number(1), args.number(2)},
                                                         math::euler(args.number(3), args.number(4), 0));
               }});
  console.add({"render", "render", "prints the cameras in drawing order and what the frame holds", 0, 0, false,
               [this](const ConsoleArgs&) {
                 Console& c = world().service<Console>();
                 render::Frame f;
                 // The frame is built just to be counted and is then dropped.
                 buildFrame(f);
                 c.print("render: " + std::to_string(f.width) + "x" + std::to_string(f.height) + " quality " +
                         std::to_string(f.quality) + ", " + std::to_string(f.meshes.size()) + " meshes, " +
                         std::to_string(f.sprites.size()) + " sprites, " + std::to_string(f.lines.size()) +
                         " lines, " + std::to_string(f.particles.size()) + " particles" +
                         (sun() ? ", sun " + sun()->gameObject().path() : ", no sun"));
                 for (Camera* cam : Camera::allCameras(world()))
                   c.print("render: camera " + cam->gameObject().path() + " depth " + fixed(cam->depth));
               }});
}

}  // namespace rf
