// The spawner keeps its enemies coming; the gun shooter chooses a gun by key and fires it while the
// trigger is held.
#include "game/scripted/GunShooter.h"
#include "game/scripted/Spawner.h"
#include "game/scripted/WeaponLauncher.h"
#include "platform/gui.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "game/scripted/scripted_fixture.h"

using namespace sf;
using scripted::GunShooter;
using scripted::Spawner;
using scripted::WeaponLauncher;

namespace {

// Two fixtures check, frame by frame, when things are spawned or fired. SpawnerTest boots one
// spawner with the fields a test gives and counts its copies by tag or by collider. GunShooterTest
// boots a ship with two launchers that shoot in every frame the trigger is held, so a launcher's
// shot counter shows in which frames that was. Key, pointer and pad events are queued and take
// effect at the start of the next frame, so a test queues them before stepping.
class SpawnerTest : public test::ScriptedFixture {
 protected:
  void SetUp() override {
    ScriptedFixture::SetUp();
    writeTemplate("enemy", R"({"name": "enemy", "tag": "Enemy"})");
    // The crate has no tag, so a spawner that counts "Enemy" objects cannot see it. The collider
    // gives the test something else to count.
    writeTemplate("crate", R"({"name": "crate", "components": [{"type": "BoxCollider"}]})");
  }
  // `fields` is a complete JSON object. The returned pointer belongs to the engine just booted and
  // ends with the next call.
  Spawner* spawner(const std::string& fields) {
    boot(R"({"name": "S", "position": [10, 5, -3], "components": [{"type": "MeshRenderer", "fields": {"mesh": "box"}},
            {"type": "scripted::Spawner", "fields": )" + fields + "}]}");
    return findObject("S")->getComponent<Spawner>();
  }
  int enemies() { return int(findAllWithTag("Enemy").size()); }
};

TEST_F(SpawnerTest, FillsToEnemyCountOnePerDelayAtRandomSizesTwentyAbove) {
  Spawner* s = spawner(R"({"Objectman": "enemy", "enemyCount": 3})");
  EXPECT_FALSE(findObject("S")->getComponent<MeshRenderer>()->enabled()) << "the marker is hidden in play";
  std::vector<int> spawnFrames;
  // Stepping one frame at a time and comparing counts gives the exact frame of each spawn, not
  // just the total.
  for (int f = 1; f <= 60; ++f) {
    int before = enemies();
    frames(1);
    if (enemies() > before) spawnFrames.push_back(f);
  }
  EXPECT_EQ(spawnFrames, (std::vector<int>{10, 20, 30})) << "timeSpawnMax 0 means every 10 frames";
  for (Object* e : findAllWithTag("Enemy")) {
    EXPECT_EQ(e->position(), Vec3(10, 25, -3)) << "radiun 0: straight above the spawner";
    float k = e->localScale().x;
    EXPECT_EQ(e->localScale(), Vec3(k)) << "uniform size";
    EXPECT_TRUE(k >= 5 && k <= 19 && k == float(int(k))) << k;
  }
  // The count restarts at each spawn. The last was at frame 30, so 30 more frames have been
  // counted by frame 60.
  EXPECT_EQ(s->timeSpawn, 30) << "it keeps counting while the scene is full";
}

TEST_F(SpawnerTest, ReplacesAMissingEnemyAtOnceAfterAQuietSpell) {
  spawner(R"({"Objectman": "enemy", "enemyCount": 2, "timeSpawnMax": 5, "radiun": 4})");
  frames(100);
  ASSERT_EQ(enemies(), 2);
  for (Object* e : findAllWithTag("Enemy")) {
    Vec3 d = e->position() - Vec3(10, 25, -3);
    // The offset is at least -4 and stays below 4. Height is not scattered: it is 20 above the
    // spawner's 5.
    EXPECT_TRUE(d.x >= -4 && d.x < 4 && d.y == 0 && d.z >= -4 && d.z < 4) << d.x << " " << d.z;
  }
  destroy(findWithTag("Enemy"));
  // During this frame the spawner still sees two enemies, so it makes none. In the next it sees
  // one, and its counter is already far beyond 5.
  frames(1);  // the removal takes effect at the end of this frame
  EXPECT_EQ(enemies(), 1);
  frames(1);
  EXPECT_EQ(enemies(), 2) << "timeSpawn passed the delay long ago";
}

TEST_F(SpawnerTest, UntaggedCopiesStopAtEnemyCount) {
  // Nothing the spawner makes carries the "Enemy" tag, so only its own count of copies holds it back.
  spawner(R"({"Objectman": "crate", "enemyCount": 2, "timeSpawnMax": 3})");
  // The spawner's own object has no BoxCollider, so each one found is a crate.
  auto crates = [] { return int(findAllOfType<BoxCollider>().size()); };
  frames(200);
  EXPECT_EQ(crates(), 2);
  destroy(&findAllOfType<BoxCollider>().front()->object());
  frames(1);
  EXPECT_EQ(crates(), 1);
  frames(3);
  EXPECT_EQ(crates(), 2) << "a removed copy is replaced";
  // A long further run shows that replacing one crate did not raise the limit.
  frames(100);
  EXPECT_EQ(crates(), 2);
}

TEST_F(SpawnerTest, NoTemplateOrABrokenOneMakesNothing) {
  writeTemplate("broken", R"({"name": "broken", "components": [{"type": "NoSuchType"}]})");
  for (const char* t : {"", "broken", "missing"}) {
    SCOPED_TRACE(t);
    spawner(std::string(R"({"enemyCount": 2, "Objectman": ")") + t + "\"}");
    frames(60);
    EXPECT_EQ(findObject("S")->childCount() + int(findAllOfType<Component>().size()), 2)
        << "only the spawner and its marker";
    // The logger starts afresh with each boot, so a line from the "broken" case is not counted
    // again in the "missing" one.
    int lines = engine_->logger().count("broken") + engine_->logger().count("missing");
    EXPECT_EQ(lines, *t ? 1 : 0) << "one error line for a bad template, not one per try";
  }
}

// Two guns whose launchers fire every frame (no interval), and the "infotext" display.
class GunShooterTest : public test::ScriptedFixture {
 protected:
  void SetUp() override {
    ScriptedFixture::SetUp();
    writeTemplate("round", R"({"name": "round"})");
    // Only two launchers exist, although five guns can be chosen. The tests use that to select a
    // gun with nothing behind it.
    boot(R"({"name": "infotext", "components": [{"type": "UiText"}]},
            {"name": "Ship", "components": [{"type": "scripted::GunShooter", "fields": {"Guns": ["@Ship/G0", "@Ship/G1"]}}],
             "children": [{"name": "G0", "components": [{"type": "scripted::WeaponLauncher", "fields": {"Missile": "round", "FireRate": 0}}]},
                          {"name": "G1", "components": [{"type": "scripted::WeaponLauncher", "fields": {"Missile": "round", "FireRate": 0}}]}]})");
    shooter = findObject("Ship")->getComponent<GunShooter>();
  }
  std::string shown() { return findObject("infotext")->getComponent<UiText>()->text; }
  int shots(int gun) { return findObject("Ship/G" + std::to_string(gun))->getComponent<WeaponLauncher>()->shots(); }
  /// Runs `n` frames and lists those (counted from 1) in which gun 0 fired.
  std::vector<int> firing(int n, const std::vector<std::pair<int, bool>>& pointerAt) {
    std::vector<int> out;
    for (int f = 1; f <= n; ++f) {
      // Events due in frame f are queued before that frame is stepped, in the order listed, so a
      // press at 1 already counts in frame 1.
      for (auto [at, down] : pointerAt)
        if (at == f) pointer(down);
      int before = shots(0);
      frames(1);
      if (shots(0) > before) out.push_back(f);
    }
    return out;
  }
  GunShooter* shooter = nullptr;
};

TEST_F(GunShooterTest, NumberKeysChooseTheGunAndNameIt) {
  EXPECT_EQ(shooter->CurrentGun, 0);
  EXPECT_EQ(shown(), "Heat Seeker Missile");
  struct Case { std::vector<Key> keys; int gun; const char* text; };
  // The gun's index is the key's number less one. With 2 and 4 down in the same frame the higher
  // wins whichever came first, so the order of events does not decide it.
  for (const Case& c : {Case{{Key::Num2}, 1, "Minigun"}, Case{{Key::Num2, Key::Num4}, 3, "Cannon"},
                        Case{{Key::Num4, Key::Num2}, 3, "Cannon"}, Case{{Key::Num3}, 2, "Storm Rocket"},
                        Case{{Key::Num5}, 4, "Naparm Missile"}, Case{{Key::Num1}, 0, "Heat Seeker Missile"}}) {
    for (Key k : c.keys) key(k, true);
    frames(1);
    // The keys are released in a frame of their own, so that the next case's press is a new one.
    for (Key k : c.keys) key(k, false);
    frames(1);
    EXPECT_EQ(shooter->CurrentGun, c.gun) << c.text;
    EXPECT_EQ(shown(), c.text);
  }
}

TEST_F(GunShooterTest, FiresFromThePressUntilTheFrameOfTheRelease) {
  // The press at frame 1 fires in that same frame. The release at frame 6 is applied before the
  // guns run, so frame 6 no longer fires.
  EXPECT_EQ(firing(10, {{1, true}, {6, false}}), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_FALSE(shooter->Shooting);
}

TEST_F(GunShooterTest, APressAndReleaseInOneFrameFiresOnce) {
  pointer(true);
  pointer(false);
  // Both events arrive before the same frame. The press must still give one shot, even though the
  // trigger is already up when the frame runs.
  EXPECT_EQ(firing(10, {}), (std::vector<int>{1}));
  EXPECT_FALSE(shooter->Shooting) << "the trigger is not left held";
  // Released and pressed again within one frame: still held, so it keeps firing.
  EXPECT_EQ(firing(4, {{1, true}}), (std::vector<int>{1, 2, 3, 4}));
  pointer(false);
  pointer(true);
  EXPECT_EQ(firing(3, {}), (std::vector<int>{1, 2, 3}));
}

TEST_F(GunShooterTest, AGunThatIsNotThereDoesNotFireButIsNamed) {
  key(Key::Num5, true);
  pointer(true);
  frames(5);
  EXPECT_EQ(shooter->CurrentGun, 4);
  EXPECT_EQ(shown(), "Naparm Missile");
  // The sum covers both launchers, so a missing gun must not fall back to one that exists.
  EXPECT_EQ(shots(0) + shots(1), 0);
}

TEST_F(GunShooterTest, AGamepadStepsThroughTheGunsAndFires) {
  padButton(PadButton::LeftShoulder, true);
  frames(1);
  EXPECT_EQ(shooter->CurrentGun, 4) << "back from the first wraps to the last";
  padButton(PadButton::LeftShoulder, false);
  // Two steps to the right: the first wraps from 4 to 0. The second press follows its release
  // within one frame and must still count, giving 1.
  padButton(PadButton::RightShoulder, true);
  frames(1);
  padButton(PadButton::RightShoulder, false);
  padButton(PadButton::RightShoulder, true);
  frames(1);
  EXPECT_EQ(shooter->CurrentGun, 1);
  EXPECT_EQ(shown(), "Minigun");
  padButton(PadButton::South, true);
  frames(3);
  padButton(PadButton::South, false);
  frames(3);
  EXPECT_EQ(shots(1), 3);
}

TEST_F(GunShooterTest, TheLauncherKeepsItsFireInterval) {
  auto* gun = findObject("Ship/G0")->getComponent<WeaponLauncher>();
  gun->FireRate = 0.1f;
  pointer(true);
  frames(60);  // one second
  // One second at 0.1 s a shot is about 10. One either way allows for the first shot and for
  // rounding to whole frames.
  EXPECT_GE(gun->shots(), 9);
  EXPECT_LE(gun->shots(), 11);
}

}  // namespace
