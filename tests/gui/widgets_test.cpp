// Widgets and the old-style screen layer: buttons calling methods by name, hover, panels, fill,
// anchoring, and the screen-layer hit test.
#include "input/io_fixture.h"
#include "platform/gui.h"
#include "platform/types.h"
#include "platform/device.h"

using namespace sf;

namespace {

// Scripted touches, pointer moves and keys drive widgets in small JSON scenes, and the tests check
// what reaches the handlers and the draw list. Handlers appends a line to this shared list for
// each call, and take() empties it, so each expectation covers only the calls since the previous
// one. Order within the list is part of what is tested. Script times are frame numbers counted
// from 0, so the frames(n) calls in a test must add up to reach each event.
std::vector<std::string> g_calls;

// Stands in for a game component with button handlers.
class Handlers : public Component {
 public:
  void FireBullets(bool on) { g_calls.push_back(std::string("FireBullets ") + (on ? "true" : "false")); }
  void TalvorinPlayLevelBriefing(int i) { g_calls.push_back("Briefing " + std::to_string(i)); }
  // A null object is recorded as "null", so an unresolved argument shows up in the list instead of
  // crashing.
  void SelectLevel(Object* o) { g_calls.push_back("SelectLevel " + (o ? o->name() : std::string("null"))); }
  void level1() { g_calls.push_back("level1"); }
  // The name is that of the object this component sits on: "enter Fire" comes from the Handlers on
  // the button, while the named calls go to the one on UI Root.
  void onPointerEnter() override { g_calls.push_back("enter " + name()); }
  void onPointerExit() override { g_calls.push_back("exit " + name()); }
};

std::vector<std::string> take() {
  auto v = std::move(g_calls);
  // A moved-from vector has no guaranteed contents, so it is cleared explicitly.
  g_calls.clear();
  return v;
}

class Widgets : public test::IoFixture {
 protected:
  // Types and methods are registered before the scene loads, because the scene refers to them by
  // name. The call list is global, so leftovers of an earlier test are dropped here.
  Engine& boot(const std::string& script, const std::string& objects) {
    Engine& e = startIo(script);
    e.types()
        .add<Handlers>("Handlers")
        .method("FireBullets", &Handlers::FireBullets)
        .method("TalvorinPlayLevelBriefing", &Handlers::TalvorinPlayLevelBriefing)
        .method("SelectLevel", &Handlers::SelectLevel)
        .method("level1", &Handlers::level1);
    g_calls.clear();
    loadScene(objects);
    return e;
  }
};

// A button at the centre of the 800 x 480 layout: GUI (350..450, 215..265), pointer y 215..265 too.
const char* kButtonScene = R"(
  {"name": "UI Root", "components": [{"type": "Handlers"}]},
  {"name": "Sea", "active": true},
  {"name": "Fire", "components": [
    {"type": "UiImage", "fields": {"rect": [350, 215, 100, 50]}},
    {"type": "UiButton", "fields": {
      "onPress": [{"target": "@UI Root", "method": "FireBullets", "arg": true}],
      "onRelease": [{"target": "@UI Root", "method": "FireBullets", "arg": false}],
      "onClick": [{"target": "@UI Root", "method": "TalvorinPlayLevelBriefing", "arg": 17},
                  {"target": "@UI Root", "method": "SelectLevel", "arg": "@Sea"},
                  {"target": "@UI Root", "method": "level1"}]}},
    {"type": "Handlers"}]})";

TEST_F(Widgets, AButtonCallsItsMethodsByNameOnPressReleaseAndClick) {
  boot(R"(
@0 touch 0 400 240 down
@2 touch 0 400 240 up
@4 touch 1 400 240 down
@5 touch 1 700 240 move
@6 touch 1 700 240 up
@8 pointer 400 240 down
@8 pointer 400 240 up
)", kButtonScene);
  // Runs frame 0. The later calls run frames 1 to 2, 3 to 6 and 7 to 8, which is where the
  // script's events fall.
  frames(1);
  EXPECT_EQ(take(), (std::vector<std::string>{"enter Fire", "FireBullets true"}));
  frames(2);
  // The release comes before the click, the click's calls run in the order listed, and the exit
  // comes last because a lifted finger no longer points at anything.
  EXPECT_EQ(take(), (std::vector<std::string>{"FireBullets false", "Briefing 17", "SelectLevel Sea", "level1", "exit Fire"}));
  // Dragged off before lifting: released, but no click.
  frames(4);
  // x = 700 is past the button's right edge at 450, so the exit comes with the move in frame 5 and
  // the release waits for the finger to lift in frame 6.
  EXPECT_EQ(take(), (std::vector<std::string>{"enter Fire", "FireBullets true", "exit Fire", "FireBullets false"}));
  // A mouse click within one frame is a press, a release and a click; the mouse stays over it.
  frames(2);
  EXPECT_EQ(take(), (std::vector<std::string>{"enter Fire", "FireBullets true", "FireBullets false", "Briefing 17",
                                              "SelectLevel Sea", "level1"}));
}

TEST_F(Widgets, ABoundKeyPressesReleasesAndClicksItsButton) {
  std::string scene = kButtonScene;
  // Replacing zero characters is an insertion: the keys field lands just before "onPress" and the
  // rest of the scene stays as it was.
  scene.replace(scene.find(R"("onPress")"), 0, R"("keys": ["E"], )");
  boot("@1 key E down\n@3 key E up\n", scene);
  frames(2);
  // Frames 0 and 1 have run, so the key is down. No enter is recorded, since a key press involves
  // no pointer.
  EXPECT_EQ(take(), (std::vector<std::string>{"FireBullets true"}));
  frames(2);
  EXPECT_EQ(take(), (std::vector<std::string>{"FireBullets false", "Briefing 17", "SelectLevel Sea", "level1"}));
}

TEST_F(Widgets, AHeldButtonThatDisappearsLetsGo) {
  boot("@0 touch 0 400 240 down\n", kButtonScene);
  frames(1);
  take();
  findObject("Fire")->setActive(false);
  // The release is sent from within setActive, before another frame runs, and without a click.
  // Otherwise a handler such as FireBullets would stay switched on.
  EXPECT_EQ(take(), (std::vector<std::string>{"FireBullets false"}));
  frames(1);
  // The next frame must not send the release a second time.
  EXPECT_TRUE(take().empty());
}

TEST_F(Widgets, HoverSpritesAndPanelsShownAndHiddenByButtons) {
  Texture normal = std::make_shared<Image>(), hover = std::make_shared<Image>();
  normal->name = "normal";
  hover->name = "hover";
  normal->width = normal->height = hover->width = hover->height = 1;
  normal->rgba = hover->rgba = {255, 255, 255, 255};
  // The scene names its sprites by texture name, so both are registered before boot loads it.
  assets::addTexture(normal);
  assets::addTexture(hover);
  // The pointer rests on the button in frame 0, clicks in frame 1 and leaves in frame 2; each
  // frame is checked on its own below.
  boot("@0 pointer 400 240\n@1 pointer 400 240 down\n@1 pointer 400 240 up\n@2 pointer 10 10\n", R"(
    {"name": "Panel", "components": [{"type": "UiPanel", "fields": {"background": [0, 0, 0, 0.5]}}],
     "children": [{"name": "Inside", "components": [{"type": "UiText", "fields": {"text": "Paused"}}]}]},
    {"name": "Close", "components": [
      {"type": "UiImage", "fields": {"rect": [350, 215, 100, 50], "sprite": "normal"}},
      {"type": "UiButton", "fields": {"hoverSprite": "hover",
        "onClick": [{"target": "@Panel", "method": "setActive", "arg": false}]}}]})");
  auto* img = findObject("Close")->getComponent<UiImage>();
  frames(1);
  EXPECT_EQ(img->sprite, hover);
  frames(1);
  // The lookup finds no inactive object, so null here means hidden. boot registers no method
  // called setActive, so the button call acts on the object itself.
  EXPECT_EQ(findObject("Panel"), nullptr);  // hidden, with its child
  EXPECT_EQ(findObject("Inside"), nullptr);
  frames(1);
  EXPECT_EQ(img->sprite, normal);
  // Registered textures are global and would otherwise be found by later tests.
  assets::clearTextures();
}

TEST_F(Widgets, AMissingMethodOrTargetIsOneLogLine) {
  // One call has a target but no such method, the other a method but no target. Both run on the
  // same click, so the first failure must not stop the second.
  boot("@0 touch 0 400 240 down\n@0 touch 0 400 240 up\n", R"(
    {"name": "B", "components": [
      {"type": "UiButton", "fields": {"rect": [350, 215, 100, 50],
        "onClick": [{"target": "@B", "method": "NoSuchHandler"}, {"method": "level1"}]}}]})");
  frames(1);
  EXPECT_EQ(logCount("SendMessage NoSuchHandler has no receiver"), 1);
  EXPECT_EQ(logCount("button call 'level1': its target object is missing"), 1);
}

TEST_F(Widgets, FillAmountShowsThatShareOfTheImageFromItsOrigin) {
  boot("", R"({"name": "Bar", "components": [{"type": "UiImage", "fields": {"rect": [100, 100, 200, 40], "anchor": "TopLeft"}}]})");
  auto* img = findObject("Bar")->getComponent<UiImage>();
  // Origin 0 fills from the left or the bottom, origin 1 from the right or the top. The uv part
  // must shrink with the rectangle, or the image would be squeezed instead of cut.
  struct Case {
    FillMethod method;
    int origin;
    Rect rect;  // expected, GUI pixels
    Rect uv;
  } cases[] = {
      {FillMethod::None, 0, {100, 100, 200, 40}, {0, 0, 1, 1}},
      {FillMethod::Horizontal, 0, {100, 100, 100, 40}, {0, 0, 0.5f, 1}},
      {FillMethod::Horizontal, 1, {200, 100, 100, 40}, {0.5f, 0, 0.5f, 1}},
      {FillMethod::Vertical, 0, {100, 120, 200, 20}, {0, 0.5f, 1, 0.5f}},  // from the bottom
      {FillMethod::Vertical, 1, {100, 100, 200, 20}, {0, 0, 1, 0.5f}},
  };
  auto sprite = std::make_shared<Image>();
  sprite->width = sprite->height = 2;
  sprite->rgba.assign(16, 255);
  img->sprite = sprite;
  // For a half fill from the bottom of the 40-pixel bar, the top edge moves to 100 + 20 = 120 and
  // v starts at 0.5. With FillMethod::None the amount is ignored.
  img->fillAmount = 0.5f;
  for (const Case& c : cases) {
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    frames(1);
    const DrawList2D& l = gui_->lastFrame();
    ASSERT_EQ(l.vertices.size(), 4u);
    // Vertices 0 and 2 are opposite corners of the quad, top left and bottom right, so their
    // difference gives the size.
    EXPECT_EQ((Rect{l.vertices[0].x, l.vertices[0].y, l.vertices[2].x - l.vertices[0].x, l.vertices[2].y - l.vertices[0].y}), c.rect)
        << int(c.method) << "/" << c.origin;
    EXPECT_EQ((Rect{l.vertices[0].u, l.vertices[0].v, l.vertices[2].u - l.vertices[0].u, l.vertices[2].v - l.vertices[0].v}), c.uv)
        << int(c.method) << "/" << c.origin;
  }
  // An empty fill emits no quad at all, not one of zero size. The method is still the last case's,
  // Vertical; None would draw the whole image.
  img->fillAmount = 0;
  frames(1);
  EXPECT_TRUE(gui_->lastFrame().vertices.empty());
}

TEST_F(Widgets, AnchoredRectsKeepTheirPlaceOnOtherWindowShapes) {
  screenW_ = 1600;  // twice as wide, as high: the layout scales by 1 and spreads out
  screenH_ = 480;
  startIo();
  struct Case {
    UiAnchor anchor;
    Rect want;
  } cases[] = {
      {UiAnchor::TopLeft, {10, 10, 100, 40}},
      {UiAnchor::TopRight, {800 + 10, 10, 100, 40}},  // 690 from the right edge, as in the layout
      {UiAnchor::Center, {400 + 10, 10, 100, 40}},
      {UiAnchor::BottomRight, {810, 10, 100, 40}},
  };
  // The window is 800 pixels wider than the layout: a left anchor takes none of that, the centre
  // half, 400, and a right anchor all 800. There is no spare height, so y stays 10 even for
  // BottomRight.
  for (const Case& c : cases) EXPECT_EQ(gui::layoutToScreen({10, 10, 100, 40}, c.anchor), c.want) << int(c.anchor);
  // Twice the layout in both directions gives scale 2 with no spare room, so every number of the
  // rectangle doubles.
  device::setScreenSize(1600, 960);
  EXPECT_EQ(gui::layoutToScreen({10, 10, 100, 40}, UiAnchor::TopLeft), (Rect{20, 20, 200, 80}));
}

TEST_F(Widgets, TheScreenLayerHitTestHoldsTheLeftAndBottomEdgesOnly) {
  startIo();
  loadScene(R"({"name": "GUI", "children": [{"name": "pause", "position": [0.5, 0, 0],
    "components": [{"type": "ScreenTexture", "fields": {"pixelInset": [10, 20, 64, 32]}}]}]})");
  auto* t = findObject("GUI/pause")->getComponent<ScreenTexture>();
  // The position is a fraction of the screen and the inset is in pixels: x = 0.5 * 800 + 10 = 410,
  // y = 0 * 480 + 20 = 20.
  EXPECT_EQ(t->screenRect(), (Rect{410, 20, 64, 32}));  // half the 800-pixel width, plus the inset
  struct Case {
    Vec2 p;
    bool hit;
  } cases[] = {{{410, 20}, true},  {{473.9f, 51.9f}, true}, {{474, 30}, false}, {{420, 52}, false},
               {{409.9f, 30}, false}, {{420, 19.9f}, false}};
  // The far edges are 410 + 64 = 474 and 20 + 32 = 52. Points on them miss while points on 410 and
  // 20 hit, so two rectangles that share an edge never both claim a point.
  for (const Case& c : cases) EXPECT_EQ(t->hitTest(c.p), c.hit) << c.p.x << "," << c.p.y;
}

}  // namespace
