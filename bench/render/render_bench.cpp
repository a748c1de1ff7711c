// Frames per second of the GL renderer on this machine's OpenGL (software under the offscreen
// driver): a busy map at phone and desktop sizes, with and without shadows and HUD.
// `render_bench --png DIR` writes the showcase frames as pictures instead of timing them.
#include "showcase_frame.hpp"

#include "platform/window/gl_renderer.hpp"
#include "platform/window/window.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace rf::bench {
namespace {

// One window at a time, reopened when a benchmark wants another size.
struct Harness {
  // Declared ahead of the renderer because members are destroyed in reverse order, so the
  // destructor drops the renderer while its window still exists.
  std::unique_ptr<Window> window;
  std::unique_ptr<GlRenderer> renderer;
  int width = 0, height = 0;

  // Keeps the current window when the size matches, so benchmarks of equal size share one context
  // and its warmed renderer. A failure leaves `window` null, which makes the next call try again
  // whatever `width` and `height` still hold.
  bool open(int w, int h) {
    if (window && w == width && h == height) return true;
    // The renderer goes first: its GL objects belong to the context of the window about to close.
    renderer.reset();
    window.reset();
    std::string error;
    window = Window::open({.title = "bench", .width = w, .height = h, .resizable = false, .vsync = false,
                           .hidden = true},
                          error);
    if (!window) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return false;
    }
    renderer = std::make_unique<GlRenderer>(RendererOptions{}, [](const std::string& l) {
      std::fprintf(stderr, "%s\n", l.c_str());
    });
    width = w;
    height = h;
    return true;
  }
};

Harness& harness() {
  static Harness h;
  return h;
}

// Times one prebuilt frame drawn over and over, so building the scene is not in the figures.
void runFrames(benchmark::State& state, const render::Frame& frame) {
  Harness& h = harness();
  if (!h.open(frame.width, frame.height)) {
    state.SkipWithError("no GL window");
    return;
  }
  h.renderer->render(frame, h.width, h.height);  // warm-up: shaders, atlases, buffers
  glFinish();
  for (auto _ : state) {
    h.renderer->render(frame, h.width, h.height);
    h.window->swap();
    // GL may only queue commands; waiting here charges each iteration with the drawing itself, not
    // just its submission.
    glFinish();
  }
  // As a rate, the iteration count is divided by elapsed time: 240 iterations in 2 s give 120.
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draws"] = h.renderer->stats().drawCalls;
  state.counters["tris"] = double(h.renderer->stats().triangles);
}

// Arguments: width, height, quality, blocks, hud.
void BM_Map(benchmark::State& state) {
  // `showcaseFrame` takes blocks before quality, the reverse of the argument list, hence range 3
  // ahead of range 2. All are ints, so a swap would still compile.
  render::Frame f = showcaseFrame(int(state.range(0)), int(state.range(1)), int(state.range(3)),
                                  int(state.range(2)), state.range(4) != 0);
  runFrames(state, f);
}
BENCHMARK(BM_Map)
    ->ArgNames({"w", "h", "quality", "blocks", "hud"})
    ->Args({854, 480, 0, 400, 1})
    ->Args({854, 480, 2, 400, 1})
    ->Args({1280, 720, 0, 400, 1})
    ->Args({1280, 720, 2, 400, 1})
    ->Args({2400, 1080, 2, 400, 1})
    ->Args({1280, 720, 2, 2000, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

void BM_HudOnly(benchmark::State& state) {
  // Zero blocks still leaves 122 meshes (ground, ramps, pillars, trees, players, crates, wall), so
  // the meshes and the view are cleared by hand.
  render::Frame f = showcaseFrame(int(state.range(0)), int(state.range(1)), 0, 0, true);
  f.views.clear();
  f.meshes.clear();
  runFrames(state, f);
}
BENCHMARK(BM_HudOnly)->Args({1280, 720})->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

int writePictures(const char* dir) {
  struct Shot {
    int w, h, quality;
    const char* name;
  };
  for (Shot s : {Shot{1280, 720, 2, "map_1280x720.png"}, Shot{2400, 1080, 2, "map_2400x1080.png"},
                 Shot{854, 480, 0, "map_854x480_q0.png"}}) {
    if (!harness().open(s.w, s.h)) return 1;
    // The picture is read back before any swap, since swapping leaves the back buffer's contents
    // undefined.
    harness().renderer->render(showcaseFrame(s.w, s.h, 400, s.quality, true), s.w, s.h);
    std::string path = std::string(dir) + "/" + s.name;
    std::string error = render::writePng(harness().renderer->readWindow(), path);
    std::printf("%s %s\n", path.c_str(), error.empty() ? "written" : error.c_str());
  }
  return 0;
}

}  // namespace
}  // namespace rf::bench

int main(int argc, char** argv) {
  // The final 0 keeps a value already in the environment, so a caller can choose another driver.
  // It has to run before the first window opens.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (argc == 3 && std::strcmp(argv[1], "--png") == 0) return rf::bench::writePictures(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  rf::bench::harness() = {};
  return 0;
}
