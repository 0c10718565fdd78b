// The combat cues in a real mission: the lock-on tones, the warning of a missile homing on the
// helicopter, the hit marker and the arrows to enemies off screen, each under its condition only
// and each silenced by its setting.
#include <cmath>

#include "engine/io/gui_module.h"
#include "game/player/PlayerControl.h"
#include "game/player/WeaponLauncher.h"
#include "game/state/GlobalEngine.h"
#include "game/ui/CombatCues.h"
#include "game/ui/GameSettings.h"
#include "platform/device.h"
#include "platform/gui.h"
#include "support/draw_list.h"
#include "support/game_fixture.h"

using namespace sf;

namespace {

class Cues : public test::GameFixture {
 protected:
  void TearDown() override {
    GameFixture::TearDown();
    settings::open("");
  }
  /// Mission 1 in flight; with `clear`, every enemy of the scene taken away first.
  void fly(bool clear = false) {
    engine_.reset();
    startRealGame();
    ASSERT_TRUE(openMission(1));
    closeObjectivePanel();
    if (clear) {
      // One enemy the manager counts and the screen never shows keeps the mission from clearing.
      findWithTag("GameController")->sendMessage("RegisteredEnemies");
      for (const char* tag : {"Enemy", "AirEnemy"})
        for (Object* o : findAllWithTag(tag)) destroy(o);
    }
    frames(2);
    cues = findObject("UI Root")->getComponent<CombatCues>();
    ASSERT_NE(cues, nullptr);
  }
  Object* player() { return findObject("Player"); }
  WeaponLauncher* guided() { return player()->getComponent<PlayerControl>()->gm_WeaponLauncher.get(); }
  size_t drawn(const char* texture) {
    return test::quadsOf(service<GuiModule>()->lastFrame(), assets::findTexture(texture)).size();
  }
  CombatCues* cues = nullptr;
};

TEST_F(Cues, LockTonesFollowTheGuidedMissilesLock) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "tones on" : "tones off");
    fly(true);
    settings::current().lockTone = on;
    ASSERT_NE(guided(), nullptr);
    EXPECT_EQ(cues->lock(), CombatCues::Lock::None) << "nothing to lock on to";
    EXPECT_FALSE(cues->lockTonePlaying());
    // A target straight ahead: the launcher locks once it has been in view for its lock time.
    Object* p = player();
    ASSERT_NE(instantiate("enemy_truck", p->position() + p->forward() * 80.0f - Vec3(0, 40, 0)), nullptr);
    frames(2);
    EXPECT_EQ(cues->lock(), CombatCues::Lock::Locking);
    EXPECT_FALSE(cues->lockTonePlaying()) << "beeps while locking, the steady tone only once locked";
    frames(int((guided()->TimeToLock + 0.5f) * 60));
    EXPECT_EQ(cues->lock(), CombatCues::Lock::Locked);
    EXPECT_EQ(cues->lockTonePlaying(), on);
    guided()->DistanceLock = 1;  // out of range: the lock breaks
    frames(2);
    EXPECT_EQ(cues->lock(), CombatCues::Lock::None);
    EXPECT_FALSE(cues->lockTonePlaying());
  }
}

TEST_F(Cues, AMissileHomingOnTheHelicopterWarnsUntilItIsGone) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "warning on" : "warning off");
    fly(true);
    settings::current().missileWarning = on;
    EXPECT_FALSE(cues->missileWarning());
    Object* p = player();
    // Far off and behind, so it is still on its way when looked at, and its marker sits at an edge.
    Object* m = instantiate("bullet_rocket enemy", p->position() - p->forward() * 300.0f);
    ASSERT_NE(m, nullptr);
    frames(2);
    EXPECT_EQ(cues->missileWarning(), on);
    EXPECT_EQ(cues->warningTonePlaying(), on);
    EXPECT_EQ(drawn("cue_arrow") > 0, on) << "its screen-edge marker";
    destroy(m);
    frames(2);
    EXPECT_FALSE(cues->missileWarning());
    EXPECT_FALSE(cues->warningTonePlaying());
  }
}

TEST_F(Cues, TheHitMarkerPointsWhereTheHitCameFromAndFades) {
  fly(true);
  Object* p = player();
  struct Case { Vec3 offset; float bearing; };
  for (Case c : {Case{p->right() * 20.0f, 90}, Case{-p->right() * 20.0f, -90}, Case{p->forward() * 20.0f, 0}}) {
    cues->PlayerHitFrom(p->position() + c.offset);
    frames(1);
    EXPECT_TRUE(cues->hitMarkerShown());
    EXPECT_NEAR(cues->hitBearing(), c.bearing, 3);
  }
  EXPECT_EQ(drawn("cue_hit"), 1u);
  frames(int(CombatCues::kHitMarkerSeconds * 60) + 2);
  EXPECT_FALSE(cues->hitMarkerShown());
  EXPECT_EQ(drawn("cue_hit"), 0u);

  // A real enemy bullet on the helicopter shows it; with the marker switched off, nothing does.
  instantiate("bullet_enemy", p->position());
  frames(2);
  EXPECT_TRUE(cues->hitMarkerShown());
  frames(int(CombatCues::kHitMarkerSeconds * 60) + 2);
  settings::current().hitMarker = false;
  instantiate("bullet_enemy", p->position());
  frames(2);
  EXPECT_FALSE(cues->hitMarkerShown());
  EXPECT_EQ(drawn("cue_hit"), 0u);
}

TEST_F(Cues, ArrowsPointToTheNearestEnemiesOffScreen) {
  fly(true);
  Object* p = player();
  const Vec3 at = p->position(), f = p->forward(), r = p->right();
  instantiate("enemy_drone", at + f * 150.0f);  // ahead, on screen: no arrow
  for (float d : {120.0f, 180.0f, 240.0f, 300.0f, 360.0f}) instantiate("enemy_drone", at - f * d + r * (d * 0.3f));
  frames(2);
  const auto& arrows = cues->arrows();
  ASSERT_EQ(arrows.size(), size_t(CombatCues::kMaxArrows));
  for (size_t i = 1; i < arrows.size(); ++i) EXPECT_LT(arrows[i - 1].distance, arrows[i].distance) << "nearest first";
  EXPECT_LT(arrows.back().distance, 350) << "the farthest behind is left out";
  const float w = float(device::screenWidth()), h = float(device::screenHeight());
  for (const auto& a : arrows) {
    EXPECT_TRUE(a.at.x < 60 || a.at.x > w - 60 || a.at.y < 60 || a.at.y > h - 60) << "at the edge";
    EXPECT_GT(std::abs(a.degrees), 90) << "behind and to the right points down the screen";
  }
  EXPECT_EQ(drawn("cue_arrow"), arrows.size());
  settings::current().enemyArrows = false;
  frames(1);
  EXPECT_TRUE(cues->arrows().empty());
  EXPECT_EQ(drawn("cue_arrow"), 0u);
}

TEST_F(Cues, ArrowsKeepClearOfTheHudAndOfEachOther) {
  fly(true);
  Object* p = player();
  const Vec3 at = p->position(), f = p->forward(), r = p->right(), up{0, 1, 0};
  // Off to the left at several heights: straight out they would meet the left edge on the climb
  // button, under the radar, and on top of one another.
  for (float y : {-10.0f, -4.0f, 0.0f, 4.0f}) instantiate("enemy_drone", at - r * 100.0f + f * 20.0f + up * y);
  frames(2);
  const auto& arrows = cues->arrows();
  ASSERT_EQ(arrows.size(), 4u);
  const float reach = 12 * gui::layoutScale();  // the arrow's own half size, less a little
  for (const char* path : {"Mission/Climb Button", "UI Root/Health Bar"}) {
    Object* widget = findObject(path);
    ASSERT_NE(widget, nullptr) << path;
    const Rect box = widget->getComponent<UiElement>()->screenRect();
    for (const auto& a : arrows)
      EXPECT_FALSE(a.at.x > box.x - reach && a.at.x < box.x + box.width + reach && a.at.y > box.y - reach &&
                   a.at.y < box.y + box.height + reach)
          << path << " covered by the arrow at " << a.at.x << "," << a.at.y;
  }
  for (size_t i = 0; i < arrows.size(); ++i)
    for (size_t j = i + 1; j < arrows.size(); ++j)
      EXPECT_GT(distance(arrows[i].at, arrows[j].at), 24 * gui::layoutScale()) << "arrows " << i << " and " << j;
}

}  // namespace
