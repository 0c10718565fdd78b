// Preferences: defaults, durability across a kill, and corrupt files.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "engine/prefs.h"
#include "support/fixture.h"

using namespace sf;

namespace {

// The test never creates "sub" itself, so the values can only survive if the store makes the
// missing folder. The inner scope ends the first store before the second one reads the file.
TEST(Prefs, DefaultsOnReadAndValuesSurviveReopening) {
  test::TempDir dir;
  auto path = dir.path() / "sub" / "prefs.json";
  {
    Prefs p(path, nullptr);
    EXPECT_EQ(p.getInt("MaxLevel", 1), 1);
    // Reading with a default must not store that default.
    EXPECT_FALSE(p.has("MaxLevel"));
    p.setInt("MaxLevel", 13);
    p.setInt("Sound", 0);
  }
  Prefs again(path, nullptr);
  EXPECT_EQ(again.getInt("MaxLevel", 1), 13);
  EXPECT_EQ(again.getInt("Sound", 1), 0);
}

// Each round forks a child that stores the round number, signals through the pipe and then writes
// without pause until it is killed; the parent then reopens the file. All rounds share one path,
// so each child starts from what the previous kill left, and the changing round number tells a
// fresh value from an old one.
TEST(Prefs, AWriteSurvivesAKillRightAfterIt) {
  test::TempDir dir;
  auto path = dir.path() / "prefs.json";
  for (int round = 0; round < 20; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child never leaves this block: its loop has no exit, so it cannot run on into the
    // parent's checks.
    if (pid == 0) {
      close(fds[0]);
      Prefs p(path, nullptr);
      p.setInt("ClearedLevels", round);
      char ok = 1;
      (void)!write(fds[1], &ok, 1);
      // Keep writing until killed, so the kill lands in the middle of a write.
      for (int i = 0;; ++i) p.setInt("Spin", i);
    }
    // With the parent's copy of the write end closed, read returns 0 if the child dies early
    // instead of blocking forever.
    close(fds[1]);
    char ok = 0;
    ASSERT_EQ(read(fds[0], &ok, 1), 1);
    // Waits of 0, 200, 400, 600 and 800 microseconds spread the kill over different moments of a
    // write.
    usleep(200 * (round % 5));
    kill(pid, SIGKILL);
    // Once the child is reaped, nothing else writes the file while the parent reads it.
    waitpid(pid, nullptr, 0);
    close(fds[0]);
    int errors = 0;
    Prefs p(path, [&](const std::string&) { ++errors; });
    EXPECT_EQ(errors, 0) << "the file is never left broken";
    EXPECT_EQ(p.getInt("ClearedLevels", -1), round);
  }
}

TEST(Prefs, ACorruptFileIsMovedAsideWithOneLineAndDefaultsApply) {
  test::TempDir dir;
  auto path = dir.path() / "prefs.json";
  // In turn: a syntax error, a root that is not an object, a value of the wrong type, and a number
  // above the 32-bit maximum of 2147483647. From the second text on, a prefs.json.corrupt from the
  // previous pass is already there.
  for (const char* text : {"{not json", "[1, 2]", R"({"Sound": "loud"})", R"({"Sound": 99999999999})"}) {
    dir.write("prefs.json", text);
    std::vector<std::string> lines;
    Prefs p(path, [&](const std::string& s) { lines.push_back(s); });
    ASSERT_EQ(lines.size(), 1u) << text;
    EXPECT_NE(lines[0].find(path.string()), std::string::npos);
    EXPECT_EQ(p.getInt("Sound", 1), 1);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "prefs.json.corrupt"));
    p.setInt("Sound", 0);  // the store keeps working and writes a sound file again
    Prefs again(path, nullptr);
    EXPECT_EQ(again.getInt("Sound", 1), 0);
  }
}

TEST(Prefs, APathThatIsNoFileIsNeverMovedAside) {
  test::TempDir dir;
  dir.write("folder/keep.txt", "mine");
  std::vector<std::string> lines;
  Prefs p(dir.path() / "folder", [&](const std::string& s) { lines.push_back(s); });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("is not a regular file"), std::string::npos) << lines[0];
  p.setInt("Sound", 0);  // kept in memory
  EXPECT_EQ(p.getInt("Sound", 1), 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "folder"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "folder.corrupt"));
  // Neither the set nor the read after it adds a second report.
  EXPECT_EQ(lines.size(), 1u);
}

TEST(Prefs, CheckingANamedPath) {
  test::TempDir dir;
  dir.write("good.json", R"({"MaxLevel": 4})");
  dir.write("empty.json", "");
  dir.write("notes.txt", "shopping list");
  dir.write("wide.json", R"({"MaxLevel": 1e3})");
  struct Case {
    const char* name;
    const char* problem;  // empty: usable
  } cases[] = {{"good.json", ""}, {"empty.json", ""}, {"absent.json", ""}, {"notes.txt", "not a preferences file"},
               {"wide.json", "not a 32-bit integer"}, {".", "is a folder"}};
  // An empty or absent file counts as usable. The value 1e3 equals 1000 but is still refused
  // because of how it is written, and "." names the temporary folder itself.
  for (const Case& c : cases) {
    std::string why = Prefs::checkNamedFile(dir.path() / c.name);
    if (*c.problem) EXPECT_NE(why.find(c.problem), std::string::npos) << c.name << ": " << why;
    else EXPECT_EQ(why, "") << c.name;
  }
  EXPECT_NE(Prefs::checkNamedFile("/dev/null").find("not a regular file"), std::string::npos);
}

TEST(Prefs, AFileThatCannotBeMovedAsideIsNotSaidToBe) {
  test::TempDir dir;
  dir.write("prefs.json", "{broken");
  dir.write("prefs.json.corrupt/older", "x");  // a folder in the way: the rename fails
  std::vector<std::string> lines;
  Prefs p(dir.path() / "prefs.json", [&](const std::string& s) { lines.push_back(s); });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("could not move it aside"), std::string::npos) << lines[0];
  // The failure text says "move it aside", which does not contain "moved aside", so this search
  // tells the two messages apart.
  EXPECT_EQ(lines[0].find("moved aside"), std::string::npos) << lines[0];
  EXPECT_EQ(p.getInt("Sound", 1), 1);
  p.setInt("Sound", 0);  // kept in memory: the file that could not be moved is not written over
  EXPECT_EQ(p.getInt("Sound", 1), 0);
  // Reads the raw bytes, since another Prefs on this path would itself try to deal with the broken
  // file.
  std::ifstream in(dir.path() / "prefs.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "{broken");
}

}  // namespace
