// The GUI pass per frame: 100 labels and 20 images in immediate mode, and the same as widgets.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/engine.h"
#include "engine/io/gui_module.h"
#include "engine/io/input_module.h"
#include "engine/io/io.h"

using namespace sf;

namespace {

// A HUD's worth of immediate-mode drawing: health bar captions, counters, markers.
class Hud : public Component {
 public:
  void onGuiPass() override {
    char text[48];
    for (int i = 0; i < 100; ++i) {
      std::snprintf(text, sizeof text, "Enemy %d  %d m", i, 100 + i * 7);
      // Five columns 150 apart, rows 22 apart: label 7 is in column 2, row 1, at x = 310, y = 32.
      gui::label({float(10 + (i % 5) * 150), float(10 + (i / 5) * 22), 150, 20}, text, style);
    }
    for (int i = 0; i < 20; ++i) gui::drawTexture({float(20 + i * 36), 440, 32, 32}, icon);
  }
  GuiStyle style;
  // Empty until Bench fills it in after the scene has loaded.
  Texture icon;
};

// One engine showing one of two scenes of 100 texts and 20 images: a UiText or UiImage object for
// each, or a single Hud that draws them all in its GUI pass.
struct Bench {
  std::filesystem::path dir;
  std::unique_ptr<Engine> engine;
  // Owned by the engine, so it is valid only as long as the engine is.
  GuiModule* gui = nullptr;
  explicit Bench(bool widgets) {
    char tmpl[] = "/tmp/skyfang-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "build.json") << R"({"scenes": ["hud"]})";
    std::string objs;
    if (widgets) {
      // The first text has no comma before it; the images below can always start with one, since
      // texts precede them.
      for (int i = 0; i < 100; ++i)
        objs += std::string(i ? "," : "") + R"({"name": "t", "components": [{"type": "UiText", "fields": {"text": "Enemy )" +
                std::to_string(i) + R"(  120 m", "fontSize": 14, "rect": [)" + std::to_string(10 + (i % 5) * 150) + ", " +
                std::to_string(10 + (i / 5) * 22) + R"(, 150, 20]}}]})";
      for (int i = 0; i < 20; ++i)
        objs += R"(,{"name": "i", "components": [{"type": "UiImage", "fields": {"fillAmount": 0.6, "fillMethod": "Horizontal", "rect": [)" +
                std::to_string(20 + i * 36) + R"(, 440, 32, 32]}}]})";
    } else {
      objs = R"({"name": "hud", "components": [{"type": "Hud"}]})";
    }
    std::ofstream(dir / "scenes/hud.json") << "{\"objects\": [" + objs + "]}";
    EngineConfig cfg;
    cfg.dataDir = dir;
    cfg.logToStderr = false;
    engine = std::make_unique<Engine>(cfg);
    // Types are registered before the scene loads, because its JSON names them.
    registerIoTypes(engine->types());
    engine->types().add<Hud>("Hud");
    engine->addModule(std::make_unique<InputModule>());
    gui = engine->addModule(std::make_unique<GuiModule>());
    engine->loadBuildList();
    engine->loadFirstScene("hud");
    auto icon = std::make_shared<Image>();
    icon->width = icon->height = 32;
    // Four bytes a pixel, 32 * 32 * 4 = 4096 in all, each set to 200.
    icon->rgba.assign(32 * 32 * 4, 200);
    // Finds nothing in the widget scene, whose images therefore get no icon from here.
    for (Hud* h : findAllOfType<Hud>()) h->icon = icon;
    engine->runFrame(1.0 / 60);  // fonts rasterised outside the timing
  }
  ~Bench() {
    // The engine is destroyed while its data directory still exists.
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void run(benchmark::State& state, bool widgets) {
  Bench b(widgets);
  for (auto _ : state) b.engine->runFrame(1.0 / 60);
  // Read after the loop, so the counters describe the last frame alone, not a sum over the
  // iterations.
  const DrawList2D& l = b.gui->lastFrame();
  // A quad is two triangles, six indices: 720 indices count as 120 quads.
  state.counters["quads"] = double(l.indices.size() / 6);
  state.counters["commands"] = double(l.cmds.size());
}

void BM_GuiPass_100Labels20Images(benchmark::State& state) { run(state, false); }
void BM_Widgets_100Texts20Images(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_GuiPass_100Labels20Images)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Widgets_100Texts20Images)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
