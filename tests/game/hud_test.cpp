// The HUD: radar blips and layout, the old-style pause and exit buttons, screen scaling and the
// frame counter, checked through what the GUI pass draws and what reaches "UI Root".
#include <cmath>
#include <string>
#include <vector>

#include "engine/io/gui_module.h"
#include "engine/io/input_module.h"
#include "engine/scene.h"
#include "game/ui/FramesPerSecond.h"
#include "game/ui/GuiScale.h"
#include "game/ui/RadarSystem.h"
#include "game/state/MissionCatalogue.h"
#include "game/ui/exitMission.h"
#include "game/ui/pause.h"
#include "platform/device.h"
#include "platform/gui.h"
#include "platform/types.h"
#include "game/settings/GameSettings.h"
#include "support/draw_list.h"
#include "support/game_fixture.h"

using namespace sf;
using test::quadsOf;

namespace {

// Stands in for the screen controller on "UI Root": records the handlers called by name.
class PanelProbe : public Component {
 public:
  Ref<Object> exitpanel;
  std::vector<std::string> got;
  void pausesetup() { got.push_back("pausesetup"); }
  void PressedPause() { got.push_back("PressedPause"); }
  void PressedExit1() { got.push_back("PressedExit1"); }
};

// Calls the radar's GUI pass from inside its own, with a turned and tinted GUI, and records
// whether the radar left both as it found them.
class RadarCaller : public Component {
 public:
  Ref<Object> radar;
  bool restored = false;
  void onGuiPass() override {
    auto* r = radar ? radar->getComponent<RadarSystem>() : nullptr;
    if (!r) return;
    gui::rotateAroundPivot(10, {5, 5});
    gui::setColor(Color(0.2f, 0.4f, 0.6f, 0.8f));
    const GuiMatrix m = gui::matrix();
    const Color c = gui::color();
    r->onGuiPass();
    restored = gui::matrix() == m && gui::color() == c;
  }
};

Texture texture(const char* name, int w, int h) {
  auto t = std::make_shared<Image>();
  t->name = name;
  t->width = w;
  t->height = h;
  t->rgba.assign(size_t(w * h * 4), 255);
  assets::addTexture(t);
  return t;
}

bool near(Vec2 a, Vec2 b) { return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f; }

class Hud : public test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    blip = texture("t_blip", 16, 8);
    bg = texture("t_bg", 4, 4);
    compass = texture("t_compass", 10, 20);
  }
  /// Starts the game on a screen of w x h with a scene of these objects.
  void boot(int w, int h, const std::string& objects) {
    engine_.reset();  // a table of cases boots once per case
    startGame();
    device::setScreenSize(w, h);
    engine_->types()
        .add<PanelProbe>("PanelProbe")
        .field("exitpanel", &PanelProbe::exitpanel)
        .method("pausesetup", &PanelProbe::pausesetup)
        .method("PressedPause", &PanelProbe::PressedPause)
        .method("PressedExit1", &PanelProbe::PressedExit1);
    engine_->types().add<RadarCaller>("RadarCaller").field("radar", &RadarCaller::radar);
    data_.write("scenes/A.json", "{\"objects\": [" + objects + "]}");
    engine_->loadFirstScene("A");
  }
  GuiModule* gui() { return service<GuiModule>(); }
  const DrawList2D& drawn() {
    frames(1);
    return gui()->lastFrame();
  }
  /// A radar object with the test images and these extra fields (a field given again replaces the
  /// default: the last of two equal keys wins).
  static std::string radar(const std::string& name, const std::string& fields) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "RadarSystem", "fields": {
      "Navtexture": ["t_blip"], "NavBG": "t_bg", "NavCompass": "t_compass", "EnemyTag": ["Enemy", "AirEnemy"],
      "Size": 200, "Scale": 1, "Distance": 100, "PositionAlignment": "LeftTop")" +
           (fields.empty() ? "" : ", " + fields) + "}}]}";
  }
  static std::string player(float yaw) {
    return R"({"name": "Player", "position": [0, 50, 0], "euler": [0, )" + std::to_string(yaw) + ", 0]}";
  }
  static std::string enemy(const std::string& name, const std::string& tag, Vec3 p) {
    return R"({"name": ")" + name + R"(", "tag": ")" + tag + R"(", "position": [)" + std::to_string(p.x) + ", " +
           std::to_string(p.y) + ", " + std::to_string(p.z) + "]}";
  }
  /// Presses the primary pointer at p for one frame, then lets go.
  void press(Vec2 p) {
    InputModule* in = service<InputModule>();
    in->queue({.kind = InputEvent::PointerMove, .pos = p});
    in->queue({.kind = InputEvent::PointerButton, .down = true, .button = 0});
    frames(1);
    in->queue({.kind = InputEvent::PointerButton, .down = false, .button = 0});
    frames(1);
  }
  PanelProbe* probe() { return findObject("UI Root")->getComponent<PanelProbe>(); }

  Texture blip, bg, compass;
};

//------------------------------------------------------------------------------------------------
// Radar
//------------------------------------------------------------------------------------------------
TEST_F(Hud, RadarDrawsTaggedEnemiesInRangeNorthUp) {
  boot(800, 480,
       player(0) + "," +
           radar("Radar", R"("Player": "@Player", "ColorMult": [1, 0.5, 0.25, 1], "Alpha": 0.5)") + "," +
           enemy("Centre", "Enemy", {0, 50, 0}) + "," + enemy("East", "Enemy", {30, 50, 0}) + "," +
           enemy("North", "AirEnemy", {0, 80, 40}) + "," +  // height counts for range only
           enemy("Far", "Enemy", {0, 50, 150}) + "," +      // beyond Distance x Scale
           enemy("Rim", "Enemy", {0, 50, 95}) + "," +       // in range, but its blip would cross the rim
           enemy("Other", "Untagged", {10, 50, 10}));
  const DrawList2D& l = drawn();
  auto blips = quadsOf(l, blip);
  ASSERT_EQ(blips.size(), 3u);
  // The square is 200 wide at the top-left corner: its centre (100, 100) is the player; world x
  // runs right and world z up the screen.
  EXPECT_TRUE(near(blips[0].centre(), {100, 100}));
  EXPECT_TRUE(near(blips[1].centre(), {130, 100}));
  EXPECT_TRUE(near(blips[2].centre(), {100, 60}));
  EXPECT_TRUE(near(blips[0].size(), {16, 8}));
  auto bgs = quadsOf(l, bg);
  ASSERT_EQ(bgs.size(), 1u);
  EXPECT_TRUE(near({bgs[0].x0, bgs[0].y0}, {0, 0}) && near(bgs[0].size(), {200, 200}));
  auto arrows = quadsOf(l, compass);
  ASSERT_EQ(arrows.size(), 1u);
  EXPECT_TRUE(near(arrows[0].centre(), {100, 100}) && near(arrows[0].size(), {10, 20}));
  // Everything is tinted by ColorMult with Alpha as its opacity.
  EXPECT_EQ(l.vertices[l.indices[0]].rgba, packColor(Color(1, 0.5f, 0.25f, 0.5f)));
}

TEST_F(Hud, RadarHeadingUpTurnsTheMapAndNorthUpTurnsTheArrow) {
  struct Case {
    bool mapRotation;
    Vec2 ahead, north, arrowSize;
  };
  // The player faces +x (yaw 90); one enemy ahead of it, one to the north.
  for (Case c : {Case{true, {100, 60}, {60, 100}, {10, 20}}, Case{false, {140, 100}, {100, 60}, {20, 10}}}) {
    SCOPED_TRACE(c.mapRotation ? "heading up" : "north up");
    boot(800, 480,
         player(90) + "," +
             radar("Radar", std::string(R"("Player": "@Player", "MapRotation": )") +
                                (c.mapRotation ? "true" : "false")) +
             "," + enemy("Ahead", "Enemy", {40, 50, 0}) + "," + enemy("N", "Enemy", {0, 50, 40}));
    auto blips = quadsOf(drawn(), blip);
    ASSERT_EQ(blips.size(), 2u);
    EXPECT_TRUE(near(blips[0].centre(), c.ahead));
    EXPECT_TRUE(near(blips[1].centre(), c.north));
    auto arrows = quadsOf(gui()->lastFrame(), compass);
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_TRUE(near(arrows[0].size(), c.arrowSize));
  }
}

TEST_F(Hud, RadarCornersAreInThisScreensPixels) {
  struct Case {
    int w, h;
    float size;                 // the square's edge on this screen
    std::vector<Vec2> corners;  // None, LeftTop, RightTop, LeftBot, RightBot, MiddleTop, MiddleBot
  };
  const char* names[] = {"None", "LeftTop", "RightTop", "LeftBot", "RightBot", "MiddleTop", "MiddleBot"};
  for (const Case& c : {
           // Offset (10, 20) of the design screen; Size 100.
           Case{800, 480, 100, {{10, 20}, {10, 20}, {710, 20}, {10, 400}, {710, 400}, {360, 120}, {360, 400}}},
           // Twice the screen: twice the square and the offset, the corners in this screen's pixels.
           Case{1600, 960, 200, {{20, 40}, {20, 40}, {1420, 40}, {20, 800}, {1420, 800}, {720, 240}, {720, 800}}},
           // Smaller: the square and its offset shrink as the widgets do.
           Case{640, 360, 75, {{7.5f, 15}, {7.5f, 15}, {572.5f, 15}, {7.5f, 300}, {572.5f, 300}, {290, 90}, {290, 300}}},
           // Wide and low: sized by the height, as the widgets, not by the width.
           Case{1900, 400, 250.0f / 3, {{25.0f / 3, 50.0f / 3}, {25.0f / 3, 50.0f / 3}, {1825, 50.0f / 3},
                                        {25.0f / 3, 1000.0f / 3}, {1825, 1000.0f / 3}, {2750.0f / 3, 100}, {2750.0f / 3, 1000.0f / 3}}},
       }) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    std::string objects;
    for (const char* n : names)
      objects += (objects.empty() ? "" : ",") +
                 radar(n, std::string(R"("Size": 100, "PositionOffset": [10, 20], "PositionAlignment": ")") + n + "\"");
    boot(c.w, c.h, objects);
    auto squares = quadsOf(drawn(), bg);
    ASSERT_EQ(squares.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
      SCOPED_TRACE(names[i]);
      EXPECT_TRUE(near({squares[i].x0, squares[i].y0}, c.corners[i]))
          << squares[i].x0 << ", " << squares[i].y0;
      EXPECT_TRUE(near(squares[i].size(), {c.size, c.size}));
    }
  }
}

TEST_F(Hud, RadarBlipSizeFollowsScaleAndScreenStep) {
  struct Case {
    int w;
    float scale;
    Vec2 size;
  };
  // Below a scale of 1 the blip is halved; above, divided by the scale; 0 or less counts as 1.
  // From 1600 wide the blips grow with the square.
  for (Case c : {Case{800, 1, {16, 8}}, Case{800, 0.5f, {8, 4}}, Case{800, 3, {16.0f / 3, 8.0f / 3}},
                 Case{800, 0, {16, 8}}, Case{1600, 1, {32, 16}}, Case{1600, 0.5f, {16, 8}}}) {
    SCOPED_TRACE(std::to_string(c.w) + " wide, scale " + std::to_string(c.scale));
    boot(c.w, c.w * 3 / 5,
         player(0) + "," + radar("Radar", R"("Player": "@Player", "Scale": )" + std::to_string(c.scale)) + "," +
             enemy("E", "Enemy", {0, 50, 0}));
    auto blips = quadsOf(drawn(), blip);
    ASSERT_EQ(blips.size(), 1u);
    EXPECT_TRUE(near(blips[0].size(), c.size)) << blips[0].size().x << " x " << blips[0].size().y;
  }
}

TEST_F(Hud, RadarWithoutBlipImageHiddenOrCalledFromAnotherPass) {
  boot(800, 480,
       player(37) + "," + radar("NoBlips", R"("Player": "@Player", "Navtexture": [])") + "," +
           radar("Hidden", R"("Player": "@Player", "Show": false)") + "," +
           radar("Turning", R"("Player": "@Player", "MapRotation": true, "PositionAlignment": "RightBot")") + "," +
           R"({"name": "Caller", "components": [{"type": "RadarCaller", "fields": {"radar": "@Turning"}}]},)" +
           enemy("E", "Enemy", {5, 50, 5}));
  const DrawList2D& l = drawn();
  // An empty blip list draws no blips but the rest of the radar; Show false draws nothing at all.
  // The turning radar draws its blip twice: on its own and from the caller.
  EXPECT_EQ(quadsOf(l, blip).size(), 2u);
  EXPECT_EQ(quadsOf(l, bg).size(), 3u);
  EXPECT_EQ(quadsOf(l, compass).size(), 3u);
  EXPECT_TRUE(findObject("Caller")->getComponent<RadarCaller>()->restored)
      << "what draws after the radar in the same pass is not turned or tinted by it";
}

TEST_F(Hud, RadarAlignmentReadsByNameOrIndexAndRefusesOthers) {
  CodecContext ctx;
  AlignmentRadar a{};
  Codec<AlignmentRadar>::read(a, Json("RightBot"), ctx);
  EXPECT_EQ(a, AlignmentRadar::RightBot);
  Codec<AlignmentRadar>::read(a, Json(6), ctx);
  EXPECT_EQ(a, AlignmentRadar::MiddleBot);
  EXPECT_THROW(Codec<AlignmentRadar>::read(a, Json("TopRight"), ctx), CodecError);
  EXPECT_THROW(Codec<AlignmentRadar>::read(a, Json(7), ctx), CodecError);
  Json out;
  Codec<AlignmentRadar>::write(AlignmentRadar::LeftBot, out, ctx);
  EXPECT_EQ(out, "LeftBot");
}

TEST_F(Hud, EveryEnvironmentSceneHasTheHudAndSeaShowsItsEnemies) {
  startRealGame();
  for (const missions::Level& level : campaign::builtIn().levels) {
    SCOPED_TRACE(std::string(level.scene));
    engine_->scenes().loadNow(std::string(level.scene));
    frames(1);
    Object* radarObject = findObject("GUI/Radar");
    ASSERT_NE(radarObject, nullptr);
    auto* r = radarObject->getComponent<RadarSystem>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Player.get(), findObject("Player"));
    EXPECT_NE(findObject("GUI/pause")->getComponent<class pause>(), nullptr) << "the path the exit dialog's no button enables";
    EXPECT_NE(findObject("GUI/exit")->getComponent<exitMission>(), nullptr);
    EXPECT_NE(findObject("GUI/Frame Counter")->getComponent<FramesPerSecond>(), nullptr);
    if (level.scene == "Sea") {
      EXPECT_FALSE(quadsOf(gui()->lastFrame(), assets::findTexture("hud_radar_blip")).empty())
          << "the gunboats ahead of the start show on the radar";
    }
  }
}

//------------------------------------------------------------------------------------------------
// Old-style pause and exit buttons
//------------------------------------------------------------------------------------------------
const char* kUiRoot = R"({"name": "UI Root", "components": [{"type": "PanelProbe", "fields": {"exitpanel": "@UI Root/Exit Panel"}}],
   "children": [{"name": "Exit Panel", "active": false}]})";
const char* kButtons = R"({"name": "GUI", "children": [
   {"name": "pause", "components": [{"type": "ScreenTexture", "fields": {"pixelInset": [100, 50, 40, 30]}}, {"type": "pause"}]},
   {"name": "exit", "components": [{"type": "ScreenTexture", "fields": {"pixelInset": [300, 50, 40, 30]}}, {"type": "exitMission"}]}]})";

TEST_F(Hud, PauseButtonHitTestEdges) {
  boot(800, 480, std::string(kUiRoot) + "," + kButtons);
  struct Case {
    Vec2 p;
    bool hits;
  };
  for (Case c : {Case{{100, 50}, true}, Case{{139.5f, 79.5f}, true}, Case{{140, 60}, false}, Case{{120, 80}, false},
                 Case{{99.5f, 60}, false}, Case{{120, 49.5f}, false}}) {
    SCOPED_TRACE(std::to_string(c.p.x) + ", " + std::to_string(c.p.y));
    time::setScale(1);
    probe()->got.clear();
    press(c.p);
    EXPECT_EQ(time::scale() == 0, c.hits);
    const std::vector<std::string> want = c.hits ? std::vector<std::string>{"pausesetup", "PressedPause"}
                                                 : std::vector<std::string>{};
    EXPECT_EQ(probe()->got, want);
  }
}

TEST_F(Hud, ButtonsIgnorePressesWhileStoppedAndDragsOntoThem) {
  boot(800, 480, std::string(kUiRoot) + "," + kButtons);
  time::setScale(0);  // the objective panel is open
  press({120, 60});
  press({320, 60});
  EXPECT_TRUE(probe()->got.empty());
  time::setScale(1);
  // A press that starts outside and is dragged onto the button does nothing.
  InputModule* in = service<InputModule>();
  in->queue({.kind = InputEvent::PointerMove, .pos = {50, 60}});
  in->queue({.kind = InputEvent::PointerButton, .down = true, .button = 0});
  frames(1);
  in->queue({.kind = InputEvent::PointerMove, .pos = {120, 60}});
  frames(2);
  EXPECT_TRUE(probe()->got.empty());
  EXPECT_EQ(time::scale(), 1);
}

TEST_F(Hud, ExitButtonSendsPressedExit1AndShowsTheExitPanel) {
  boot(800, 480, std::string(kUiRoot) + "," + kButtons);
  Object* panel = findObject("UI Root")->find("Exit Panel");
  press({320, 60});
  EXPECT_EQ(probe()->got, std::vector<std::string>{"PressedExit1"});
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(time::scale(), 1) << "PressedExit1 stops the clock, not the button";
}

TEST_F(Hud, ButtonsNeverFreezeTheGameWithoutSomethingToAnswer) {
  // No "UI Root": nothing changes.
  boot(800, 480, kButtons);
  press({120, 60});
  press({320, 60});
  EXPECT_EQ(time::scale(), 1);
  EXPECT_EQ(logCount("pause: no \"UI Root\" in the scene; the press is ignored"), 1);
  EXPECT_EQ(logCount("exitMission: no \"UI Root\" in the scene; the press is ignored"), 1);
  // A "UI Root" whose controller names no exit panel: the exit dialog could not be closed.
  boot(800, 480,
       std::string(R"({"name": "UI Root", "components": [{"type": "PanelProbe"}]},)") + kButtons);
  press({320, 60});
  EXPECT_TRUE(probe()->got.empty());
  EXPECT_EQ(time::scale(), 1);
  EXPECT_EQ(logCount("exitMission: the screen controller on \"UI Root\" has no exitpanel; the press is ignored"), 1);
}

//------------------------------------------------------------------------------------------------
// Screen scaling
//------------------------------------------------------------------------------------------------
TEST_F(Hud, GuiScaleFitsTheGroupOnceToTheScreen) {
  const char* group = R"({"name": "Group", "components": [{"type": "GuiScale"},
      {"type": "ScreenTexture", "fields": {"pixelInset": [10, 20, 100, 50]}},
      {"type": "ScreenText", "fields": {"pixelOffset": [30, 40], "fontSize": 15}}],
    "children": [{"name": "Child", "components": [{"type": "ScreenText", "fields": {"fontSize": 1}}]},
                 {"name": "Hidden", "active": false, "components": [{"type": "ScreenTexture", "fields": {"pixelInset": [1, 1, 1, 1]}}]}]})";
  struct Case {
    int w, h;
    Rect inset;
    Vec2 offset;
    int font, childFont;
  };
  for (Case c : {Case{800, 480, {10, 20, 100, 50}, {30, 40}, 15, 1},
                 Case{1600, 960, {20, 40, 200, 100}, {60, 80}, 30, 2},
                 // Other shapes take the smaller factor: nothing stretches.
                 Case{1280, 720, {15, 30, 150, 75}, {45, 60}, 22, 1},
                 Case{1600, 480, {10, 20, 100, 50}, {30, 40}, 15, 1},
                 Case{400, 240, {5, 10, 50, 25}, {15, 20}, 7, 1},  // a font never falls below 1
                 Case{0, 0, {10, 20, 100, 50}, {30, 40}, 15, 1}}) {  // no screen yet: left alone
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    boot(c.w, c.h, group);
    Object* g = findObject("Group");
    EXPECT_EQ(g->getComponent<ScreenTexture>()->pixelInset, c.inset);
    EXPECT_EQ(g->getComponent<ScreenText>()->pixelOffset, c.offset);
    EXPECT_EQ(g->getComponent<ScreenText>()->fontSize, c.font);
    EXPECT_EQ(g->find("Child")->getComponent<ScreenText>()->fontSize, c.childFont);
    EXPECT_EQ(g->find("Hidden")->getComponent<ScreenTexture>()->pixelInset, (Rect{1, 1, 1, 1}))
        << "inactive members are not scaled";
    frames(3);
    EXPECT_EQ(g->getComponent<ScreenText>()->fontSize, c.font) << "scaled once per screen size, not every frame";
  }
}

TEST_F(Hud, GroupAndRadarFollowTheWindowSize) {
  // Created while the window has no size yet: the group waits for one.
  boot(0, 0,
       std::string(R"({"name": "Group", "components": [{"type": "GuiScale"},
           {"type": "ScreenTexture", "fields": {"pixelInset": [10, 20, 100, 50]}}]},)") +
           radar("Radar", R"("Size": 100, "PositionAlignment": "RightBot")"));
  auto* inset = &findObject("Group")->getComponent<ScreenTexture>()->pixelInset;
  EXPECT_EQ(*inset, (Rect{10, 20, 100, 50}));
  struct Case {
    int w, h;
    Rect inset;
    Rect square;
  };
  // Turned full screen and back: the same as if the scene had opened at that size.
  for (Case c : {Case{800, 480, {10, 20, 100, 50}, {700, 380, 100, 100}},
                 Case{1600, 960, {20, 40, 200, 100}, {1400, 760, 200, 200}},
                 Case{800, 480, {10, 20, 100, 50}, {700, 380, 100, 100}}}) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    device::setScreenSize(c.w, c.h);
    auto squares = quadsOf(drawn(), bg);
    EXPECT_EQ(*inset, c.inset);
    ASSERT_EQ(squares.size(), 1u);
    EXPECT_TRUE(near({squares[0].x0, squares[0].y0}, {c.square.x, c.square.y}));
    EXPECT_TRUE(near(squares[0].size(), {c.square.width, c.square.height}));
  }
}

//------------------------------------------------------------------------------------------------
// Frame counter
//------------------------------------------------------------------------------------------------
TEST_F(Hud, FrameCounterMeasuresEachSecondWithItsColourBand) {
  const Color red(1, 0, 0, 1), yellow(1, 0.92156863f, 0.015686275f, 1), green(0, 1, 0, 1);
  struct Case {
    std::vector<std::pair<int, double>> run;  // frames of a frame time, in turn
    const char* text;
    Color colour;
  };
  // Frame times that are exact in binary, so each measurement ends on exactly one second.
  for (const Case& c : {
           Case{{{28, 1.0 / 32}, {2, 1.0 / 16}}, "30.00 FPS", green},
           Case{{{28, 1.0 / 32}, {1, 1.0 / 8}}, "29.00 FPS", yellow},
           Case{{{8, 1.0 / 16}, {2, 1.0 / 4}}, "10.00 FPS", yellow},
           Case{{{7, 1.0 / 16}, {2, 0.28125}}, "9.00 FPS", red},
           Case{{{11, 0.09375}}, "10.67 FPS", yellow},  // 11 frames in 1.03125 s
       }) {
    SCOPED_TRACE(c.text);
    boot(800, 480, R"({"name": "FPS", "components": [{"type": "FramesPerSecond"}]})");
    auto* fps = findObject("FPS")->getComponent<FramesPerSecond>();
    EXPECT_EQ(time::targetFrameRate(), 60);
    int total = 0;
    for (auto [n, dt] : c.run) total += n;
    int left = total;
    for (auto [n, dt] : c.run)
      for (int i = 0; i < n; ++i) {
        if (--left == 0) {
          EXPECT_EQ(fps->label(), "") << "nothing before the first second ends";
        }
        frames(1, dt);
      }
    EXPECT_EQ(fps->label(), c.text);
    EXPECT_EQ(fps->labelStyle().textColor, c.colour);
  }
}

TEST_F(Hud, FrameCounterMeasuresTheFirstRateAfterAPause) {
  boot(800, 480, R"({"name": "FPS", "components": [{"type": "FramesPerSecond"}]})");
  auto* fps = findObject("FPS")->getComponent<FramesPerSecond>();
  frames(2, 0.25);  // half a measurement before the pause
  time::setScale(0);
  frames(100, 0.25);
  EXPECT_EQ(fps->label(), "") << "no game time passes while stopped";
  time::setScale(1);
  frames(1, 0.25);
  EXPECT_EQ(fps->label(), "") << "the pause's frames do not fill the measurement";
  frames(1, 0.25);
  EXPECT_EQ(fps->label(), "4.00 FPS") << "the frames that ran, over their time; the pause's frames left out";
}

TEST_F(Hud, FrameCounterShowsOnlyWhenAskedAndDrawsOverItsShadowInTheTopLeftCorner) {
  // Off by default: a player sees no frame rate until the setting (or --bench) asks for it.
  boot(800, 480, R"({"name": "FPS", "components": [{"type": "FramesPerSecond"}]})");
  frames(60, 1.0 / 32);
  EXPECT_TRUE(drawn().vertices.empty());
  struct Case {
    int w;
    float step;  // whole steps of 800 pixels
  };
  for (Case c : {Case{800, 1}, Case{1280, 1}, Case{1600, 2}}) {
    SCOPED_TRACE(c.w);
    boot(c.w, c.w * 3 / 5, R"({"name": "FPS", "components": [{"type": "FramesPerSecond"}]})");
    settings::current().fpsCounter = true;
    frames(60, 1.0 / 32);
    const DrawList2D& l = drawn();
    const uint32_t labelRgba = packColor(Color(0, 1, 0, 1));
    const uint32_t shadowRgba = packColor(GuiStyle::shadow().textColor);
    float labelX = 1e9f, shadowX = 1e9f, labelY = 1e9f, shadowY = 1e9f;
    size_t firstLabel = ~size_t(0), firstShadow = ~size_t(0);
    for (size_t i = 0; i < l.vertices.size(); ++i) {
      const Vertex2D& v = l.vertices[i];
      if (v.rgba == labelRgba) {
        firstLabel = std::min(firstLabel, i);
        labelX = std::min(labelX, v.x);
        labelY = std::min(labelY, v.y);
      } else if (v.rgba == shadowRgba) {
        firstShadow = std::min(firstShadow, i);
        shadowX = std::min(shadowX, v.x);
        shadowY = std::min(shadowY, v.y);
      }
    }
    ASSERT_NE(firstLabel, ~size_t(0));
    ASSERT_NE(firstShadow, ~size_t(0));
    EXPECT_LT(firstShadow, firstLabel) << "the shadow is drawn first, under the label";
    EXPECT_NEAR(shadowX - labelX, c.step, 1e-3);
    EXPECT_NEAR(shadowY - labelY, c.step, 1e-3);
    EXPECT_GE(labelX, 5 * c.step);
    EXPECT_LT(labelX, 10 * c.step);
  }
}

}  // namespace
