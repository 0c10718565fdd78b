// The immediate-mode GUI pass at the draw-list level: quads, tint, rotation about a pivot, text,
// world-to-screen, and the order in which the layers reach the renderer.
#include <algorithm>
#include <cmath>

#include "input/io_fixture.h"
#include "platform/gui.h"
#include "platform/types.h"

using namespace sf;

namespace {

// Runs `fn` as the body of a component's GUI call.
class GuiProbe : public Component {
 public:
  void onGuiPass() override {
    if (draw) draw();
  }
  std::function<void()> draw;
};

struct Box {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
};

Box bounds(const DrawList2D& l, size_t firstVertex = 0, size_t count = ~size_t(0)) {
  Box b;
  for (size_t i = firstVertex; i < l.vertices.size() && i < firstVertex + count; ++i) {
    b.x0 = std::min(b.x0, l.vertices[i].x);
    b.y0 = std::min(b.y0, l.vertices[i].y);
    b.x1 = std::max(b.x1, l.vertices[i].x);
    b.y1 = std::max(b.y1, l.vertices[i].y);
  }
  return b;
}

class GuiPass : public test::IoFixture {
 protected:
  GuiProbe& boot() {
    Engine& e = startIo();
    e.types().add<GuiProbe>("GuiProbe");
    loadScene(R"({"name": "p", "components": [{"type": "GuiProbe"}]})");
    return *findObject("p")->getComponent<GuiProbe>();
  }
  const DrawList2D& frame(std::function<void()> draw) {
    findObject("p")->getComponent<GuiProbe>()->draw = std::move(draw);
    frames(1);
    return gui_->lastFrame();
  }
  static Texture texture(int w, int h) {
    auto t = std::make_shared<Image>();
    t->name = "t";
    t->width = w;
    t->height = h;
    t->rgba.assign(size_t(w * h * 4), 255);
    return t;
  }
};

TEST_F(GuiPass, TexturesFillTheirRectangleTintedByTheGuiColour) {
  boot();
  Texture t = texture(8, 4);
  const DrawList2D& l = frame([&] {
    gui::drawTexture({10, 20, 100, 50}, t);
    gui::setColor(Color(1, 0, 0, 0.5f));
    gui::drawTexture({200, 20, 10, 10}, t);
  });
  ASSERT_EQ(l.vertices.size(), 8u);
  ASSERT_EQ(l.cmds.size(), 1u);  // same texture: one command
  EXPECT_EQ(l.cmds[0].texture, t);
  EXPECT_EQ(l.cmds[0].indexCount, 12u);
  Box b = bounds(l, 0, 4);
  EXPECT_EQ(b.x0, 10);
  EXPECT_EQ(b.y0, 20);
  EXPECT_EQ(b.x1, 110);
  EXPECT_EQ(b.y1, 70);
  EXPECT_EQ(l.vertices[0].rgba, packColor(Color(1, 1, 1, 1)));
  EXPECT_EQ(l.vertices[4].rgba, packColor(Color(1, 0, 0, 0.5f)));
  // GUI calls outside the pass draw nothing and do not crash.
  gui::drawTexture({0, 0, 10, 10}, t);
}

TEST_F(GuiPass, MostlyClearImagesAreDrawnOnlyWhereTheyShow) {
  boot();
  // A 40 x 40 image clear but for scattered texels; every visible texel, and its bilinear
  // neighbours, must stay inside the drawn quads, which cover less than the whole image.
  Texture t = texture(40, 40);
  for (size_t i = 3; i < t->rgba.size(); i += 4) t->rgba[i] = 0;
  auto show = [&](int x, int y) { t->rgba[size_t(y * 40 + x) * 4 + 3] = 200; };
  for (auto [x, y] : {std::pair{1, 1}, {8, 2}, {38, 38}, {30, 5}, {12, 27}}) show(x, y);
  t->version++;
  auto drawn = [](const DrawList2D& l, float u, float v) {
    for (size_t q = 0; q + 3 < l.vertices.size(); q += 4) {
      const Vertex2D& a = l.vertices[q];
      const Vertex2D& c = l.vertices[q + 2];
      if (u >= a.u && u <= c.u && v >= a.v && v <= c.v) return true;
    }
    return false;
  };
  const DrawList2D& l = frame([&] { gui::drawTexture({100, 100, 40, 40}, t); });
  float area = 0;
  for (size_t q = 0; q + 3 < l.vertices.size(); q += 4) {
    const Vertex2D& a = l.vertices[q];
    const Vertex2D& c = l.vertices[q + 2];
    area += (c.x - a.x) * (c.y - a.y);
    EXPECT_NEAR(a.x, 100 + a.u * 40, 1e-4f) << "a quad's corner keeps its texel";
    EXPECT_NEAR(c.y, 100 + c.v * 40, 1e-4f);
  }
  EXPECT_LT(area, 40 * 40 * 0.6f);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      if (t->rgba[size_t(y * 40 + x) * 4 + 3] == 0) continue;
      for (int dy : {-1, 0, 1})
        for (int dx : {-1, 0, 1}) {
          const float u = (float(std::clamp(x + dx, 0, 39)) + 0.5f) / 40, v = (float(std::clamp(y + dy, 0, 39)) + 0.5f) / 40;
          EXPECT_TRUE(drawn(l, u, v)) << "texel " << x << "," << y;
        }
    }
  // Drawn much smaller, a coarser mipmap reaches across the cells: the whole image. Cleared, nothing.
  EXPECT_EQ(frame([&] { gui::drawTexture({0, 0, 10, 10}, t); }).vertices.size(), 4u);
  for (size_t i = 3; i < t->rgba.size(); i += 4) t->rgba[i] = 0;
  t->version++;
  EXPECT_TRUE(frame([&] { gui::drawTexture({100, 100, 40, 40}, t); }).vertices.empty());
  // Opaque: one quad, as ever.
  EXPECT_EQ(frame([&] { gui::drawTexture({100, 100, 40, 40}, texture(40, 40)); }).vertices.size(), 4u);
}

TEST_F(GuiPass, RotationTurnsClockwiseAboutThePivotAndAccumulates) {
  boot();
  Texture t = texture(2, 2);
  const DrawList2D& l = frame([&] {
    gui::rotateAroundPivot(90, {100, 100});
    gui::drawTexture({100, 100, 40, 10}, t);  // a bar to the right of the pivot...
    gui::rotateAroundPivot(90, {100, 100});
    gui::drawTexture({100, 100, 40, 10}, t);  // ...and with another 90 degrees
    gui::rotateAroundPivot(-180, {100, 100});
    gui::drawTexture({100, 100, 40, 10}, t);  // back where it started
  });
  ASSERT_EQ(l.vertices.size(), 12u);
  auto near = [](Box b, Box want) {
    return std::abs(b.x0 - want.x0) < 1e-3f && std::abs(b.y0 - want.y0) < 1e-3f && std::abs(b.x1 - want.x1) < 1e-3f &&
           std::abs(b.y1 - want.y1) < 1e-3f;
  };
  EXPECT_TRUE(near(bounds(l, 0, 4), {90, 100, 100, 140}));   // hangs below the pivot (y down)
  EXPECT_TRUE(near(bounds(l, 4, 4), {60, 90, 100, 100}));    // points left
  EXPECT_TRUE(near(bounds(l, 8, 4), {100, 100, 140, 110}));
  // A label turned a quarter about its rectangle's corner lies along the y axis below the pivot.
  const DrawList2D& text = frame([&] {
    gui::rotateAroundPivot(90, {300, 200});
    gui::label({300, 200, 200, 30}, "Skyfang");
  });
  Box tb = bounds(text);
  EXPECT_LT(tb.x1, 300.5f);
  EXPECT_GT(tb.x0, 300 - 30.0f);
  EXPECT_GT(tb.y0, 199.0f);
  EXPECT_GT(tb.height(), tb.width() * 2);
}

TEST_F(GuiPass, TintAndRotationStartFreshEachFrame) {
  boot();
  Texture t = texture(2, 2);
  frame([&] {
    gui::setColor(Color(0, 1, 0, 1));
    gui::rotateAroundPivot(45, {0, 0});
    gui::drawTexture({0, 0, 10, 10}, t);
  });
  const DrawList2D& l = frame([&] {
    EXPECT_EQ(gui::color(), Color(1, 1, 1, 1));
    EXPECT_EQ(gui::matrix(), GuiMatrix{});
    gui::drawTexture({0, 0, 10, 10}, t);
  });
  EXPECT_EQ(bounds(l).x1, 10);
}

TEST_F(GuiPass, TintAndRotationStartFreshForEachComponent) {
  Engine& e = startIo();
  e.types().add<GuiProbe>("GuiProbe");
  loadScene(R"({"name": "first", "components": [{"type": "GuiProbe"}]}, {"name": "second", "components": [{"type": "GuiProbe"}]})");
  findObject("first")->getComponent<GuiProbe>()->draw = [] {
    gui::setColor(Color(0, 1, 0, 0.5f));
    gui::rotateAroundPivot(30, {5, 5});
  };
  bool checked = false;
  findObject("second")->getComponent<GuiProbe>()->draw = [&] {
    EXPECT_EQ(gui::color(), Color(1, 1, 1, 1));
    EXPECT_EQ(gui::matrix(), GuiMatrix{});
    checked = true;
  };
  frames(1);
  EXPECT_TRUE(checked);
}

TEST_F(GuiPass, LabelsAreCrispAtAnySizeAndAlignInTheirRectangle) {
  boot();
  GuiStyle small, big;
  big.fontSize = 48;
  big.alignment = TextAnchor::MiddleCenter;
  const DrawList2D& l = frame([&] {
    gui::label({10, 10, 300, 40}, "Mission 1", small);
    gui::label({0, 200, 800, 100}, "Mission 1", big);
  });
  ASSERT_EQ(l.cmds.size(), 2u);  // one atlas per size: each size is rasterised as drawn
  ASSERT_TRUE(l.cmds[0].alphaTexture && l.cmds[1].alphaTexture);
  EXPECT_NE(l.cmds[0].texture, l.cmds[1].texture);
  const size_t n = l.cmds[0].indexCount / 6 * 4;
  Box a = bounds(l, 0, n), b = bounds(l, n, n);
  for (size_t i = 0; i < l.vertices.size(); ++i) {  // whole pixels: no blurred edges
    EXPECT_EQ(l.vertices[i].x, std::round(l.vertices[i].x));
    EXPECT_EQ(l.vertices[i].y, std::round(l.vertices[i].y));
  }
  EXPECT_NEAR(b.width() / a.width(), 48.0 / 14.0, 0.35);
  EXPECT_NEAR((b.x0 + b.x1) / 2, 400, 2);  // centred
  EXPECT_NEAR((b.y0 + b.y1) / 2, 250, 8);
  EXPECT_GE(a.x0, 10);
  Vec2 size = gui::textSize("Mission 1", big);
  EXPECT_GE(size.x, b.width());  // advances include the side bearings the ink leaves out
  EXPECT_LT(size.x, b.width() * 1.1f);
  // The default style is light text; its shadow style is dark.
  EXPECT_GT(GuiStyle{}.textColor.r, 0.8f);
  EXPECT_LT(GuiStyle::shadow().textColor.r, 0.2f);
}

TEST_F(GuiPass, WrappedLabelsBreakAtBlanksToFitTheirWidth) {
  boot();
  GuiStyle st;
  st.wordWrap = true;
  const DrawList2D& l = frame([&] { gui::label({100, 50, 120, 200}, "Hold a zone with a finger or its key", st); });
  Box b = bounds(l);
  EXPECT_GE(b.x0, 100);
  EXPECT_LE(b.x1, 220);
  EXPECT_GT(b.height(), 3 * 14);  // four lines or so, not one
  st.wordWrap = false;
  const DrawList2D& one = frame([&] { gui::label({100, 50, 120, 200}, "Hold a zone with a finger or its key", st); });
  EXPECT_GT(bounds(one).x1, 220);  // unwrapped, it runs past the rectangle
  EXPECT_LT(bounds(one).height(), 20);
}

TEST_F(GuiPass, WorldToScreenGoesThroughTheWiredCamera) {
  boot();
  EXPECT_FALSE(gui::worldToScreen({0, 0, 10}).has_value());
  gui_->setProjector([](Vec3 w) { return std::optional<Vec3>(Vec3(w.x * 2, w.y * 2, w.z)); });
  EXPECT_EQ(gui::worldToScreen({1, 2, 3}), std::optional<Vec3>(Vec3(2, 4, 3)));
}

TEST_F(GuiPass, LayersReachTheRendererWidgetsFirstThenScreenLayerThenTheGuiPass) {
  Engine& e = startIo();
  e.types().add<GuiProbe>("GuiProbe");
  Texture red = texture(2, 2), green = texture(2, 2);
  red->name = "red";
  green->name = "green";
  assets::addTexture(red);
  assets::addTexture(green);
  loadScene(R"({"name": "p", "components": [{"type": "GuiProbe"}]},
    {"name": "old", "components": [{"type": "ScreenTexture", "fields": {"texture": "green", "pixelInset": [0, 0, 10, 10]}}]},
    {"name": "w", "components": [{"type": "UiImage", "fields": {"sprite": "red"}}]})");
  Texture blue = texture(2, 2);
  findObject("p")->getComponent<GuiProbe>()->draw = [&] { gui::drawTexture({0, 0, 5, 5}, blue); };
  frames(1);
  const DrawList2D& l = gui_->lastFrame();
  ASSERT_EQ(l.cmds.size(), 3u);
  EXPECT_EQ(l.cmds[0].texture, red);
  EXPECT_EQ(l.cmds[1].texture, green);
  EXPECT_EQ(l.cmds[2].texture, blue);
  assets::clearTextures();
}

}  // namespace
