// The GUI layers through the real renderer (SDL's offscreen driver): what a player sees, and how
// many frames pass between an input event and the picture that shows it.
#include <SDL.h>

#include "backends/sdl_gl/window.h"
#include "engine/io/gui_module.h"
#include "backends/sdl_input/sdl_input.h"
#include "content/content.h"
#include "input/io_fixture.h"
#include "platform/device.h"
#include "platform/gui.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/types.h"

using namespace sf;

namespace {

// A camera over a plain sky of one colour.
const char* kSky = R"(
  {"name": "Main Camera", "components": [{"type": "Camera"}]},
  {"name": "Env", "components": [{"type": "Environment", "fields": {
     "skyTop": [0, 0, 0.3], "skyHorizon": [0, 0, 0.3], "skyBottom": [0, 0, 0.3], "fogColor": [0, 0, 0.3],
     "fogStart": 1000, "fogEnd": 2000, "sunSize": 0}}]})";

// Draws what the test asks for in its GUI call.
class Painter : public Component {
 public:
  void onGuiPass() override {
    if (paint) paint();
  }
  std::function<void()> paint;
};

class GuiPixels : public test::IoFixture {
 protected:
  void SetUp() override {
    IoFixture::SetUp();
    Engine& e = start();
    content::registerBuiltinContent();
    registerBuiltinMaterials();
    registerRenderTypes(e.types());
    device::setScreenSize(800, 480);
    VideoConfig cfg = VideoConfig::hiddenOffscreen();
    std::string why;
    auto v = VideoModule::create(cfg, &why);
    ASSERT_TRUE(v) << "no renderer: " << why;
    video_ = e.addModule(std::move(v));
    addIo();
    e.types().add<Painter>("Painter");
    auto red = std::make_shared<Image>();
    red->name = "red";
    red->width = red->height = 4;
    for (int i = 0; i < 16; ++i) red->rgba.insert(red->rgba.end(), {255, 0, 0, 255});
    assets::addTexture(red);
  }
  void TearDown() override {
    IoFixture::TearDown();
    assets::clearTextures();
  }
  // Colour at a GUI pixel (origin top left).
  Color at(const Image& im, int x, int y) const {
    const uint8_t* p = &im.rgba[(size_t(y) * size_t(im.width) + size_t(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
  }
  static bool isRed(Color c) { return c.r > 0.9f && c.g < 0.1f && c.b < 0.1f; }
  static bool isSky(Color c) { return c.r < 0.05f && c.g < 0.05f && std::abs(c.b - 0.3f) < 0.05f; }
  VideoModule* video_ = nullptr;
};

TEST_F(GuiPixels, AFillAmountOfAHalfShowsHalfTheImage) {
  loadScene(std::string(kSky) + R"(, {"name": "Bar", "components": [{"type": "UiImage", "fields": {
    "rect": [200, 140, 400, 200], "anchor": "TopLeft", "sprite": "red", "fillAmount": 0.5, "fillMethod": "Horizontal"}}]})");
  frames(1);
  Image im = video_->renderToImage();
  int redColumns = 0;
  for (int x = 190; x < 610; ++x) redColumns += isRed(at(im, x, 240));
  EXPECT_EQ(redColumns, 200);  // half of the 400-pixel bar
  EXPECT_TRUE(isRed(at(im, 201, 141)) && isRed(at(im, 399, 339)));
  EXPECT_TRUE(isSky(at(im, 401, 240)) && isSky(at(im, 599, 240)));
  // Filled from the bottom: the lower half.
  auto* bar = findObject("Bar")->getComponent<UiImage>();
  bar->fillMethod = FillMethod::Vertical;
  frames(1);
  im = video_->renderToImage();
  EXPECT_TRUE(isRed(at(im, 300, 241)) && isRed(at(im, 300, 338)));
  EXPECT_TRUE(isSky(at(im, 300, 238)) && isSky(at(im, 300, 142)));
}

TEST_F(GuiPixels, ALabelRotatedAboutAPivotLandsWhereTheRotationPutsIt) {
  loadScene(std::string(kSky) + R"(, {"name": "p", "components": [{"type": "Painter"}]})");
  GuiStyle big;
  big.fontSize = 40;
  big.textColor = Color(1, 1, 1, 1);
  auto count = [&](const Image& im, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += at(im, x, y).r > 0.5f;
    return n;
  };
  Painter* p = findObject("p")->getComponent<Painter>();
  p->paint = [&] { gui::label({400, 100, 300, 60}, "HHHH", big); };
  frames(1);
  Image flat = video_->renderToImage();
  const int right = count(flat, 400, 100, 560, 160);  // unrotated: right of and below the pivot
  EXPECT_GT(right, 1000);
  p->paint = [&] {
    gui::rotateAroundPivot(90, {400, 100});  // a quarter turn clockwise: the line now runs downward
    gui::label({400, 100, 300, 60}, "HHHH", big);
  };
  frames(1);
  Image turned = video_->renderToImage();
  EXPECT_EQ(count(turned, 400, 100, 560, 160), 0);
  EXPECT_NEAR(count(turned, 340, 100, 400, 260), right, right * 0.05);  // same ink, left of the pivot
}

// Only the renderer reads a font atlas, so its pixels go once uploaded; the text stays the same.
TEST_F(GuiPixels, AFontAtlasLetsGoOfItsPixelsOnceUploadedAndTextDrawsTheSame) {
  loadScene(std::string(kSky) + R"(, {"name": "p", "components": [{"type": "Painter"}]})");
  GuiStyle big;
  big.fontSize = 40;
  big.textColor = Color(1, 1, 1, 1);
  findObject("p")->getComponent<Painter>()->paint = [&] { gui::label({400, 100, 300, 60}, "HHHH", big); };
  frames(1);
  const Image first = video_->renderToImage();
  const FontAtlas* atlas = service<GuiModule>()->fonts().get(big.font, big.fontSize);
  ASSERT_TRUE(atlas && atlas->texture);
  EXPECT_TRUE(atlas->texture->rgba.empty());
  // Glyphs, not blank quads: some row crosses the two stems of each of the four H's.
  int stems = 0;
  for (int y = 100; y < 160; ++y) {
    int runs = 0;
    for (int x = 400; x < 700; ++x) runs += at(first, x, y).r > 0.5f && at(first, x - 1, y).r <= 0.5f;
    stems = std::max(stems, runs);
  }
  EXPECT_EQ(stems, 8);
  frames(3);
  EXPECT_EQ(video_->renderToImage().rgba, first.rgba);
}

// An outline within the font atlas's reach is drawn with its glyph in one quad; a wider one falls
// back to dark copies under the text. Either way the rim lies beside the strokes, as wide as asked.
TEST_F(GuiPixels, AnOutlinedLabelShowsItsRimAsWideAsAskedBesideTheStrokes) {
  loadScene(std::string(kSky) + R"(, {"name": "p", "components": [{"type": "Painter"}]})");
  GuiStyle big;
  big.fontSize = 40;
  big.textColor = Color(1, 1, 1, 1);
  big.alignment = TextAnchor::MiddleCenter;
  Painter* p = findObject("p")->getComponent<Painter>();
  struct Case {
    float width;
    size_t quads;
  };
  for (Case c : {Case{1, 1}, Case{2, 1}, Case{3, 9}}) {
    SCOPED_TRACE(c.width);
    p->paint = [&] { gui::outlinedLabel({300, 100, 200, 60}, "I", big, Color(0, 0, 0, 1), c.width); };
    frames(1);
    EXPECT_EQ(service<GuiModule>()->lastFrame().indices.size() / 6, c.quads);
    Image im = video_->renderToImage();
    const int y = 130;
    int first = -1, last = -1;
    for (int x = 300; x < 500; ++x)
      if (at(im, x, y).r > 0.8f) {
        if (first < 0) first = x;
        last = x;
      }
    ASSERT_GE(first, 0) << "the stroke shows";
    EXPECT_GE(last - first, 2);
    auto dark = [&](int x) { Color k = at(im, x, y); return k.r < 0.15f && k.b < 0.2f; };
    int left = 0, right = 0;
    for (int x = first - 1; x > first - 8 && (dark(x) || at(im, x, y).r > 0.15f); --x) left += dark(x);
    for (int x = last + 1; x < last + 8 && (dark(x) || at(im, x, y).r > 0.15f); ++x) right += dark(x);
    EXPECT_NEAR(left, c.width, 1);
    EXPECT_NEAR(right, c.width, 1);
    EXPECT_TRUE(isSky(at(im, first - 6, y)) && isSky(at(im, last + 6, y))) << "nothing beyond the rim";
  }
}

// A frame shows what the input of that same frame did: the event pumped at the frame's start reaches
// the components, their GUI pass draws it, and the frame's picture has it.
TEST_F(GuiPixels, InputReachesTheScreenInTheFrameThatReadsIt) {
  auto sdl = std::make_shared<SdlInput>(*input_, device_);
  sdl->setWindow(video_->sdlWindow());
  video_->addEventListener([sdl](const void* ev) { sdl->handleEvent(ev); });
  loadScene(std::string(kSky) + R"(, {"name": "p", "components": [{"type": "Painter"}]})");
  findObject("p")->getComponent<Painter>()->paint = [] {
    if (input::key(Key::Space)) gui::drawRect({0, 0, 800, 480}, Color(1, 1, 1, 1));
  };
  frames(2);
  EXPECT_TRUE(isSky(at(video_->renderToImage(), 400, 240)));
  SDL_Event ev{};
  ev.type = SDL_KEYDOWN;
  ev.key.keysym.sym = SDLK_SPACE;
  ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
  int latency = -1;
  for (int f = 0; f < 3 && latency < 0; ++f) {
    frames(1);
    if (at(video_->renderToImage(), 400, 240).r > 0.9f) latency = f;
  }
  EXPECT_EQ(latency, 0) << "frames between the event and the picture";
  std::printf("  input-to-screen latency: %d frames (the frame that pumps the event shows it)\n", latency);
}

}  // namespace

// Mesa's GL driver keeps a few allocations until exit and is unloaded before the leak report, so
// they cannot be told from ours. Leaks are checked in the GUI tests that run without GL.
extern "C" int __lsan_is_turned_off() { return 1; }
