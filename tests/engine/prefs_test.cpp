// Preferences: defaults, durability across a kill, two copies of the game at once, and corrupt files.
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "engine/prefs.h"
#include "platform/engine.h"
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

std::string fileText(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Prefs, TwoCopiesAtOnceKeepEachOthersChanges) {
  test::TempDir dir;
  auto path = dir.path() / "prefs.json";
  dir.write("prefs.json", R"({"MaxLevel": 1, "ClearedLevels": 0})");
  // Both open before either writes, as two launches of the game.
  Prefs a(path, nullptr), b(path, nullptr);
  for (Prefs* p : {&a, &b}) {
    p->keepHighest("MaxLevel");
    p->keepHighest("ClearedLevels");
  }
  a.setInt("ClearedLevels", 2);
  a.setInt("MaxLevel", 5);
  b.setInt("ClearedLevels", 1);  // b clears a lower mission from its older view: the higher stays
  b.setInt("Sound", 0);          // b never saw a's clear: its write must not undo it
  EXPECT_EQ(b.getInt("MaxLevel", 1), 5) << "a write takes in what the other copy stored";
  a.setInt("Music", 0);
  Prefs::Values want{{"ClearedLevels", 2}, {"MaxLevel", 5}, {"Music", 0}, {"Sound", 0}};
  EXPECT_EQ(Prefs(path, nullptr).all(), want) << fileText(path);
  // The other copy sees the change without writing, when it asks (at focus).
  EXPECT_EQ(b.getInt("Music", 1), 1);
  b.refresh();
  EXPECT_EQ(b.all(), want);
  // A key changed here but not yet stored (a write that failed) is not taken back by a refresh.
  auto blocker = dir.path() / ("prefs.json.tmp." + std::to_string(getpid()));
  std::filesystem::create_directory(blocker);
  b.setInt("Sound", 1);
  std::filesystem::remove(blocker);
  a.setInt("MaxLevel", 7);
  b.refresh();
  EXPECT_EQ(b.getInt("Sound", -1), 1);
  EXPECT_EQ(b.getInt("MaxLevel", -1), 7);
  b.setInt("Music", 1);
  EXPECT_EQ(Prefs(path, nullptr).all(), (Prefs::Values{{"ClearedLevels", 2}, {"MaxLevel", 7}, {"Music", 1}, {"Sound", 1}}));
  // A best time, where lower is better: of two copies' new records, the faster stays.
  Prefs c(path, nullptr), d(path, nullptr);
  c.keepLowest("BestTime1");
  d.keepLowest("BestTime1");
  c.setInt("BestTime1", 90);
  d.setInt("BestTime1", 120);
  EXPECT_EQ(Prefs(path, nullptr).getInt("BestTime1", 0), 90);
  EXPECT_EQ(d.getInt("BestTime1", 0), 90);
}

TEST(Prefs, TwoProcessesWritingAtOnceLoseNothing) {
  // Each child sets keys of its own, one write at a time, while the other does the same: with
  // a read-merge-write under the lock, every key of both reaches the file.
  test::TempDir dir;
  auto path = dir.path() / "prefs.json";
  constexpr int kKeys = 40;
  pid_t kids[2];
  for (int k = 0; k < 2; ++k) {
    kids[k] = fork();
    ASSERT_GE(kids[k], 0);
    if (kids[k] == 0) {
      Prefs p(path, nullptr);
      for (int i = 0; i < kKeys; ++i) p.setInt("k" + std::to_string(k) + "_" + std::to_string(i), i);
      _exit(0);
    }
  }
  for (pid_t kid : kids) {
    int status = 0;
    waitpid(kid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  Prefs p(path, nullptr);
  EXPECT_EQ(p.all().size(), size_t(2 * kKeys)) << fileText(path);
}

TEST(Prefs, ACorruptFileIsMovedAsideWithOneLineAndDefaultsApply) {
  test::TempDir dir;
  auto path = dir.path() / "prefs.json";
  // The last: a valid object far too large to be ours, refused without being parsed.
  const std::string huge = "{\"Sound\": 0" + std::string(2 << 20, ' ') + "}";
  for (const std::string& text : {std::string("{not json"), std::string("[1, 2]"), std::string(R"({"Sound": "loud"})"),
                                  std::string(R"({"Sound": 99999999999})"), std::string("\xff\xfe{\"Sound\": 0}"),
                                  std::string("{\"Sound\": 1, \"Mus"), std::string(R"({"Sound": [[[[[[[[1]]]]]]]]})"), huge}) {
    dir.write("prefs.json", text);
    std::vector<std::string> lines;
    Prefs p(path, [&](const std::string& s) { lines.push_back(s); });
    ASSERT_EQ(lines.size(), 1u) << text.substr(0, 40);
    EXPECT_NE(lines[0].find(path.string()), std::string::npos);
    EXPECT_EQ(p.getInt("Sound", 1), 1);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "prefs.json.corrupt"));
    p.setInt("Sound", 0);  // the store keeps working and writes a sound file again
    Prefs again(path, nullptr);
    EXPECT_EQ(again.getInt("Sound", 1), 0);
  }
}

TEST(Prefs, AFailingWriteIsOneLineAndTheValuesStayForTheRun) {
  test::TempDir dir;
  auto path = dir.path() / "prefs.json";
  std::vector<std::string> lines;
  Prefs p(path, [&](const std::string& s) { lines.push_back(s); });
  p.setInt("MaxLevel", 4);
  // A folder where the temporary file goes fails every write, for root too.
  auto blocker = dir.path() / ("prefs.json.tmp." + std::to_string(getpid()));
  std::filesystem::create_directory(blocker);
  for (int i = 0; i < 5; ++i) p.setInt("Sound", i % 2);
  ASSERT_EQ(lines.size(), 1u) << "one line for a run of failures";
  EXPECT_NE(lines[0].find(path.string()), std::string::npos) << lines[0];
  EXPECT_EQ(p.getInt("Sound", -1), 0);
  EXPECT_EQ(Prefs(path, nullptr).getInt("MaxLevel", 1), 4) << "the file keeps what it had";
  std::filesystem::remove(blocker);
  p.setInt("Music", 0);
  EXPECT_EQ(Prefs(path, nullptr).getInt("Sound", -1), 0) << "the next write that goes through stores all";
  std::filesystem::create_directory(blocker);
  p.setInt("Music", 1);
  EXPECT_EQ(lines.size(), 2u) << "a new failure after a success is said again";
}

TEST(Prefs, TemporariesOfKilledWritersAreRemovedAtTheNextStart) {
  test::TempDir dir;
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string dead = "prefs.json.tmp." + std::to_string(gone);
  const std::string live = "prefs.json.tmp." + std::to_string(getppid());
  dir.write(dead, "{\"Sound\": 0");
  dir.write(live, "{");
  dir.write("prefs.json.tmp.notapid", "{");
  dir.write("prefs.json", R"({"Sound": 1})");
  Prefs p(dir.path() / "prefs.json", nullptr);
  EXPECT_EQ(p.getInt("Sound", -1), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / dead));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / live)) << "a running writer's file is left alone";
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "prefs.json.tmp.notapid"));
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
  for (const Case& c : cases) {
    std::string why = Prefs::checkNamedFile(dir.path() / c.name);
    if (*c.problem) EXPECT_NE(why.find(c.problem), std::string::npos) << c.name << ": " << why;
    else EXPECT_EQ(why, "") << c.name;
  }
  EXPECT_NE(Prefs::checkNamedFile("/dev/null").find("not a regular file"), std::string::npos);
  // What the check lets through is then used where it is, never moved aside.
  std::vector<std::string> lines;
  Prefs p(dir.path() / "empty.json", [&](const std::string& s) { lines.push_back(s); });
  p.setInt("Sound", 0);
  EXPECT_TRUE(lines.empty()) << lines[0];
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "empty.json.corrupt"));
  EXPECT_EQ(Prefs(dir.path() / "empty.json", nullptr).getInt("Sound", 1), 0);
}

TEST(Prefs, RescueCopiesNeverReplaceEachOtherAndAreBounded) {
  test::TempDir dir;
  auto path = dir.path() / "prefs.json";
  auto slot = [&](int n) { return dir.path() / ("prefs.json.corrupt" + (n ? "." + std::to_string(n) : std::string())); };
  dir.write("prefs.json.corrupt.3/older", "x");  // a folder in one slot: passed over, left alone
  for (int n = 0; n < 10; ++n) {
    if (n == 3) continue;
    dir.write("prefs.json", "{broken " + std::to_string(n));
    std::vector<std::string> lines;
    Prefs p(path, [&](const std::string& s) { lines.push_back(s); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("moved aside to " + slot(n).string()), std::string::npos) << lines[0];
  }
  for (int n = 0; n < 10; ++n) {
    if (n != 3) {
      EXPECT_EQ(fileText(slot(n)), "{broken " + std::to_string(n)) << "slot " << n;
    }
  }
  // All ten taken: the file stays where it is, untouched, and the run keeps to memory.
  dir.write("prefs.json", "{broken 10");
  std::vector<std::string> lines;
  Prefs p(path, [&](const std::string& s) { lines.push_back(s); });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("could not move it aside"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].find("moved aside"), std::string::npos) << lines[0];
  EXPECT_EQ(p.getInt("Sound", 1), 1);
  p.setInt("Sound", 0);  // kept in memory: the file that could not be moved is not written over
  EXPECT_EQ(p.getInt("Sound", 1), 0);
  EXPECT_EQ(fileText(path), "{broken 10");
  EXPECT_TRUE(std::filesystem::is_directory(slot(3)));
}

TEST(Prefs, ASymlinkIsFollowedAndItsTargetWrittenInItsOwnFolder) {
  test::TempDir dir;
  dir.write("synced/prefs.json", R"({"MaxLevel": 4})");
  std::filesystem::create_directories(dir.path() / "data");
  // A chain: data/prefs.json -> data/via.json -> ../synced/prefs.json (relative, as a sync tool makes).
  std::filesystem::create_symlink("../synced/prefs.json", dir.path() / "data/via.json");
  std::filesystem::create_symlink("via.json", dir.path() / "data/prefs.json");
  const auto link = dir.path() / "data/prefs.json";
  {
    Prefs p(link, nullptr);
    EXPECT_EQ(p.getInt("MaxLevel", 1), 4);
    p.setInt("Sound", 0);
  }
  EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link is kept, not replaced by a file";
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "data/via.json"));
  EXPECT_EQ(Prefs(dir.path() / "synced/prefs.json", nullptr).all(), (Prefs::Values{{"MaxLevel", 4}, {"Sound", 0}}));
  EXPECT_EQ(prefs::resolveLinks(link.string()), (dir.path() / "data/../synced/prefs.json").string());
  // A corrupt target is rescued beside itself, and the link then leads to the fresh file.
  dir.write("synced/prefs.json", "{broken");
  Prefs p(link, nullptr);
  p.setInt("Music", 0);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "synced/prefs.json.corrupt"));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Prefs(dir.path() / "synced/prefs.json", nullptr).getInt("Music", 1), 0);
}

// Runs `fn` in a child process that cannot read what root could (as `uid`, "nobody" by default,
// when run as root); what it returns (empty: all well) comes back as the result.
std::string asUnprivileged(const std::function<std::string()>& fn, uid_t uid = 65534) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  pid_t kid = fork();
  if (kid == 0) {
    close(fds[0]);
    std::string out = (geteuid() == 0 && (setgid(uid) != 0 || setuid(uid) != 0)) ? "cannot drop root" : fn();
    (void)!write(fds[1], out.data(), out.size());
    _exit(0);
  }
  close(fds[1]);
  std::string out;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  close(fds[0]);
  waitpid(kid, nullptr, 0);
  return out;
}

TEST(Prefs, AFileThatCannotBeReadIsLeftWhereItIsAndTheRunKeepsToMemory) {
  test::TempDir dir;
  dir.write("prefs.json", R"({"MaxLevel": 9})");
  const auto path = dir.path() / "prefs.json";
  // The folder is the player's to write in; only the file cannot be read.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  std::filesystem::permissions(path, std::filesystem::perms::none);
  std::string problem = asUnprivileged([&]() -> std::string {
    std::vector<std::string> lines;
    Prefs p(path, [&](const std::string& s) { lines.push_back(s); });
    p.setInt("MaxLevel", 2);  // kept for the run, never written over the file it could not read
    p.setInt("Sound", 0);
    if (lines.size() != 1) return std::to_string(lines.size()) + " lines";
    if (lines[0].find("cannot be read (Permission denied)") == std::string::npos ||
        lines[0].find("left as it is") == std::string::npos)
      return "said: " + lines[0];
    if (p.getInt("MaxLevel", 1) != 2 || p.getInt("Sound", 1) != 0) return "the run lost its changes";
    if (Prefs::checkNamedFile(path).find("cannot be read") == std::string::npos) return "named: accepted";
    return {};
  });
  EXPECT_EQ(problem, "");
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(fileText(path), R"({"MaxLevel": 9})") << "nothing written over it";
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "prefs.json.corrupt")) << "nothing moved";
}

TEST(Folders, HomeFromThePasswordDatabaseAndRelativeXdgValuesIgnored) {
  struct Keep {
    std::vector<std::pair<std::string, std::string>> saved;
    explicit Keep(std::initializer_list<const char*> names) {
      for (const char* n : names)
        saved.emplace_back(n, std::getenv(n) ? std::string(1, '=') + std::getenv(n) : std::string());
    }
    ~Keep() {
      for (auto& [n, v] : saved)
        if (v.empty()) unsetenv(n.c_str());
        else setenv(n.c_str(), v.c_str() + 1, 1);
    }
  } keep{"HOME", "XDG_DATA_HOME"};
  const passwd* pw = getpwuid(getuid());
  ASSERT_NE(pw, nullptr);
  const std::string own = pw->pw_dir;
  struct Case {
    const char* home;  // nullptr: unset
    const char* data;
    std::string want;
  } cases[] = {
      {nullptr, nullptr, own + "/.local/share/skyfang/prefs.json"},
      {"", nullptr, own + "/.local/share/skyfang/prefs.json"},
      {"relative/home", nullptr, own + "/.local/share/skyfang/prefs.json"},
      {"/h", nullptr, "/h/.local/share/skyfang/prefs.json"},
      {"/h", "relative/data", "/h/.local/share/skyfang/prefs.json"},
      {"/h", "/abs/data", "/abs/data/skyfang/prefs.json"},
      {nullptr, "/abs/data", "/abs/data/skyfang/prefs.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.home ? c.home : "(unset)") + " " + (c.data ? c.data : "(unset)"));
    if (c.home) setenv("HOME", c.home, 1);
    else unsetenv("HOME");
    if (c.data) setenv("XDG_DATA_HOME", c.data, 1);
    else unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Prefs::defaultPath().string(), c.want);
  }
  // A user the password database does not know, with HOME unset: no home, saves in memory only.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as an unknown user";
  std::string problem = asUnprivileged([] {
    for (const char* v : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) unsetenv(v);  // ctest sets them
    if (!folders::home().empty()) return "home: " + folders::home();
    if (!Prefs::defaultPath().empty()) return "prefs at " + Prefs::defaultPath().string();
    if (!folders::xdg("XDG_CONFIG_HOME", ".config").empty()) return std::string("a config folder");
    return std::string();
  }, 54321);
  EXPECT_EQ(problem, "");
}

}  // namespace
