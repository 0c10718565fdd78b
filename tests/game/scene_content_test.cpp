// What the scenes bring beyond their objects: the music and the ambience each scene plays (the
// menu's theme, each place's own track and sound, the ambience following the sound switch), and the
// level select's picture of each place.
#include <set>

#include "game/state/GlobalEngine.h"
#include "game/state/MissionCatalogue.h"
#include "platform/audio.h"
#include "platform/gui.h"
#include "support/game_fixture.h"

using namespace sf;

namespace {

// Loads scenes of the real game and checks the audio sources and the level pictures found in them.
// SetUp turns both sound switches on before the game starts; each test then loads a scene, runs a
// frame or two and looks its objects up by name. The helpers start from the object that carries
// the music, and answer null when something is missing, so the tests assert before they read
// fields. The switches are shared by the whole process, so TearDown turns them on again for the
// test that follows.
class SceneContent : public test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    GlobalEngine::soundEnable = GlobalEngine::musicEnable = true;
    startRealGame(prefsFile_);
  }
  void TearDown() override {
    GlobalEngine::soundEnable = GlobalEngine::musicEnable = true;
    GameFixture::TearDown();
  }
  // The music source and the ambience beside it, on the scene's listener object.
  AudioSource* music() {
    Object* o = findObject("Music Audio");
    return o ? o->getComponent<AudioSource>() : nullptr;
  }
  // The ambience is a child of the music's object, so it is looked up below that object and not by
  // a search of the whole scene.
  AudioSource* ambience() {
    Object* o = findObject("Music Audio");
    Object* a = o ? o->find("Ambience") : nullptr;
    return a ? a->getComponent<AudioSource>() : nullptr;
  }
  // A null source or one without a clip gives "(none)", so a missing clip fails the comparison
  // with a readable name instead of a crash.
  static std::string clipName(const AudioSource* s) { return s && s->clip ? s->clip->name : "(none)"; }
};

TEST_F(SceneContent, EachSceneHasItsMusicAndItsPlacesSound) {
  struct Case {
    const char* scene;
    const char* music;
    const char* ambience;  // null: none
  };
  const Case cases[] = {{"main menu", "music_menu", nullptr},
                        {"Sea", "music_combat", "amb_sea"},
                        {"Desert", "music_desert", "amb_desert"},
                        {"ArabianCity", "music_desert", "amb_city"},
                        {"Snow", "music_combat", "amb_snow"},
                        {"DarkOcean", "music_night", "amb_night"},
                        {"Sea 1", "music_combat", "amb_sea"},
                        {"Desert 1", "music_desert", "amb_desert"},
                        {"Sea 2", "music_combat", "amb_sea"},
                        {"Snow 1", "music_night", "amb_snow"},
                        {"DarkOcean 1", "music_night", "amb_night"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    engine_->loadFirstScene(c.scene);
    frames(2);
    AudioSource* music = this->music();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(clipName(music), c.music);
    EXPECT_TRUE(music->music) << "the music volume applies";
    EXPECT_TRUE(music->isPlaying());
    // The menu's row ends here, before its null would be compared as a string.
    if (!c.ambience) continue;
    AudioSource* amb = ambience();
    ASSERT_NE(amb, nullptr);
    EXPECT_EQ(clipName(amb), c.ambience);
    EXPECT_FALSE(amb->music) << "the effects volume applies";
    EXPECT_FALSE(amb->spatial);
    EXPECT_TRUE(amb->loop);
    EXPECT_TRUE(amb->isPlaying());
    EXPECT_TRUE(amb->clip->streamed());
  }
  // Read once after the loop, when every scene of the table has been loaded.
  for (const auto& line : engine_->logger().lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST_F(SceneContent, TheAmbienceFollowsTheSoundSwitchAndTheMusicItsOwn) {
  struct Case {
    bool sound, music;
  };
  for (Case c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
    SCOPED_TRACE(std::to_string(c.sound) + std::to_string(c.music));
    // Both switches are set before the load, so the scene comes up with them in place.
    GlobalEngine::soundEnable = c.sound;
    GlobalEngine::musicEnable = c.music;
    engine_->loadFirstScene("DarkOcean");
    frames(2);
    AudioSource* amb = ambience();
    AudioSource* music = this->music();
    ASSERT_NE(amb, nullptr);
    ASSERT_NE(music, nullptr);
    // The switches act differently: sound off leaves the ambience not playing, while music off
    // keeps the source and its clip and mutes it.
    EXPECT_EQ(amb->isPlaying(), c.sound);
    EXPECT_EQ(clipName(music), "music_night");
    EXPECT_EQ(music->mute, !c.music);
  }
}

TEST_F(SceneContent, EachLevelButtonShowsAPictureOfItsPlaceUnderItsLock) {
  engine_->loadFirstScene("main menu");
  frames(1);
  // Whole pixel buffers are the keys, so two levels with the same pixels collapse into one entry
  // and the final size falls short of levelCount().
  std::set<std::vector<uint8_t>> distinct;
  for (int n = 1; n <= missions::levelCount(); ++n) {
    SCOPED_TRACE(missions::level(n).scene);
    Object* card = engine_->world().findByPath("UI Root/Level Select/" + missions::level(n).scene);
    ASSERT_NE(card, nullptr);
    Object* pic = card->find("Picture");
    ASSERT_NE(pic, nullptr);
    auto* img = pic->getComponent<UiImage>();
    ASSERT_TRUE(img && img->sprite);
    EXPECT_EQ(img->sprite->name, "ui_level_" + std::to_string(n));
    // Painted as the menu opened: opaque inside its rounded corners, clear at the very corner.
    const Image& im = *img->sprite;
    ASSERT_EQ(im.rgba.size(), size_t(im.width) * size_t(im.height) * 4);
    EXPECT_EQ(im.rgba[3], 0);
    // Four bytes a pixel, alpha last. In a picture 100 wide and 60 high the middle one is at (30 *
    // 100 + 50) * 4 + 3 = 12203.
    EXPECT_EQ(im.rgba[(size_t(im.height / 2) * size_t(im.width) + size_t(im.width / 2)) * 4 + 3], 255);
    distinct.insert(im.rgba);
    // The lock comes after the picture, so it is drawn over it.
    int picAt = -1, lockAt = -1;
    for (int i = 0; i < card->childCount(); ++i) {
      if (card->child(i)->name() == "Picture") picAt = i;
      if (card->child(i)->name() == "Lock") lockAt = i;
    }
    // Without a Lock child lockAt stays -1, which no picAt is below, so a missing lock fails here
    // too.
    EXPECT_LT(picAt, lockAt);
  }
  EXPECT_EQ(distinct.size(), size_t(missions::levelCount())) << "each place has its own picture";
}

}  // namespace
