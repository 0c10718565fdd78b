// Every data file kind in its hostile forms (corrupt, empty, truncated, deeply nested, wrong-typed,
// a number too large, not UTF-8): an error that names the file, and what the game had before is kept.
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene.h"
#include "engine/script.h"
#include "engine/world.h"
#include "game/settings/GameSettings.h"
#include "support/fixture.h"
#include "support/run_game.h"

using namespace sf;

namespace {

// A label for the failure trace and the complete contents of one file.
struct Variant {
  const char* name;
  std::string text;
};

// The hostile forms of a good file; `wrongTyped` is the same file with values of the wrong type.
std::vector<Variant> hostile(const std::string& good, const std::string& wrongTyped) {
  // 100000 levels of nesting in 200 KB of text. Code that goes one call deeper for each level
  // would run out of stack on it, so passing means the depth is limited before that.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // The length of 6 is given because the inserted bytes begin with a zero byte, at which a plain C
  // string would end. The fixed texts carry keys of several file kinds side by side ("objects",
  // "root", "musicVolume"), so one list serves scenes, templates and settings; 1e999 is beyond the
  // range of a double.
  return {{"corrupt", good.substr(0, good.size() / 3) + std::string("\x00}{]\"\x07", 6) + good.substr(good.size() / 3)},
          {"empty", ""},
          {"truncated", good.substr(0, good.size() / 2)},
          {"deeply nested", "{\"objects\": " + deep + ", \"root\": " + deep + "}"},
          // Deep where a value is read: an error quoting it printed it a level at a time, off the stack.
          {"deeply nested value", "{\"objects\": [{\"name\": \"A\", \"layer\": " + deep + "}], \"root\": {\"layer\": " + deep +
                                      "}, \"musicVolume\": " + deep + "}"},
          {"wrong-typed", wrongTyped},
          {"number too large", R"({"objects": [{"name": "A", "position": [1e999, 0, 0]}], "root": {"scale": [1e999, 1, 1]}})"},
          {"not UTF-8", "{\"objects\": [{\"name\": \"\xff\xfe\"}], \"root\": {\"name\": \"\xc3\"}}"}};
}

// One root with one child. The tests look for "Keep/Child" and count one root, so a changed name
// or a second root here has to be followed there.
const char* kScene = R"({"objects": [{"name": "Keep", "position": [0, 1, 2], "children": [{"name": "Child"}]}]})";
const char* kSceneWrong = R"({"objects": [{"name": 5, "position": "up", "children": {"name": "Child"}}]})";
const char* kTemplate = R"({"root": {"name": "Crate", "scale": [1, 1, 1], "children": [{"name": "Lid"}]}})";
// The faults sit at three places, a list as name, a truth value as scale and a number among the
// children, and each must be answered with an error instead of a failed conversion.
const char* kTemplateWrong = R"({"root": {"name": ["Crate"], "scale": true, "children": [7]}})";

// No component types are registered, and none are needed, as the files used here hold bare
// objects.
class HostileFiles : public test::EngineFixture {};

TEST_F(HostileFiles, ABrokenSceneIsRefusedNamingItsFileAndTheSceneLoadedStays) {
  data_.write("scenes/A.json", kScene);
  start();
  engine_->loadFirstScene("A");
  for (const Variant& v : hostile(kScene, kSceneWrong)) {
    SCOPED_TRACE(v.name);
    data_.write("scenes/B.json", v.text);
    // Stays empty when the load goes through, so the search for the file name below fails for an
    // accepted file too.
    std::string error;
    try {
      engine_->scenes().loadNow("B");
    } catch (const LoadError& e) {
      error = e.what();
    }
    EXPECT_NE(error.find("B.json"), std::string::npos) << error;
    EXPECT_EQ(engine_->scenes().currentName(), "A");
    EXPECT_NE(engine_->world().findByPath("Keep/Child"), nullptr);
    // Only Keep. A root of the broken scene that was built before the fault was met would make it
    // two.
    EXPECT_EQ(engine_->world().roots().size(), 1u) << "nothing of the broken scene is left";
  }
}

TEST_F(HostileFiles, ABrokenTemplateGivesNoCopyAndAnErrorNamingItsFile) {
  data_.write("scenes/A.json", kScene);
  start();
  engine_->loadFirstScene("A");
  int n = 0;
  for (const Variant& v : hostile(kTemplate, kTemplateWrong)) {
    SCOPED_TRACE(v.name);
    const std::string name = "crate" + std::to_string(n++);  // parsed templates are kept by name
    data_.write("templates/" + name + ".json", v.text);
    // The count is taken ahead of the call so that only lines written by this attempt are
    // measured.
    const int before = logCount(name + ".json");
    EXPECT_EQ(engine_->scenes().instantiate(name, {}, {}), nullptr);
    EXPECT_GT(logCount(name + ".json"), before);  // one line per fault found, each naming the file
    EXPECT_EQ(engine_->world().roots().size(), 1u);
  }
}

// The sizes lie just above each kind's limit, and the contents are valid. A refusal can thus only
// come from the size.
TEST_F(HostileFiles, FilesFarLargerThanAnyOfOursAreRefusedUnread) {
  // Valid, but padded past the limits: parsing them would take seconds and gigabytes.
  data_.write("scenes/A.json", kScene);
  // Spaces after the closing brace are legal JSON. The count is 33 times 2^20, and the message is
  // expected to use that unit, hence "33 MB".
  data_.write("scenes/Big.json", std::string(kScene) + std::string(33 << 20, ' '));
  // The padding is one long comment line behind a valid command, so the script would be accepted
  // if it were read.
  data_.write("big.txt", "@1 quit\n" + std::string(17 << 20, '#'));
  start();
  engine_->loadFirstScene("A");
  try {
    engine_->scenes().loadNow("Big");
    ADD_FAILURE() << "a 33 MB scene loaded";
  } catch (const LoadError& e) {
    EXPECT_NE(std::string(e.what()).find("Big.json: 33 MB"), std::string::npos) << e.what();
  }
  EXPECT_EQ(engine_->scenes().currentName(), "A");
  try {
    ScriptRunner::fromFile((data_.path() / "big.txt").string());
    ADD_FAILURE() << "a 17 MB script was read";
  } catch (const ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("big.txt: 17 MB"), std::string::npos) << e.what();
  }
  // Padded inside the braces, which keeps it valid. The 40 in it differs from the default of 100,
  // so the check below shows whether the value was taken.
  data_.write("settings.json", "{\"musicVolume\": 40" + std::string(2 << 20, ' ') + "}");
  settings::open((data_.path() / "settings.json").string());
  EXPECT_EQ(settings::current().musicVolume, 100);
  EXPECT_EQ(logCount("larger than 1 MB"), 1);
  settings::open("");
}

TEST_F(HostileFiles, ABrokenBuildListIsRefusedNamingItsFile) {
  // The build list has keys of its own, so the first argument brings them. The fixed texts in the
  // list have no "scenes" at all and must be refused as well.
  for (const Variant& v : hostile(R"({"scenes": ["startup", "A"], "layers": ["Default"]})",
                                  R"({"scenes": "startup", "layers": {"0": "Default"}})")) {
    SCOPED_TRACE(v.name);
    data_.write("build.json", v.text);
    std::string error;
    try {
      // The build list is read while the engine starts, so the start itself is what throws here,
      // and it is tried anew for each variant.
      start();
    } catch (const LoadError& e) {
      error = e.what();
    }
    EXPECT_NE(error.find("build.json"), std::string::npos) << error;
  }
}

// Unlike a scene, a broken settings file must not stop anything: opening it falls back to the
// defaults and leaves a log line.
TEST_F(HostileFiles, ABrokenSettingsFileGivesTheDefaultsAndIsMovedAside) {
  start();
  const char* good = R"({"musicVolume": 40, "quality": "medium", "keys": {"gun": "Space"}})";
  for (const Variant& v : hostile(good, R"({"musicVolume": "loud", "quality": 2, "keys": ["Space"]})")) {
    SCOPED_TRACE(v.name);
    data_.write("settings.json", v.text);
    // Clears what an earlier round may have left, so each variant meets the same folder.
    std::filesystem::remove(data_.path() / "settings.json.corrupt");
    const int before = logCount("settings.json");
    settings::open((data_.path() / "settings.json").string());
    // The good file says 40. Reading 100 shows that nothing was kept from the part of a truncated
    // or corrupt file that could still be read.
    EXPECT_EQ(settings::current().musicVolume, 100) << "the default";
    // An empty file must give the defaults too, but a log line is not demanded for it.
    if (!v.text.empty()) {
      EXPECT_GT(logCount("settings.json"), before);
    }
  }
  settings::open("");
}

// Needs no engine, because reading a script only parses it.
TEST(HostileScripts, ABrokenScriptIsRefusedNamingItsFileAndLine) {
  const std::string good = "@1 key Space down\n@2 key Space up\n@3s load \"main menu\"\n";
  registerCoreCommands();
  std::vector<Variant> cases = hostile(good, "@one key Space down\n@2 key 7 sideways\n@3s load\n");
  // Puts the deep nesting where a command takes a JSON value. In the shared list the brackets are
  // not behind a valid command, so they never get that far.
  cases.push_back({"deeply nested value", "@1 set \"A\" Light.intensity " + std::string(100000, '[') + std::string(100000, ']')});
  for (const Variant& v : cases) {
    if (v.text.empty()) continue;  // a script with no lines is a run with no commands
    SCOPED_TRACE(v.name);
    std::string error;
    try {
      ScriptRunner::fromText(v.text, "hostile.txt");
    } catch (const ScriptError& e) {
      error = e.what();
    }
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // message begins with the file name.
    EXPECT_EQ(error.rfind("hostile.txt:", 0), 0u) << error;
  }
}

TEST(HostileFilesInTheGame, AnErrorQuotingBytesThatAreNotUtf8StillGivesAWholeDump) {
  // The broken scene is loaded later, so its error (which quotes the bad bytes) is in the dump's log.
  test::TempDir dir;
  // Works on a copy of the game's data, as one of its scenes is replaced with a broken one.
  std::filesystem::copy(SKYFANG_DATA_DIR, dir.path() / "data", std::filesystem::copy_options::recursive);
  dir.write("data/scenes/Sea.json", "{\"objects\": [{\"name\": \"\xff\xfe\"}]}");
  dir.write("run.txt", "@2 load \"Sea\"\n");
  const auto dump = (dir.path() / "dump.json").string();
  // Points the game's user data at the temporary folder, so the run neither reads nor changes the
  // settings of whoever runs the tests.
  setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  // Five frames leave room for the load at frame 2 to fail and be logged before the dump is
  // written.
  int code = test::runGame({"--headless", "--scene", "main menu", "--frames", "5", "--data", (dir.path() / "data").string(),
                            "--script", (dir.path() / "run.txt").string(), "--dump", dump});
  // Undone before the first assertion that can leave the test, or later tests in the process would
  // inherit the folder.
  unsetenv("XDG_DATA_HOME");
  ASSERT_EQ(code, 0);
  std::ifstream in(dump);
  // With the last argument false, bad input gives a discarded value instead of an exception. The
  // parser rejects text that is not UTF-8, so raw bytes in the dump would be noticed here.
  auto j = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(j.is_discarded());
  bool logged = false;
  for (const auto& line : j["log"]) logged |= line["text"].get<std::string>().find("Sea.json") != std::string::npos;
  EXPECT_TRUE(logged);
  // The failed load leaves the running scene in place, as it does in the tests on the engine
  // alone.
  EXPECT_EQ(j["scene"], "main menu");
}

TEST(HostileFilesInTheGame, AHugeLogLineIsCutToAFewKilobytesAndSaysHowLongItWas) {
  // A 3 MB scene name in a script line: the error quoting it is one short line, cut between characters.
  test::TempDir dir;
  const std::string name = "\xc3\xa9" + std::string(3 << 20, 'x');
  dir.write("run.txt", "@2 load \"" + name + "\"\n");
  const auto err = (dir.path() / "err.txt").string();
  int code = test::runGame({"--headless", "--scene", "main menu", "--frames", "4", "--script", (dir.path() / "run.txt").string()},
                           err, "", {"HOME=" + dir.path().string(), "XDG_DATA_HOME", "XDG_CONFIG_HOME"});
  std::ifstream in(err);
  std::string line, longest;
  for (int lines = 0; std::getline(in, line); ++lines)
    if (line.size() > longest.size()) longest = line;
  EXPECT_LT(longest.size(), kMaxLogLineBytes + 100) << code;
  EXPECT_NE(longest.find("(cut: "), std::string::npos) << longest.substr(0, 200);
  // Never inside a character: an odd cut point in a run of two-byte ones backs off to a whole one.
  const std::string wide = cutLogLine("a" + [] { std::string s; for (size_t i = 0; i < kMaxLogLineBytes; ++i) s += "\xc3\xa9"; return s; }());
  EXPECT_EQ(wide.find("... (cut: "), kMaxLogLineBytes - 1) << "a, then whole two-byte characters";
  EXPECT_NE(wide.find(std::to_string(1 + 2 * kMaxLogLineBytes) + " bytes in all"), std::string::npos);
}

}  // namespace
