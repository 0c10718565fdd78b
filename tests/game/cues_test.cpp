// The combat cues in a real mission: the lock-on tones, the warning of a missile homing on the
// helicopter, the hit marker, the arrows to enemies off screen and the kill banner, each under its
// condition only and each silenced by its setting; and the last few enemies, never lost.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/io/gui_module.h"
#include "game/damage/DamageControl.h"
#include "game/damage/DamageManager.h"
#include "game/player/PlayerControl.h"
#include "game/player/WeaponLauncher.h"
#include "game/state/GlobalEngine.h"
#include "game/state/GlobalGameState.h"
#include "game/state/TvGamePlayManager.h"
#include "game/ui/CombatCues.h"
#include "game/settings/GameSettings.h"
#include "game/ui/RadarSystem.h"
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
    GlobalEngine::soundEnable = true;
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
  TvGamePlayManager* manager() { return findWithTag("GameController")->getComponent<TvGamePlayManager>(); }
  UiText* enemyCount() { return findObject("Mission/GameController/Enemy Count")->getComponent<UiText>(); }
  /// The radar's marks of the last pass: {in range, pinned to the rim}.
  std::pair<int, int> radarMarks() {
    int in = 0, rim = 0;
    for (const auto& m : findObject("GUI/Radar")->getComponent<RadarSystem>()->marks()) ++(m.rim ? rim : in);
    return {in, rim};
  }
  WeaponLauncher* guided() { return player()->getComponent<PlayerControl>()->gm_WeaponLauncher.get(); }
  size_t drawn(const char* texture) {
    return test::quadsOf(service<GuiModule>()->lastFrame(), assets::findTexture(texture)).size();
  }
  CombatCues* cues = nullptr;
};

// Chirps while locking, their interval shortening as the lock firms and shortest once locked;
// silent after the launch and with nothing locked; the setting silences them all.
TEST_F(Cues, LockChirpsQuickenAsTheLockFirmsAndStopAfterTheLaunch) {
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
    EXPECT_TRUE(cues->lockTonePlaying());
    // Over the lock time, the gaps between chirps (in frames of game time) only ever shorten.
    std::vector<int> gaps;
    int chirps = cues->lockChirps(), since = 0;
    double interval = cues->chirpInterval();
    for (int f = 0; f < int((guided()->TimeToLock + 0.5f) * 60); ++f) {
      frames(1);
      ++since;
      EXPECT_LE(cues->chirpInterval(), interval + 1e-9) << "frame " << f;
      interval = cues->chirpInterval();
      if (cues->lockChirps() != chirps) {
        gaps.push_back(since);
        since = 0;
        chirps = cues->lockChirps();
      }
    }
    EXPECT_EQ(cues->lock(), CombatCues::Lock::Locked);
    EXPECT_DOUBLE_EQ(cues->chirpInterval(), CombatCues::kChirpLocked);
    if (on) {
      ASSERT_GE(gaps.size(), 6u);
      EXPECT_GT(gaps.front(), 2 * gaps.back()) << "the chirps quicken";
      for (size_t i = 2; i < gaps.size(); ++i) EXPECT_LE(gaps[i], gaps[i - 1] + 1) << "gap " << i;
    } else {
      EXPECT_TRUE(gaps.empty()) << "switched off: no chirp at all";
    }
    // The launch: silent from then on, while the lock stays on that target.
    GlobalGameState::c_guideMissileCount = std::max(GlobalGameState::c_guideMissileCount, 1);
    guided()->Ammo = std::max(guided()->Ammo, 1);
    const double shot = guided()->lastShotTime();
    guided()->Shoot();
    ASSERT_GT(guided()->lastShotTime(), shot) << "the missile left";
    frames(2);
    const int atLaunch = cues->lockChirps();
    frames(int(CombatCues::kSilentAfterLaunch * 60) - 10);
    EXPECT_FALSE(cues->lockTonePlaying());
    EXPECT_EQ(cues->lockChirps(), atLaunch) << "a chirp after the launch";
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
  settings::current().touchControls = GameSettings::TouchControls::Always;  // the climb button shows
  frames(1);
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

// Crowded arrows at three window sizes: enemies just above the view ahead (the top edge, where
// the pause and exit icons sit) and off to the left at several heights (the left edge, the radar
// and the climb button). No label runs into another label or arrow, and none covers an icon.
TEST_F(Cues, ArrowLabelsNeverOverlapAndStayOffThePauseAndExitIcons) {
  auto overlap = [](const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  };
  auto str = [](const Rect& r) {
    return std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " + std::to_string(int(r.width)) + "x" +
           std::to_string(int(r.height));
  };
  for (auto [w, h] : {std::pair{800, 480}, std::pair{1280, 720}, std::pair{1900, 400}}) {
    for (int group = 0; group < 2; ++group) {
      SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + (group ? ", to the left" : ", above ahead"));
      engine_.reset();
      startRealGame();
      device::setScreenSize(w, h);
      ASSERT_TRUE(openMission(1));
      closeObjectivePanel();
      findWithTag("GameController")->sendMessage("RegisteredEnemies");
      for (const char* tag : {"Enemy", "AirEnemy"})
        for (Object* o : findAllWithTag(tag)) destroy(o);
      settings::current().touchControls = GameSettings::TouchControls::Always;
      frames(2);
      cues = findObject("UI Root")->getComponent<CombatCues>();
      Object* p = player();
      const Vec3 at = p->position(), f = p->forward(), r = p->right(), up{0, 1, 0};
      if (group == 0)
        for (float x : {-9.0f, -3.0f, 3.0f, 9.0f}) instantiate("enemy_drone", at + f * 60.0f + up * 160.0f + r * x);
      else
        for (float y : {-10.0f, -4.0f, 0.0f, 4.0f}) instantiate("enemy_drone", at - r * 100.0f - f * 30.0f + up * y);
      frames(2);
      const auto& arrows = cues->arrows();
      ASSERT_EQ(arrows.size(), 4u);
      std::vector<Rect> icons;
      for (const char* path : {"GUI/pause", "GUI/exit"}) {
        Object* o = findObject(path);
        ASSERT_NE(o, nullptr) << path;
        const Rect b = o->getComponent<ScreenTexture>()->screenRect();  // origin at the bottom
        icons.push_back({b.x, float(h) - b.y - b.height, b.width, b.height});
      }
      for (size_t i = 0; i < arrows.size(); ++i) {
        const auto& a = arrows[i];
        for (const Rect& icon : icons) {
          EXPECT_FALSE(overlap(a.box, icon)) << "arrow " << i << " " << str(a.box) << " on an icon " << str(icon);
          EXPECT_FALSE(overlap(a.label, icon)) << "label " << i << " " << str(a.label) << " on an icon " << str(icon);
        }
        for (size_t j = 0; j < arrows.size(); ++j) {
          if (j == i) continue;
          EXPECT_FALSE(overlap(a.label, arrows[j].label)) << "labels " << i << " " << str(a.label) << " and " << j << " "
                                                          << str(arrows[j].label);
          EXPECT_FALSE(overlap(a.label, arrows[j].box)) << "label " << i << " on arrow " << j;
        }
        // What is drawn is what was placed: the label's text inside its box, on screen.
        EXPECT_GE(a.label.x, 0);
        EXPECT_LE(a.label.x + a.label.width, float(w));
        EXPECT_GE(a.label.y, 0);
        EXPECT_LE(a.label.y + a.label.height, float(h));
      }
    }
  }
}

TEST_F(Cues, AKillShowsTheBannerChimesAndSwellsTheCount) {
  fly(true);
  frames(100);  // the kills of the clearing have had their banner
  ASSERT_FALSE(cues->killBannerShown());
  Object* p = player();
  const Vec3 ahead = p->position() + p->forward() * 80.0f;
  Object* truck = instantiate("enemy_truck", ahead);
  Object* soldier = instantiate("enemy_soldier", ahead + p->right() * 10.0f);
  Object* drone = instantiate("enemy_drone", ahead + Vec3(0, 20, 0));
  frames(2);
  const int kills = cues->killCount(), chimes = cues->killChimes();
  ASSERT_EQ(manager()->enemiesLeft(), 4) << "the three and the one kept back";
  const float size = enemyCount()->fontSize;

  // A truck's wreck burns on for seconds before it goes, yet the kill counts now.
  truck->getComponent<DamageControl>()->ApplyDamage(1000);
  frames(1);
  EXPECT_TRUE(cues->killBannerShown());
  EXPECT_EQ(cues->killCount(), kills + 1);
  EXPECT_EQ(cues->killChimes(), chimes + 1);
  EXPECT_EQ(cues->killStreak(), 1);
  ASSERT_NE(findObject("enemy_truck(Clone)"), nullptr) << "the wreck is still there";
  EXPECT_EQ(enemyCount()->text, " 3");
  EXPECT_GT(enemyCount()->fontSize, size * 1.3f) << "the count swells";
  frames(40);
  EXPECT_TRUE(cues->killBannerShown());
  EXPECT_FLOAT_EQ(enemyCount()->fontSize, size) << "and is back after a moment";
  frames(70);  // 1.67 s after the kill
  EXPECT_FALSE(cues->killBannerShown());

  // A soldier and an aircraft in the same moment: one banner counting both; no chime with the
  // sound switched off.
  GlobalEngine::soundEnable = false;
  soldier->getComponent<DamageControl>()->ApplyDamage(1000);
  drone->getComponent<DamageManager>()->ApplyDamage(1000, nullptr);
  frames(2);
  EXPECT_TRUE(cues->killBannerShown());
  EXPECT_EQ(cues->killCount(), kills + 3);
  EXPECT_EQ(cues->killStreak(), 2);
  EXPECT_EQ(cues->killChimes(), chimes + 1);
  EXPECT_EQ(enemyCount()->text, " 1");
  EXPECT_EQ(manager()->kills(), cues->killCount());
  // When the wreck finally goes the count does not drop a second time.
  frames(8 * 60);
  EXPECT_EQ(findObject("enemy_truck(Clone)"), nullptr);
  EXPECT_EQ(enemyCount()->text, " 1");
  EXPECT_EQ(manager()->kills(), kills + 3);
}

TEST_F(Cues, TheLastThreeEnemiesAreNeverLostFromArrowsOrRadar) {
  fly(true);  // one enemy counted and never shown
  Object* p = player();
  const Vec3 at = p->position(), f = p->forward(), r = p->right();
  instantiate("enemy_drone", at - f * 2000.0f);
  frames(2);
  ASSERT_TRUE(manager()->lastEnemies());
  auto far = [&] {
    return std::count_if(cues->arrows().begin(), cues->arrows().end(), [](const auto& a) { return a.distance > 1900; });
  };
  EXPECT_EQ(far(), 1) << "one of the last: an arrow however far";
  EXPECT_EQ(radarMarks(), std::make_pair(0, 1)) << "and a mark on the radar's rim";
  EXPECT_GT(drawn("hud_radar_blip"), 0u);

  // Three more close by behind: five left, and the far one is out of range of both again.
  std::vector<Object*> near;
  for (float d : {150.0f, 200.0f, 250.0f}) near.push_back(instantiate("enemy_drone", at - f * d + r * (d * 0.3f)));
  frames(2);
  ASSERT_FALSE(manager()->lastEnemies());
  EXPECT_EQ(cues->arrows().size(), 3u);
  EXPECT_EQ(far(), 0) << "beyond the arrows' range";
  EXPECT_EQ(radarMarks(), std::make_pair(3, 0));

  // Two of them shot down: three left, and the far one is back on both.
  for (int i = 0; i < 2; ++i) near[size_t(i)]->getComponent<DamageManager>()->ApplyDamage(1000, nullptr);
  frames(2);
  ASSERT_TRUE(manager()->lastEnemies());
  EXPECT_EQ(cues->arrows().size(), 2u);
  EXPECT_EQ(far(), 1);
  EXPECT_EQ(radarMarks(), std::make_pair(1, 1));
}

}  // namespace
