// The mission HUD laid out on real windows: nothing covers anything else on a wide, low window or
// the usual ones, the HUD size setting grows and shrinks it all about its corners, and lock marks
// go beneath the counters.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/gui_module.h"
#include "game/player/PlayerControl.h"
#include "game/player/WeaponLauncher.h"
#include "game/settings/GameSettings.h"
#include "game/ui/RadarSystem.h"
#include "platform/device.h"
#include "platform/gui.h"
#include "support/draw_list.h"
#include "support/game_fixture.h"

using namespace sf;

namespace {

bool overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::string str(const Rect& r) {
  return std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " + std::to_string(int(r.width)) + "x" +
         std::to_string(int(r.height));
}

class HudLayout : public test::GameFixture {
 protected:
  void TearDown() override {
    GameFixture::TearDown();
    settings::open("");
  }
  /// Mission 1 in flight on a w x h window, its touch buttons shown, its enemies taken away.
  void fly(int w, int h, GameSettings::HudSize size = GameSettings::HudSize::Medium) {
    engine_.reset();
    settings::open("");
    settings::current().touchControls = GameSettings::TouchControls::Always;
    settings::current().hudSize = size;
    startRealGame();
    device::setScreenSize(w, h);
    ASSERT_TRUE(openMission(1));
    closeObjectivePanel();
    frames(2);
  }
  /// A widget's rectangle in GUI pixels.
  Rect widget(const char* path) {
    Object* o = engine_->world().findByPath(path);
    EXPECT_NE(o, nullptr) << path;
    auto* e = o ? o->getComponent<UiElement>() : nullptr;
    return e ? e->screenRect() : Rect{};
  }
  /// An old-style icon's rectangle in GUI pixels (it is laid out from the bottom).
  Rect icon(const char* path) {
    Object* o = findObject(path);
    EXPECT_NE(o, nullptr) << path;
    auto* t = o ? o->getComponent<ScreenTexture>() : nullptr;
    if (!t) return {};
    const Rect b = t->screenRect();
    return {b.x, float(device::screenHeight()) - b.y - b.height, b.width, b.height};
  }
  Rect radar() { return findObject("GUI/Radar")->getComponent<RadarSystem>()->screenRect(); }
  /// What a player sees on the HUD, by name.
  std::vector<std::pair<std::string, Rect>> hud() {
    return {{"radar", radar()},
            {"pause", icon("GUI/pause")},
            {"exit", icon("GUI/exit")},
            {"UP", widget("Mission/Climb Button")},
            {"DOWN", widget("Mission/Climb Button/Descent Button")},
            {"GUN", widget("Mission/GameController/Gun Label")},
            {"gun count", widget("Mission/GameController/Gun Count")},
            {"ENEMIES", widget("Mission/GameController/Enemy Label")},
            {"enemy count", widget("Mission/GameController/Enemy Count")},
            {"health", widget("UI Root/Health Bar")}};
  }
};

}  // namespace

// A wide, low window (1900 x 400) and the usual shapes, at each HUD size: the radar leaves UP and
// DOWN alone, the pause and exit icons stay square and apart, and every part of the HUD is on
// screen and clear of the others (the counters' label and number sit side by side in one row, so
// those pairs may meet).
TEST_F(HudLayout, NothingCoversAnythingElseOnWideAndUsualWindows) {
  for (auto [w, h] : {std::pair{1900, 400}, std::pair{800, 480}, std::pair{1280, 720}, std::pair{1920, 1080},
                      std::pair{1024, 768}})
  for (GameSettings::HudSize size : {GameSettings::HudSize::Small, GameSettings::HudSize::Medium, GameSettings::HudSize::Large}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + ", " + GameSettings::hudSizeName(size));
    fly(w, h, size);
    const auto parts = hud();
    for (const char* name : {"pause", "exit"}) {
      const Rect r = std::find_if(parts.begin(), parts.end(), [&](const auto& p) { return p.first == name; })->second;
      EXPECT_NEAR(r.width, r.height, 0.01f) << name << " is stretched: " << str(r);
      EXPECT_GT(r.width, 20) << name;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
      const auto& [name, r] = parts[i];
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= float(w) && r.y + r.height <= float(h))
          << name << " off the screen: " << str(r);
      for (size_t j = i + 1; j < parts.size(); ++j) {
        const auto& [other, o] = parts[j];
        if ((name == "GUN" && other == "gun count") || (name == "ENEMIES" && other == "enemy count")) continue;
        EXPECT_FALSE(overlap(r, o)) << name << " " << str(r) << " and " << other << " " << str(o);
      }
    }
  }
}

// Small and large scale the whole HUD about its corners and edges, on top of the window's own
// factor; a change in flight takes at once; the menus' panels keep their size.
TEST_F(HudLayout, TheHudSizeScalesTheHudAboutItsAnchorsAndLeavesThePanelsAlone) {
  const int w = 1280, h = 720;
  fly(w, h);
  const auto medium = hud();
  const Rect panel = widget("UI Root/Pause Panel");
  for (auto [size, factor] : {std::pair{GameSettings::HudSize::Small, 0.75f}, std::pair{GameSettings::HudSize::Large, 1.3f}}) {
    SCOPED_TRACE(GameSettings::hudSizeName(size));
    EXPECT_FLOAT_EQ(GameSettings::hudFactor(size), factor);
    settings::current().hudSize = size;
    frames(2);  // as the settings screen changes it: no new scene
    const auto now = hud();
    for (size_t i = 0; i < now.size(); ++i) {
      const auto& [name, r] = now[i];
      const Rect& m = medium[i].second;
      if (name == "radar" && factor > 1) {
        // Grown only as far as the room above the climb button, which shows here.
        EXPECT_GT(r.width, m.width) << name;
        EXPECT_LE(r.width, m.width * factor + 0.05f) << name;
        continue;
      }
      EXPECT_NEAR(r.width, m.width * factor, 0.05f) << name;
      EXPECT_NEAR(r.height, m.height * factor, 0.05f) << name;
      // The side it keeps to stays where it was: the radar's corner, the counters' right edge.
      if (name == "radar" || name == "UP") EXPECT_NEAR(r.x, m.x * factor, 0.05f) << name;
      if (name == "gun count") EXPECT_NEAR(float(w) - (r.x + r.width), (float(w) - (m.x + m.width)) * factor, 0.05f);
      if (name == "health") EXPECT_NEAR(r.x + r.width / 2, float(w) / 2, 0.05f) << "the bar stays in the middle";
    }
    EXPECT_EQ(widget("UI Root/Pause Panel"), panel) << "panels are not the HUD";
  }
  // Large on the smallest window the game allows still fits: nothing leaves the screen.
  fly(800, 480, GameSettings::HudSize::Large);
  for (const auto& [name, r] : hud())
    EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= 800 && r.y + r.height <= 480) << name << " " << str(r);
}

// A locked target seen behind the ENEMIES count: the diamond is drawn before (beneath) the
// counters, so the count reads over it.
TEST_F(HudLayout, LockMarksGoBeneathTheCounters) {
  fly(800, 480);
  findWithTag("GameController")->sendMessage("RegisteredEnemies");
  for (const char* tag : {"Enemy", "AirEnemy"})
    for (Object* o : findAllWithTag(tag)) destroy(o);
  Object* p = findObject("Player");
  ASSERT_NE(instantiate("enemy_truck", p->position() + p->forward() * 80.0f - Vec3(0, 40, 0)), nullptr);
  WeaponLauncher* gm = p->getComponent<PlayerControl>()->gm_WeaponLauncher.get();
  ASSERT_NE(gm, nullptr);
  frames(int((gm->TimeToLock + 0.5f) * 60));
  ASSERT_TRUE(gm->Target) << "locked";
  const DrawList2D& l = service<GuiModule>()->lastFrame();
  ASSERT_EQ(test::quadsOf(l, gm->TargetLockedTexture).size(), 1u);
  auto firstCmd = [&](const Texture& t) {
    for (size_t i = 0; i < l.cmds.size(); ++i)
      if (l.cmds[i].texture == t) return i;
    return l.cmds.size();
  };
  const size_t diamond = firstCmd(gm->TargetLockedTexture);
  const size_t counters = firstCmd(assets::findTexture("healthbar_bg"));  // the first widget drawn of the HUD
  ASSERT_LT(counters, l.cmds.size());
  EXPECT_LT(diamond, counters);
  // Text of the widgets (the counters among them) comes after the diamond too.
  size_t firstText = l.cmds.size();
  for (size_t i = 0; i < l.cmds.size(); ++i)
    if (l.cmds[i].alphaTexture) {
      firstText = i;
      break;
    }
  EXPECT_LT(diamond, firstText);
}
