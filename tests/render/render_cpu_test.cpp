// The render components without any GL: projections, particles, animation, terrain, materials,
// lights and debug lines, as game code and headless runs see them.
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "backends/sdl_gl/screenshot.h"
#include "engine/content_cache.h"
#include "render_fixture.h"
#include "support/worlds.h"

using namespace sf;

namespace {

// Starts an engine with the materials and render types registered and an 800 x 480 screen but no
// VideoModule, so results are read from components and not from pixels. The engine tests load a
// small JSON scene, step it with frames() at 60 to the second and check what the components then
// hold. Some also switch state reached through static or free functions, such as the shared
// ContentCache or debug drawing, and put it back at the end. The Screenshots tests need no engine:
// they change the environment, one of them in a forked child, and ask where a picture would go.
class RenderCpu : public test::RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    startRender(false);
  }
};

TEST_F(RenderCpu, CameraProjectsWithBottomLeftOriginAndRoundTrips) {
  loadScene(R"({"name": "Main Camera", "position": [10, 5, -3], "euler": [0, 90, 0],
                "components": [{"type": "Camera", "fields": {"fieldOfView": 50}}]},
               {"name": "Other", "components": [{"type": "Camera"}]})");
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->object().name(), "Main Camera");
  // Yawed 90 degrees right: the camera looks along +X.
  Vec3 ahead = cam->worldToScreenPoint({30, 5, -3});
  // A point straight ahead lands at the middle of the 800 x 480 screen, and z is the distance
  // along the view: 30 - 10 = 20.
  EXPECT_NEAR(ahead.x, 400, 1e-3);
  EXPECT_NEAR(ahead.y, 240, 1e-3);
  EXPECT_NEAR(ahead.z, 20, 1e-4);
  EXPECT_GT(cam->worldToScreenPoint({30, 8, -3}).y, 240);   // up is up on screen
  EXPECT_GT(cam->worldToScreenPoint({30, 5, -8}).x, 400);   // world -Z is the camera's right
  EXPECT_LT(cam->worldToScreenPoint({0, 5, -3}).z, 0);      // behind
  // Both corners of the screen and a point only half a unit away: z goes in as a depth and must
  // come back as the same depth.
  for (Vec3 s : {Vec3{0, 0, 5}, Vec3{799, 479, 100}, Vec3{123, 321, 0.5f}}) {
    Vec3 w = cam->screenToWorldPoint(s);
    Vec3 back = cam->worldToScreenPoint(w);
    EXPECT_NEAR(back.x, s.x, 1e-2);
    EXPECT_NEAR(back.y, s.y, 1e-2);
    EXPECT_NEAR(back.z, s.z, 1e-3);
  }
  // A camera marked main wins over the name.
  findObject("Other")->getComponent<Camera>()->isMain = true;
  EXPECT_EQ(Camera::main()->object().name(), "Other");
}

TEST_F(RenderCpu, StoppedParticleSystemStopsEmittingAndEnds) {
  loadScene(R"({"name": "Smoke", "components": [{"type": "ParticleSystem", "fields": {"preset": "smoke", "rate": 20, "lifetime": 1}}]})");
  auto* ps = findObject("Smoke")->getComponent<ParticleSystem>();
  frames(30);
  EXPECT_TRUE(ps->isPlaying());
  int alive = ps->particleCount();
  EXPECT_NEAR(alive, 10, 2);  // 20 per second, 0.5 s
  ps->stop();
  EXPECT_FALSE(ps->isPlaying());
  int prev = alive;
  // 90 frames are 1.5 s, longer than the 1 s lifetime, so the last particle emitted before stop()
  // has time to die. Until then isPlaying() is already false while particles remain.
  for (int i = 0; i < 90; ++i) {
    frames(1);
    EXPECT_LE(ps->particleCount(), prev);  // nothing new
    prev = ps->particleCount();
  }
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isAlive());
}

TEST_F(RenderCpu, PlayingASystemThatPlaysChangesNothingAndBurstsFireOncePerPlay) {
  // Bursts are [time, count]: 12 at the start and 5 at half a second. Rate 0 and no lifetime
  // variation make every count below exact.
  loadScene(R"({"name": "Boom", "components": [{"type": "ParticleSystem", "fields": {
                 "looping": false, "duration": 1, "rate": 0, "bursts": [[0, 12], [0.5, 5]], "lifetime": 3, "lifetimeVariation": 0}}]})");
  auto* ps = findObject("Boom")->getComponent<ParticleSystem>();
  frames(1);
  EXPECT_EQ(ps->particleCount(), 12);
  ps->play();  // already playing: no second burst, no restart
  frames(1);
  EXPECT_EQ(ps->particleCount(), 12);
  frames(30);
  // 32 frames are 0.53 s, so the second burst has fired and nothing has died: 12 + 5 = 17.
  EXPECT_EQ(ps->particleCount(), 17);
  // 212 frames in all are 3.53 s. The second burst, born at 0.5 s with 3 s to live, is gone by 3.5
  // s.
  frames(60 * 3);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());  // a finished one-shot
  // Unlike play() on a running system, play() on a finished one starts over, so the burst at time
  // 0 fires again.
  ps->play();
  frames(1);
  EXPECT_EQ(ps->particleCount(), 12);
}

TEST_F(RenderCpu, PresetFillsOnlyWhatTheDataLeavesOpen) {
  // The preset stands after "rate" but before "additive", so the result must not depend on the
  // order of the fields.
  loadScene(R"({"name": "S", "components": [{"type": "ParticleSystem", "fields": {"rate": 99, "preset": "fire", "additive": false}}]},
               {"name": "T", "components": [{"type": "ParticleSystem", "fields": {"preset": "fire"}}]})");
  auto* s = findObject("S")->getComponent<ParticleSystem>();
  auto* t = findObject("T")->getComponent<ParticleSystem>();
  EXPECT_EQ(s->rate, 99);
  EXPECT_FALSE(s->additive);
  EXPECT_TRUE(t->additive);
  EXPECT_EQ(s->lifetime, t->lifetime);  // from the preset
  // Keeps the check on s->rate meaningful: if the preset's own rate were 99 too, that check would
  // pass even with the data overwritten.
  EXPECT_NE(t->rate, 99);
}

TEST_F(RenderCpu, BadRenderDataIsAnErrorNamingTheField) {
  struct Case {
    const char* fields;
    const char* expect;
  } cases[] = {
      {R"({"type": "ParticleSystem", "fields": {"preset": "glitter"}})", "unknown particle preset 'glitter'"},
      {R"({"type": "MeshRenderer", "fields": {"material": "no_such"}})", "field 'material': unknown material 'no_such'"},
      {R"({"type": "MeshRenderer", "fields": {"material": {"colour": [1, 0, 0]}}})", "material 'colour'"},
      {R"({"type": "Light", "fields": {"type": "spot"}})", "field 'type'"},
      {R"({"type": "Animation", "fields": {"clips": [{"name": "a", "position": [[1, 0, 0]]}]}})", "[time, x, y, z]"},
  };
  for (const Case& c : cases) {
    data_.write("scenes/B.json", std::string(R"({"objects": [{"name": "X", "components": [)") + c.fields + "]}]}");
    try {
      engine_->loadFirstScene("B");
      // Reached only when the bad data loads without an exception, which is a failure in itself.
      ADD_FAILURE() << "loaded: " << c.fields;
    } catch (const LoadError& e) {
      // The message must hold both the mistake and the scene file, so that whoever edits the data
      // can find the place.
      EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("B.json"), std::string::npos) << e.what();
    }
  }
}

TEST_F(RenderCpu, AnimationClipReachesItsKeyPoseThenStops) {
  loadScene(R"({"name": "Door", "components": [{"type": "Animation", "fields": {"clips": [
      {"name": "open", "position": [[0, 0, 0, 0], [1, 0, 4, 0]], "euler": [[0, 0, 0, 0], [1, 0, 90, 0]]},
      {"name": "spin", "loop": true, "tracks": [{"path": "Rotor", "euler": [[0, 0, 0, 0], [1, 0, 360, 0]]}]}]}}],
      "children": [{"name": "Rotor"}]})");
  Object* door = findObject("Door");
  auto* anim = door->getComponent<Animation>();
  EXPECT_TRUE(anim->isPlaying("open"));  // the first clip plays on creation
  frames(30);
  // Half of the one-second clip: y is halfway from 0 to 4. The tolerance of 0.1 allows for one
  // frame of motion, 4 / 60 = 0.067.
  EXPECT_NEAR(door->localPosition().y, 2, 0.1);
  EXPECT_TRUE(anim->isPlaying());
  frames(40);
  EXPECT_FALSE(anim->isPlaying());
  // 70 frames overrun the clip by 10, yet the pose is the last key's, neither extrapolated nor
  // reset to the start.
  EXPECT_NEAR(door->localPosition().y, 4, 1e-4);
  EXPECT_NEAR(door->localEulerAngles().y, 90, 1e-2);
  // A looping clip on a child goes on; a quarter second is a quarter turn (Euler keys, not shortest arc).
  EXPECT_TRUE(anim->play("spin"));
  frames(15);
  // 360 degrees in one second is 6 degrees a frame, so 15 frames make 90. As rotations the keys 0
  // and 360 are the same, and a shortest arc between them would not turn at all.
  EXPECT_NEAR(door->find("Rotor")->localEulerAngles().y, 90, 1);
  frames(60);
  EXPECT_TRUE(anim->isPlaying("spin"));
  EXPECT_FALSE(anim->play("missing"));
  EXPECT_EQ(logCount("no clip 'missing'"), 1);
}

TEST_F(RenderCpu, TerrainHeightsMatchItsMeshAndRepeat) {
  loadScene(R"({"name": "Ground", "position": [-100, 5, -100], "components": [{"type": "Terrain", "fields":
                 {"size": 200, "resolution": 33, "height": 40, "seed": 7, "flatRadius": 20, "flatHeight": 3}}]})");
  auto* t = findObject("Ground")->getComponent<Terrain>();
  auto hf = t->heightfield();
  ASSERT_EQ(hf->columns, 33);
  // 33 samples along a side leave 32 cells between them: 200 / 32 = 6.25.
  EXPECT_FLOAT_EQ(hf->cellSize, 200.0f / 32);
  const Mesh& m = t->mesh();
  ASSERT_EQ(m->positions.size(), size_t(33 * 33));
  EXPECT_EQ(m->colors.size(), m->positions.size());
  // Vertices run row by row, so column 7 of row 5 is vertex 5 * 33 + 7 = 172, while at() takes the
  // column first.
  EXPECT_FLOAT_EQ(m->positions[5 * 33 + 7].y, hf->at(7, 5));
  EXPECT_NEAR(t->heightAt({0, 0, 0}), 5 + 3, 1e-3);  // the flat centre, raised by the object
  // A copy of the values, so the comparison holds whatever regenerate() does with the old
  // heightfield.
  std::vector<float> before = hf->heights;
  t->regenerate();
  EXPECT_EQ(t->heightfield()->heights, before);
  t->seed = 8;
  t->regenerate();
  EXPECT_NE(t->heightfield()->heights, before);
}

TEST_F(RenderCpu, TerrainFromTheCacheIsTheOneMadeInCode) {
  test::TempDir dir;
  loadScene(R"({"name": "Ground", "components": [{"type": "Terrain", "fields":
                 {"size": 300, "resolution": 41, "height": 50, "seed": 3, "shape": "island"}}]})");
  auto* t = findObject("Ground")->getComponent<Terrain>();
  // Heights and mesh are copied before any cache is installed, as the reference for what is later
  // read back.
  const std::vector<float> heights = t->heightfield()->heights;
  const MeshData made = *t->mesh();
  ContentCache::setShared(std::make_shared<ContentCache>(dir.path(), "feedbeef"));
  t->regenerate();  // made, and stored
  auto entries = [&] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) n += e.path().extension() == ".bin";
    return n;
  };
  ASSERT_EQ(entries(), 1);
  auto matches = [&] {
    EXPECT_EQ(t->heightfield()->heights, heights);
    const MeshData& m = *t->mesh();
    EXPECT_EQ(m.positions, made.positions);
    EXPECT_EQ(m.normals, made.normals);
    EXPECT_EQ(m.indices, made.indices);
    ASSERT_EQ(m.colors.size(), made.colors.size());
    // Compares the colours byte for byte; the size check before it keeps memcmp inside both
    // arrays.
    EXPECT_EQ(std::memcmp(m.colors.data(), made.colors.data(), m.colors.size() * sizeof(Color)), 0);
  };
  t->regenerate();  // read back
  matches();

  // Other settings are another entry.
  t->seed = 4;
  t->regenerate();
  EXPECT_EQ(entries(), 2);
  EXPECT_NE(t->heightfield()->heights, heights);

  // An entry whose payload is not this terrain's is one warning naming it, and is made again.
  t->seed = 3;
  std::vector<std::string> names;
  // The names are collected first, so the folder is not written to while it is being iterated.
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().stem().string());
  // Both entries are overwritten, since their names do not tell which seed they belong to. 100
  // bytes are far too few for 41 x 41 = 1681 float samples.
  for (const std::string& name : names) ContentCache::shared()->write(name, std::vector<uint8_t>(100, 7));
  t->regenerate();
  matches();
  EXPECT_EQ(logCount(": not this terrain's 41 x 41 samples; making it again"), 1);
  t->regenerate();
  matches();
  // Still one warning: the terrain made again replaced the bad entry, and this time it is read
  // back quietly.
  EXPECT_EQ(logCount(": not this terrain's 41 x 41 samples; making it again"), 1);
  // The cache points into the temporary folder, so it must not stay installed for later tests.
  ContentCache::setShared(nullptr);
}

TEST_F(RenderCpu, OwnMaterialCopyLeavesTheSharedOneAlone) {
  loadScene(R"({"name": "A", "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "material": "camo_green"}}]},
               {"name": "B", "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "material": "camo_green"}}]})");
  auto* a = findObject("A")->getComponent<MeshRenderer>();
  auto* b = findObject("B")->getComponent<MeshRenderer>();
  EXPECT_EQ(a->sharedMaterial(), b->sharedMaterial());
  // The first change gives A a material of its own; B and the registered "camo_green" must keep
  // their texture.
  a->setTexture(assets::findTexture("camo_green_burnt"));
  EXPECT_NE(a->sharedMaterial(), b->sharedMaterial());
  EXPECT_EQ(a->sharedMaterial()->texture->name, "camo_green_burnt");
  EXPECT_EQ(b->sharedMaterial()->texture->name, "camo_green");
  EXPECT_EQ(materials::find("camo_green")->texture->name, "camo_green");
}

TEST_F(RenderCpu, DebugLinesLastTheirFrameOrTheirDuration) {
  loadScene("");
  debug::setEnabled(false);
  debug::line({0, 0, 0}, {1, 0, 0});
  EXPECT_TRUE(debug::lines().empty());
  debug::setEnabled(true);
  debug::line({0, 0, 0}, {1, 0, 0});
  debug::box({0, 0, 0}, {1, 1, 1}, identityQuat(), {0, 1, 0, 1}, 0.5f);
  // One line and the 12 edges of the box.
  EXPECT_EQ(debug::lines().size(), 13u);
  frames(1);
  debug::prune();
  EXPECT_EQ(debug::lines().size(), 12u);  // the one-frame line went
  // 41 frames since the box was added are 0.68 s, past its 0.5 s.
  frames(40);
  debug::prune();
  EXPECT_TRUE(debug::lines().empty());
  debug::setEnabled(false);
}

TEST(Screenshots, PicturesFolderFollowsTheUserDirsFile) {
  test::TempDir dir;
  dir.write("config/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  std::string home = (dir.path() / "home").string(), cfg = (dir.path() / "config").string();
  const char* oldHome = std::getenv("HOME");
  // Copied at once, because the pointer from getenv may no longer be valid after the setenv below.
  std::string keepHome = oldHome ? oldHome : "";
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", cfg.c_str(), 1);
  unsetenv("XDG_PICTURES_DIR");
  EXPECT_EQ(shots::picturesDir(), std::filesystem::path(home) / "Bilder");
  // A config folder with no user-dirs file in it: the answer falls back to Pictures under HOME.
  setenv("XDG_CONFIG_HOME", (dir.path() / "none").c_str(), 1);
  EXPECT_EQ(shots::picturesDir(), std::filesystem::path(home) / "Pictures");
  std::string name = shots::timestampedName();
  EXPECT_EQ(name.rfind("skyfang-", 0), 0u);
  // Only the length is compared, as the time in the name differs on every run.
  EXPECT_EQ(name.size(), std::string("skyfang-2026-12-23_10-15-00.png").size());
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", keepHome.c_str(), 1);
}

TEST(Screenshots, WithoutHomeOrWorkingFolderThereIsNoThrowAndNoFolderIsSaid) {
  // HOME unset and the working folder removed: the folder comes from the password database, and
  // for a user it does not know there is none, said as a reason, never an exception.
  for (bool unknownUser : {false, true}) {
    if (unknownUser && geteuid() != 0) continue;  // becoming an unknown user needs root
    // The working folder, the environment and the user id belong to the whole process, so they are
    // changed in a child. It reports through its exit code, with a different number for each step
    // that can fail.
    pid_t kid = fork();
    if (kid == 0) {
      test::TempDir gone;
      if (chdir(gone.path().c_str()) != 0 || rmdir(gone.path().c_str()) != 0) _exit(10);
      unsetenv("HOME");
      unsetenv("XDG_PICTURES_DIR");
      setenv("XDG_CONFIG_HOME", "relative/config", 1);  // ignored
      // The group goes first: after setuid the child is no longer root and may not change its
      // group.
      if (unknownUser && (setgid(54321) != 0 || setuid(54321) != 0)) _exit(11);
      std::string why;
      const std::filesystem::path dir = shots::picturesDir(), next = shots::nextShotPath(&why);
      if (unknownUser) _exit(dir.empty() && next.empty() && why.find("no pictures folder") != std::string::npos ? 0 : 12);
      const passwd* pw = getpwuid(getuid());
      _exit(pw && dir == std::filesystem::path(pw->pw_dir) / "Pictures" && next.parent_path() == dir ? 0 : 13);
    }
    int status = 0;
    waitpid(kid, &status, 0);
    // An exception that escapes in the child ends it by a signal, so WIFEXITED tells that apart
    // from a wrong answer.
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << " (an uncaught exception aborts)";
    EXPECT_EQ(WEXITSTATUS(status), 0) << (unknownUser ? "unknown user" : "own user");
  }
}

}  // namespace
