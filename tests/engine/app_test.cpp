// The skyfang executable: flags, exit codes, the start-up path and repeatable headless runs.
#include <fstream>
#include <sstream>

#include "app/cli.h"
#include "support/fixture.h"
#include "support/run_game.h"

using namespace sf;

namespace {

// Binary mode keeps line ends as they are, so two slurped dumps or recordings compare byte for
// byte. A file that cannot be opened reads as an empty string, not as an error; the comparisons of
// dumps below therefore come after an assertion that the runs exited with 0.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct RunResult {
  // Starts at -1, which is none of the exit codes the tests below expect from the game (0, 2 and
  // 3).
  int code = -1;
  std::string err;
};

// Runs the game binary with these arguments, keeping what it wrote to stderr.
RunResult runGame(const std::vector<std::string>& args, const test::TempDir& dir) {
  // The path is the same for each run that shares a TempDir, so the text is copied into the result
  // at once and a later run cannot change what an earlier RunResult holds.
  auto errFile = dir.path() / "stderr.txt";
  int code = test::runGame(args, errFile.string());
  return {code, slurp(errFile)};
}

// --mission's range is the campaign's: a data folder's own when it has a good one.
TEST(CommandLine, TheMissionRangeIsThatOfTheDataFoldersCampaign) {
  test::TempDir dir;
  // One complete level with its three difficulties. A campaign of this single level is expected to
  // give the mission range 1..3, so mission 3 is its last and mission 4 is refused.
  std::string levels = R"({"scene": "Sea", "name": "Sea", "picture": "sea", "card": [0, 0, 0], "music": "m",
    "ambience": "a", "parSeconds": 9, "objective": "",
    "allowance": {"easy": {"gun": 1, "rockets": 1, "missiles": 1}, "medium": {"gun": 1, "rockets": 1, "missiles": 1},
                  "hard": {"gun": 1, "rockets": 1, "missiles": 1}}})";
  dir.write("one/campaign.json", R"({"levels": [)" + levels + "]}");
  // Valid JSON, but `levels` is a number where a list belongs. Such a campaign does not set the
  // range: the limit goes back to 1..30, as the cases for "broken" show.
  dir.write("broken/campaign.json", R"({"levels": 3})");
  struct Case {
    std::string data, mission;
    int exitCode;  // -1: accepted
  } const cases[] = {{"one", "3", -1}, {"one", "4", 2}, {"broken", "30", -1}, {"broken", "31", 2}, {"", "30", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data + " " + c.mission);
    // A named string, because argv keeps only the pointer from c_str(). It has to live until
    // parseCommandLine returns; a temporary here would leave the pointer dangling.
    const std::string data = c.data.empty() ? "" : (dir.path() / c.data).string();
    std::vector<const char*> argv{"skyfang", "--mission", c.mission.c_str()};
    if (!data.empty()) argv.insert(argv.end(), {"--data", data.c_str()});
    AppOptions o;
    const CliResult r = parseCommandLine(int(argv.size()), argv.data(), o);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    if (c.exitCode == 2) {
      // The message must name the range that was applied, so a refusal for the right number but
      // from the wrong campaign still fails the test.
      EXPECT_NE(r.output.find(c.data == "one" ? "1..3, got" : "1..30, got"), std::string::npos) << r.output;
    }
  }
}

// The cases cover an unknown flag, a missing value, a value outside its range and two flags that
// exclude each other. In `--mission --seconds 5` the next flag is not swallowed as the value: the
// complaint is about --mission, not about a bad number.
TEST(CommandLine, BadFlagsAndValuesNameThemselvesAndExit2) {
  struct Case {
    std::vector<const char*> args;
    const char* expect;
  } cases[] = {
      {{"--fly"}, "unknown flag '--fly'"},
      {{"--frames"}, "flag --frames needs a value"},
      {{"--mission", "--seconds", "5"}, "flag --mission needs a value"},
      {{"--frames", "ten"}, "--frames must be a positive whole number, got 'ten'"},
      {{"--mission", "31"}, "--mission must be a mission number 1..30"},
      {{"--dt", "-1"}, "--dt must be a frame time"},
      {{"--log-level", "loud"}, "--log-level must be"},
      {{"--width", "10"}, "--width must be a size"},
      {{"--soak", "0"}, "--soak must be a number of passes 1..100, got '0'"},
      {{"--soak", "3", "--mission", "2"}, "--soak starts from the start-up scene"},
      {{"--bot", "robot"}, "--bot takes 'auto', 'human' or 'passive', got 'robot'"},
  };
  for (const Case& c : cases) {
    // The first entry stands for the program name, as in a real argv, so the case's own flags
    // start at index 1.
    std::vector<const char*> argv{"skyfang"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    AppOptions o;
    CliResult r = parseCommandLine(int(argv.size()), argv.data(), o);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find(c.expect), std::string::npos) << r.output;
    // The usage text comes in addition to the specific message, for each of these errors.
    EXPECT_NE(r.output.find("usage: skyfang"), std::string::npos);
  }
  AppOptions o;
  const char* ok[] = {"skyfang", "--headless", "--mission", "4", "--seconds", "2.5", "--scene", "main menu"};
  // The 8 is the length of `ok`, program name included; it has to change with the array. A result
  // of -1 means there is no exit code yet and the program may go on.
  EXPECT_EQ(parseCommandLine(8, ok, o).exitCode, -1);
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(*o.mission, 4);
  EXPECT_EQ(*o.seconds, 2.5);
  EXPECT_EQ(*o.scene, "main menu");
  // The pilot is optional: a following flag is not one.
  for (auto [args, human] : {std::pair{std::vector<const char*>{"skyfang", "--bot", "human"}, true},
                             std::pair{std::vector<const char*>{"skyfang", "--bot", "--headless"}, false},
                             std::pair{std::vector<const char*>{"skyfang", "--bot", "auto"}, false}}) {
    // Fresh options for each command line, so that a pilot chosen by one case cannot show up in
    // the next.
    AppOptions b;
    EXPECT_EQ(parseCommandLine(int(args.size()), args.data(), b).exitCode, -1) << args[2];
    EXPECT_TRUE(b.bot);
    // After a bare `--bot` the parser must leave `--headless` to be read as a flag of its own,
    // which gives the same pilot as naming 'auto'.
    EXPECT_EQ(b.humanBot, human) << args[2];
  }
}

TEST(Executable, HelpVersionAndExitCodes) {
  test::TempDir dir;
  EXPECT_EQ(runGame({"--help"}, dir).code, 0);
  EXPECT_EQ(runGame({"--version"}, dir).code, 0);
  // A good flag before the bad one does not save the run: the unknown flag is refused with 2, the
  // code for command-line errors, where bad data below gives 3.
  RunResult bad = runGame({"--headless", "--bogus"}, dir);
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("unknown flag '--bogus'"), std::string::npos);

  // Bad data before the first frame: one line per fault naming the file and the place, exit 3.
  dir.write("data/build.json", R"({"scenes": ["broken"]})");
  // Two separate faults, a component type that does not exist and the deliberately misspelt key
  // `postion`. Both must be reported by the same run, so loading cannot stop at the first one.
  dir.write("data/scenes/broken.json",
            R"({"objects": [{"name": "x", "components": [{"type": "Nope"}]}, {"name": "y", "postion": [0, 1, 0]}]})");
  RunResult r = runGame({"--headless", "--frames", "1", "--data", (dir.path() / "data").string(), "--prefs",
                   (dir.path() / "p.json").string()}, dir);
  EXPECT_EQ(r.code, 3);
  EXPECT_NE(r.err.find("skyfang: " + (dir.path() / "data/scenes/broken.json").string() +
                       ": object 'x', component 'Nope': unknown component type\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("skyfang: " + (dir.path() / "data/scenes/broken.json").string() +
                       ": object 'y': unknown key 'postion'\n"), std::string::npos) << r.err;

  // A script is parsed before the first frame too, so an unknown command is an exit code of 3 and
  // not a failure in the middle of a run.
  dir.write("bad.script", "@0 jump\n");
  r = runGame({"--headless", "--frames", "1", "--script", (dir.path() / "bad.script").string()}, dir);
  EXPECT_EQ(r.code, 3);
  EXPECT_NE(r.err.find("bad.script:1: unknown command 'jump'"), std::string::npos) << r.err;

  dir.write("blank.script", "@0 quit\n@5 \n");  // a time and blanks only
  r = runGame({"--headless", "--frames", "1", "--script", (dir.path() / "blank.script").string()}, dir);
  EXPECT_EQ(r.code, 3);
  // The first line is valid, so the message must count lines and point at the second. The blank
  // after `@5` is not taken for a command.
  EXPECT_NE(r.err.find("blank.script:2: missing command after '@5'"), std::string::npos) << r.err;
}

TEST(Executable, HeadlessOpensNoSoundDeviceYetMixesOnTheRunClock) {
  // OpenAL Soft's wave writer stands in for a sound card: a device opened on it leaves its file.
  test::TempDir dir;
  const auto wav = dir.path() / "card.wav";
  // Points the wave writer at card.wav. If the game opened a playback device, this file would
  // appear, which is the evidence checked after the run.
  dir.write("alsoft.conf", "[general]\ndrivers=wave\n[wave]\nfile=" + wav.string() + "\n");
  const std::vector<std::string> env{"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + (dir.path() / "alsoft.conf").string()};
  const auto dump = dir.path() / "dump.json";
  // Asserted rather than expected, because the checks that follow read the dump this run has to
  // leave behind.
  ASSERT_EQ(test::runGame({"--headless", "--frames", "60", "--prefs", (dir.path() / "p.json").string(), "--settings",
                           (dir.path() / "s.json").string(), "--dump", dump.string()},
                          (dir.path() / "err.txt").string(), "", env),
            0)
      << slurp(dir.path() / "err.txt");
  EXPECT_FALSE(std::filesystem::exists(wav)) << "a headless run opened a sound device";
  Json audio = Json::parse(slurp(dump))["modules"]["audio"];
  EXPECT_EQ(audio["device"], "loopback");
  // 60 frames share 22050 sample frames, which is 367.5 each. The mixer has to carry the half over
  // to the next frame: dropping it each time would give only 60 * 367 = 22020.
  EXPECT_EQ(audio["mixedFrames"], 22050) << "one second of run time, mixed";
}

TEST(CommandLine, SceneNamesResolveExactlyByIndexOrInOtherCaseWhenUnique) {
  test::TempDir dir;
  // Only the file names matter here. 'Sea' and 'SEA' have to exist side by side, so the test needs
  // a file system that tells upper from lower case.
  for (const char* f : {"Demo", "UIDemo", "main menu", "Sea", "SEA"}) dir.write(std::string("scenes/") + f + ".json", "{}");
  // Indexes count from 0 in this list, so "2" resolves to 'main menu', while "7" lies past its
  // end.
  const std::vector<std::string> build{"startup", "Loading", "main menu"};
  // An exact name or a build index is taken as it is; another case is accepted only if one file
  // fits. 'demo' finds 'Demo' and is not confused by 'UIDemo', since whole names are compared. The
  // list of scenes in an error is in byte order, with capitals before small letters.
  struct Case {
    const char* asked;
    const char* scene;   // empty: refused
    const char* reason;  // in the error
  } cases[] = {
      {"main menu", "main menu", ""},
      {"2", "main menu", ""},
      {"UIDemo", "UIDemo", ""},
      {"demo", "Demo", ""},
      {"MAIN MENU", "main menu", ""},
      {"sea", "", "no scene 'sea'"},  // two files differ only in case: no guess
      {"Nope", "", "the scenes are 'Demo', 'SEA', 'Sea', 'UIDemo', 'main menu'"},
      {"7", "", "build index 7 is not in the build list"},
      {"../Demo", "", "no scene '../Demo'"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(resolveSceneName(c.asked, build, dir.path() / "scenes", error), c.scene) << c.asked;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.asked << ": " << error;
  }
}

TEST(Executable, NamedPrefsPathsThatAreNotPreferencesAreRefusedAndLeftAlone) {
  test::TempDir dir;
  dir.write("folder/keep.txt", "mine");
  dir.write("notes.txt", "my notes");
  struct Case {
    std::string path;
    const char* expect;
  } cases[] = {
      {(dir.path() / "folder").string(), "is a folder"},
      {(dir.path() / "notes.txt").string(), "is not a preferences file"},
      {"/", "is a folder"},
  };
  for (const Case& c : cases) {
    RunResult r = runGame({"--headless", "--frames", "1", "--prefs", c.path}, dir);
    // A path that cannot serve as preferences counts as a command-line error, hence 2 and not the
    // 3 of bad data.
    EXPECT_EQ(r.code, 2) << c.path;
    // rfind with position 0 can match only at the very start, so this checks that the message
    // begins with the flag and the path and that nothing was printed before it.
    EXPECT_EQ(r.err.rfind("skyfang: --prefs " + c.path + " ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
    // A file the user named must stay where it is. Neither the message about moving it aside nor a
    // `.corrupt` copy may appear, and the contents are compared below.
    EXPECT_EQ(r.err.find("moved aside"), std::string::npos) << r.err;
  }
  EXPECT_EQ(slurp(dir.path() / "folder/keep.txt"), "mine");
  EXPECT_EQ(slurp(dir.path() / "notes.txt"), "my notes");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "folder.corrupt"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "notes.txt.corrupt"));
  // A real preferences file, or a new one, is taken.
  dir.write("mine.json", R"({"Sound": 0})");
  EXPECT_EQ(runGame({"--headless", "--frames", "1", "--prefs", (dir.path() / "mine.json").string()}, dir).code, 0);
  // new.json does not exist yet; a missing file is a fresh start and not an error.
  EXPECT_EQ(runGame({"--headless", "--frames", "1", "--prefs", (dir.path() / "new.json").string()}, dir).code, 0);
}

TEST(Executable, WithoutAHomeFolderSavesStayInMemoryAndTheGameSaysSo) {
  // Changing to another user id for the child process needs root, so the test is skipped for
  // everyone else.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as a user the password database does not know";
  test::TempDir dir;
  // The folder was made by root, but the game runs as user 54321 and has to read the script in it.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  const std::string script = (dir.path() / "sound.txt").string();
  // Changes settings while the game runs, one message per frame, so the run has something it would
  // normally save.
  dir.write("sound.txt", "@2 send \"UI Root\" SettingSound\n@3 send \"UI Root\" SettingUp musicVolume\n");
  const std::string err = (dir.path() / "err.txt").string();
  int code = test::runGame({"--headless", "--scene", "main menu", "--frames", "8", "--script", script}, err, "",
                           {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME=relative/config", "XDG_CACHE_HOME"}, 54321);
  const std::string said = slurp(err);
  EXPECT_EQ(code, 0) << said;
  EXPECT_NE(said.find("no home folder"), std::string::npos) << said;
  EXPECT_NE(said.find("kept for this run only"), std::string::npos) << said;
  // Having nowhere to save is an expected state: it is told to the player, but must not be logged
  // as an error.
  EXPECT_EQ(said.find("[error]"), std::string::npos) << said;
  // Looked up from the test's own working folder, where the relative XDG_CONFIG_HOME given above
  // would have ended up.
  EXPECT_FALSE(std::filesystem::exists("relative")) << "a relative XDG folder is never used";
}

TEST(Executable, ADisplayThatCannotBeOpenedIsOneLineAndExit2) {
  test::TempDir dir;
  const std::string err = (dir.path() / "err.txt").string();
  // These runs pass no --prefs, so the home folder is moved into the temporary one to keep them
  // away from the saves of whoever runs the tests.
  const std::string home = "HOME=" + dir.path().string();
  struct Case {
    std::vector<std::string> env;
    int code;
  } cases[] = {
      {{"DISPLAY=:999", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, 2},
      {{"DISPLAY=not a display!", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, 2},
      {{"DISPLAY", "WAYLAND_DISPLAY=wayland-bogus", "XDG_RUNTIME_DIR=/tmp", "SDL_VIDEODRIVER"}, 2},
      {{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, 2},
      // Asked for by name, the offscreen driver is used without --headless.
      {{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=offscreen"}, 0},
  };
  // Not const, because the home folder is appended to each case's environment.
  for (Case& c : cases) {
    SCOPED_TRACE(c.env[0] + " " + c.env[1]);
    c.env.push_back(home);
    int code = test::runGame({"--frames", "5"}, err, "", c.env);
    EXPECT_EQ(code, c.code);
    if (c.code == 2) {
      // Compares the whole of stderr, so one extra line from the video library or the log would
      // fail it.
      EXPECT_EQ(slurp(err), "skyfang: no display: set DISPLAY, or use --headless\n");
    }
  }
}

TEST(Executable, BadSceneDataOrScriptIsRefusedBeforeAWindowOpens) {
  // With a video driver that does not exist, opening a window would log a video error first.
  test::TempDir dir;
  // Set in the test process itself, from which the games started below inherit it.
  setenv("SDL_VIDEODRIVER", "none-such", 1);
  struct Case {
    std::vector<std::string> args;
    const char* expect;
  } cases[] = {
      {{"--scene", "Nope"}, "no scene 'Nope'"},
      {{"--data", "/nonexistent"}, "/nonexistent/build.json"},
      {{"--script", "/nonexistent"}, "/nonexistent: cannot be read"},
  };
  for (Case& c : cases) {
    c.args.insert(c.args.end(), {"--frames", "1", "--prefs", (dir.path() / "p.json").string()});
    RunResult r = runGame(c.args, dir);
    // The loop uses expectations and no assertions, so a failing case does not leave the function
    // before the variable is unset.
    EXPECT_EQ(r.code, 3) << c.expect;
    EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("video"), std::string::npos) << r.err;
  }
  // Without this, games started by later tests in the same process would inherit the unusable
  // driver.
  unsetenv("SDL_VIDEODRIVER");
}

TEST(Executable, StartupPassesToTheMainMenuAndRunsRepeatExactly) {
  test::TempDir dir;
  // Mixes both ways to give a time: `0.5s` is run time, which at 60 frames a second is frame 30,
  // while 100 and 150 are frame numbers. Half speed therefore lasts from frame 30 to frame 100.
  dir.write("run.script", "@0.5s timescale 0.5\n@100 timescale 1\n@150 dump " + (dir.path() / "mid.json").string() + "\n");
  std::vector<std::string> args{"--headless", "--scene", "0", "--seconds", "3", "--seed", "7", "--prefs",
                                (dir.path() / "p.json").string(), "--script", (dir.path() / "run.script").string()};
  // The two command lines differ only in the dump's path. Both also write mid.json, so the one
  // read at the end comes from the second run.
  auto one = args, two = args;
  one.insert(one.end(), {"--dump", (dir.path() / "one.json").string()});
  two.insert(two.end(), {"--dump", (dir.path() / "two.json").string()});
  ASSERT_EQ(runGame(one, dir).code, 0);
  ASSERT_EQ(runGame(two, dir).code, 0);
  std::string a = slurp(dir.path() / "one.json"), b = slurp(dir.path() / "two.json");
  // Whole dumps are compared, log included, so nothing in them may depend on the wall clock or on
  // the path they were written to.
  EXPECT_EQ(a, b);
  Json d = Json::parse(a);
  EXPECT_EQ(d["scene"], "main menu");
  // 3 seconds at 60 frames a second.
  EXPECT_EQ(d["frame"], 180);
  Json mid = Json::parse(slurp(dir.path() / "mid.json"));
  EXPECT_EQ(mid["scene"], "startup") << "at frame 150 only 1.5 s of game time had passed at half speed";
}

}  // namespace

namespace {
// The objects of a dump: the world, without the run's frame count, clock and log.
Json worldOf(const std::filesystem::path& p) {
  // Picks two keys instead of removing the others, so worlds reached at different frame numbers
  // can be equal: the replay test below compares a dump from frame 310 with one from frame 640.
  Json d = Json::parse(slurp(p));
  return Json{{"objects", d["objects"]}, {"statics", d["statics"]}};
}

// Input of each kind a recording must carry: keys, tilt and a pointer drag. Every key and the
// pointer are released by frame 200, so nothing is held when the tests clear or fail the mission
// at frame 300.
const char* const kFlight =
    "@30 key Return down\n@32 key Return up\n@40 key W down\n@60 key Space down\n@100 tilt 0.3 0 -0.95\n"
    "@120 pointer 400 200 down\n@125 pointer 410 210 up\n@150 key Space up\n@200 key W up\n";
}  // namespace

TEST(Recording, AMissionReplaysToTheSameDumpWithFixedAndRecordedFrameTimes) {
  test::TempDir dir;
  // Uneven frame times, as a window gives them: the replay must take each frame's own.
  std::string uneven = "@0 seed 11\n";
  // 37 and 45 share no factor, so the remainder runs through all of 0 to 44 before it repeats and
  // the times lie between 0.004 and 0.048 s. Frames 0, 1 and 2 get 0.004, 0.041 and 0.033.
  for (int f = 0; f < 400; ++f) uneven += "@" + std::to_string(f) + " dt " + std::to_string(0.004 + 0.001 * ((f * 37) % 45)) + "\n";
  // The flight's lines come after all the frame times, so this script is not sorted by frame; each
  // line's own `@` number decides when it acts.
  uneven += std::string(kFlight) + "@400 end\n";
  dir.write("fixed.script", kFlight);
  dir.write("uneven.script", uneven);
  struct Case {
    const char* name;
    std::vector<std::string> extra;
  } cases[] = {{"fixed.script", {"--frames", "400", "--seed", "7", "--dt", "0.025"}}, {"uneven.script", {}}};
  for (const Case& c : cases) {
    // The script's name is put in front, which keeps the files of the two cases apart: `.rec`
    // becomes fixed.script.rec, the file read again after the loop.
    auto p = [&](const std::string& f) { return (dir.path() / (std::string(c.name) + f)).string(); };
    std::vector<std::string> rec{"--headless", "--mission", "2", "--prefs", p(".prefs"), "--script", (dir.path() / c.name).string(),
                                 "--record", p(".rec"), "--dump", p(".a.json")};
    rec.insert(rec.end(), c.extra.begin(), c.extra.end());
    ASSERT_EQ(runGame(rec, dir).code, 0) << c.name;
    // No seed, frame time or length on the command line: the recording has them all.
    ASSERT_EQ(runGame({"--headless", "--mission", "2", "--prefs", p(".prefs2"), "--script", p(".rec"), "--record", p(".rec2"),
                       "--dump", p(".b.json")}, dir).code, 0) << c.name;
    const std::string a = slurp(p(".a.json")), b = slurp(p(".b.json"));
    EXPECT_EQ(Json::parse(a)["frame"], 400) << c.name;
    EXPECT_EQ(a, b) << c.name << ": the replay's dump differs from the recorded run's";
    // A recording of the replay says what the recording said (bar the comment naming its file).
    auto body = [](std::string s) { return s.substr(s.find('\n') + 1); };
    EXPECT_EQ(body(slurp(p(".rec"))), body(slurp(p(".rec2")))) << c.name;
  }
  const std::string rec = slurp(dir.path() / "fixed.script.rec");
  // 400 equal frame times are folded into a single line with a count. The value has 17 significant
  // digits, enough for a double to read back as exactly the same number; a rounded one could let
  // the replay drift.
  EXPECT_NE(rec.find("@0 seed 7\n@0 dt 0.025000000000000001 400\n"), std::string::npos) << rec;
  EXPECT_NE(rec.find("@120 pointer 400 200 down\n"), std::string::npos) << rec;
  EXPECT_NE(rec.find("@400 end\n"), std::string::npos) << rec;
}

// A run in a window (SDL's offscreen driver: a real GL context, every frame drawn, frame times from
// the clock) replays headless to the same world: drawing must leave the world as it found it. The
// devices (audio, video) differ between the two runs by nature and are not compared.
TEST(Recording, ARunRecordedInAWindowReplaysHeadlessToTheSameWorld) {
  test::TempDir dir;
  dir.write("flight.script", kFlight);
  auto p = [&](const char* f) { return (dir.path() / f).string(); };
  // Shared by both runs, so that the replay differs in being headless and in taking its input from
  // the recording, not in mission or picture size.
  const std::vector<std::string> size{"--mission", "2", "--width", "320", "--height", "240"};
  std::vector<std::string> window = size, replay = size;
  window.insert(window.end(), {"--frames", "240", "--seed", "5", "--prefs", p("w.prefs"), "--script", p("flight.script"),
                               "--record", p("w.rec"), "--dump", p("w.json")});
  ASSERT_EQ(test::runGame(window, p("w.err"), "", {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=offscreen"}), 0)
      << slurp(p("w.err"));
  // This line is what a fixed step of 1/60 s would record for 240 frames. Finding it would mean
  // the window run did not use the clock, and the comparison would then prove much less.
  EXPECT_EQ(slurp(p("w.rec")).find("@0 dt 0.016666666666666666 240\n"), std::string::npos) << "the window's own frame times";
  replay.insert(replay.end(), {"--headless", "--prefs", p("h.prefs"), "--script", p("w.rec"), "--dump", p("h.json")});
  ASSERT_EQ(runGame(replay, dir).code, 0);
  const Json wj = Json::parse(slurp(p("w.json"))), hj = Json::parse(slurp(p("h.json")));
  EXPECT_EQ(wj["frame"], 240);
  EXPECT_EQ(wj["time"], hj["time"]);
  // The first object whose saved state differs, rather than gtest's diff of two megabyte dumps.
  const Json& wo = wj["objects"];
  const Json& ho = hj["objects"];
  // Must hold before the loop, which uses one index for both lists.
  ASSERT_EQ(wo.size(), ho.size());
  for (size_t i = 0; i < wo.size(); ++i)
    ASSERT_TRUE(wo[i] == ho[i]) << "object " << i << " after the window:\n" << wo[i].dump(1).substr(0, 3000)
                                << "\nafter the replay:\n" << ho[i].dump(1).substr(0, 3000);
  EXPECT_TRUE(wj["statics"] == hj["statics"]);
  // Comes last on purpose of order: a difference in an object has already been reported by the
  // loop with its index, while this text comparison only says that something differs.
  EXPECT_EQ(worldOf(p("w.json")).dump(), worldOf(p("h.json")).dump()) << "byte for byte";
}

TEST(Recording, CorruptOrCutOffRecordingsAreRefusedNamingFileAndLine) {
  test::TempDir dir;
  // Seven lines that cover 15 frames: 10 of 0.02 s from frame 0, then 5 of 0.03 s from frame 10,
  // ending exactly at `@15 end`. The first cases are cut from this text.
  const std::string good = "# a recording\n@0 seed 3\n@0 dt 0.02 10\n@5 key W down\n@10 dt 0.03 5\n@12 key W up\n@15 end\n";
  struct Case {
    const char* name;
    std::string text;
    const char* expect;
  } cases[] = {
      {"cut.rec", good.substr(0, good.find("@12")), "cut.rec:5: the recording is cut off: no 'end' line (its frame times stop at frame 15)"},
      {"midline.rec", good.substr(0, good.size() - 1), "midline.rec:7: the last line is cut off (no line end)"},
      {"gap.rec", "@0 seed 3\n@0 dt 0.02 10\n@12 dt 0.03 3\n@15 end\n", "gap.rec:3: no frame time for frames 10 to 11"},
      {"short.rec", "@0 seed 3\n@0 dt 0.02 10\n@12 end\n", "short.rec:3: the recording ends at frame 12 but its frame times stop at frame 10"},
      {"bad dt.rec", "@0 dt -0.02 10\n@10 end\n", "bad dt.rec:1: bad frame time '-0.02'"},
      {"garbled.rec", "@0 seed 3\n@0 dt 0.02 10\n@4 key W dwn\n@10 end\n", "garbled.rec:3: key: expected 'down' or 'up', got 'dwn'"},
      {"after.rec", "@0 dt 0.02 10\n@10 end\n@11 key W down\n", "after.rec:3: a line at frame 11, after the recording's end at frame 10"},
  };
  for (const Case& c : cases) {
    dir.write(c.name, c.text);
    RunResult r = runGame({"--headless", "--mission", "1", "--prefs", (dir.path() / "p.json").string(), "--script",
                           (dir.path() / c.name).string()}, dir);
    EXPECT_EQ(r.code, 3) << c.name;
    EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
    // Exactly one line end means one message and no further errors that merely follow from the
    // first.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  dir.write("good.rec", good);
  // The undamaged text must run, which shows that the refusals above come from the damage and not
  // from the way the recording is written.
  EXPECT_EQ(runGame({"--headless", "--mission", "1", "--prefs", (dir.path() / "p.json").string(), "--script",
                     (dir.path() / "good.rec").string()}, dir).code, 0);
}

TEST(Recording, TheReplayButtonsWatchTheLastAttemptAgainAndEscapeLeaves) {
  test::TempDir dir;
  auto f = [&](const std::string& n) { return (dir.path() / n).string(); };
  // Cleared: the attempt plays back to the world the clear left, then the cleared panel is there.
  // The mission scene loads at the end of frame 0, so attempt frame k is run frame k + 1, and
  // after REPLAY at frame 330, run frame 331 + k.
  dir.write("clear.script", std::string(kFlight) + "@300 send \"UI Root\" MissionClear\n@310 dump " + f("orig.json") +
                                "\n@330 send \"UI Root/Cleared Panel/Replay\" click\n@400 dump " + f("mid.json") +
                                "\n@640 dump " + f("again.json") + "\n");
  // The dump at frame 310 shows attempt frame 309, which the replay reaches at 331 + 309 = 640,
  // hence the frame of again.json. Frame 400 lies inside the playback, and 700 well after the
  // replayed clear at 331 + 299 = 630.
  ASSERT_EQ(runGame({"--headless", "--mission", "1", "--frames", "700", "--prefs", f("p.json"), "--script", f("clear.script"),
                     "--dump", f("end.json")}, dir).code, 0);
  Json mid = Json::parse(slurp(f("mid.json")));
  EXPECT_EQ(mid["modules"]["replay"]["watching"], true);
  EXPECT_EQ(worldOf(f("orig.json")), worldOf(f("again.json"))) << "the replay did not end where the attempt did";
  Json end = Json::parse(slurp(f("end.json")));
  EXPECT_EQ(end["modules"]["replay"]["watching"], false);
  // Starts as false, so a panel missing from the dump fails the test just as a hidden one does.
  bool clearedShown = false;
  for (const Json& o : end["objects"])
    if (o["path"] == "UI Root/Cleared Panel") clearedShown = o["activeInHierarchy"];
  EXPECT_TRUE(clearedShown);

  // Failed: Escape during playback leaves for the main menu; the player's keys meanwhile do nothing.
  dir.write("fail.script", std::string(kFlight) + "@300 send \"UI Root\" MissionFail\n@330 send \"UI Root/Failed Panel/Replay\" click\n"
                               "@380 dump " + f("watch.json") + "\n@400 key Escape down\n@401 key Escape up\n");
  // Left alone, the playback would reach the failure at 331 + 299 = 630. The run stops at 520, so
  // being in the main menu by then is the work of Escape at frame 400.
  ASSERT_EQ(runGame({"--headless", "--mission", "1", "--frames", "520", "--prefs", f("p.json"), "--script", f("fail.script"),
                     "--dump", f("left.json")}, dir).code, 0);
  Json watch = Json::parse(slurp(f("watch.json")));
  EXPECT_EQ(watch["modules"]["replay"]["watching"], true);
  EXPECT_EQ(watch["scene"], "Sea");
  Json left = Json::parse(slurp(f("left.json")));
  EXPECT_EQ(left["scene"], "main menu");
  EXPECT_EQ(left["modules"]["replay"]["watching"], false);
}
