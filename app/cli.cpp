/*
 * Turns the command line into an AppOptions, or into the text and exit code that end the run
 * before a session exists. parseCommandLine walks the arguments once, writing each accepted value
 * straight into the options, and then makes the checks that need several flags together. A refusal
 * carries its reason followed by the whole usage text, which printCliResult writes out.
 * resolveSceneName is separate, since it needs the build list and the scenes folder; it shares the
 * strict number parser with the flags.
 */
#include "app/cli.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string_view>

#include "engine/log.h"
#include "game/state/MissionCatalogue.h"

namespace sf {

// The extern declaration in cli.h is what lets other files link to this; a const at namespace
// scope would otherwise be private to this file.
const char* const kUsage =
    "usage: skyfang [flags]\n"
    "  --help                 print this and exit\n"
    "  --version              print the version and exit\n"
    "  --headless             no window and no sound device (the sound is mixed in memory)\n"
    "  --scene NAME|INDEX     first scene (default: build index 0, the start-up scene)\n"
    "  --mission N            mission number 1..30 to play (starts at \"Loading\")\n"
    "  --frames N             run N frames, then exit\n"
    "  --seconds S            run S seconds of run time, then exit\n"
    "  --dt S                 fixed frame time in seconds (headless default 1/60)\n"
    "  --seed N               random seed (default 1)\n"
    "  --script FILE          scenario script to drive the run (a recording replays itself)\n"
    "  --record FILE          write the run's inputs, frame times and seed as a scenario script at exit\n"
    "  --dump FILE            write the world dump (JSON) at exit\n"
    "  --prefs FILE           preferences file (default: the user's data folder)\n"
    "  --settings FILE        settings file (default: the user's config folder)\n"
    "  --quality PRESET       low, medium or high for this run (the stored setting is left alone)\n"
    "  --log-level LEVEL      debug, info, warning, error or off (default info)\n"
    "  --screenshot FILE      write a PNG of the last frame at exit\n"
    "  --width N, --height N  window size in pixels (default: 1280 x 720, or 75% of a smaller\n"
    "                         desktop; 800 x 480 headless)\n"
    "  --fullscreen, --windowed\n"
    "  --no-vsync             do not wait for the display between frames\n"
    "  --bench frames         print frame timings, launch time and memory at the end\n"
    "  --soak N               play the 30 missions through the menus N times, the autopilot flying,\n"
    "                         reporting memory (progress and settings stay in memory)\n"
    "  --data DIR             the game's data folder\n"
    "  --bot [auto|human|passive]\n"
    "                         the autopilot flies every mission that loads; with --mission the run\n"
    "                         ends with that mission and prints its result line; 'human' gives it a\n"
    "                         person's limits: keys only, a reaction time, shaky aim, only what the\n"
    "                         screen shows; 'passive' starts the mission and then does nothing;\n"
    "                         its progress and settings stay in memory unless --prefs or\n"
    "                         --settings name a file\n";

namespace {
// Digits only: a sign, a space or a decimal point is refused, and `out` is then left as it was.
// The limit of 19 digits replaces an overflow check, because the largest such number,
// 9999999999999999999, still fits in 64 bits. Leading zeros count towards the limit.
bool parseU64(std::string_view s, uint64_t& out) {
  if (s.empty() || s.size() > 19) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    // "42" goes 0, 4, then 4 * 10 + 2 = 42.
    v = v * 10 + uint64_t(c - '0');
  }
  out = v;
  return true;
}

// strtod needs a terminated string, which a string_view does not promise, hence the copy. It stops
// at the first character it cannot use, so "5s" leaves `end` on the 's' and is refused. The finite
// test turns away "inf", "nan" and overflowing input such as "1e999", all of which strtod accepts.
bool parsePositive(std::string_view s, double& out) {
  std::string str(s);
  char* end = nullptr;
  double d = std::strtod(str.c_str(), &end);
  if (str.empty() || *end != '\0' || !std::isfinite(d) || d <= 0) return false;
  out = d;
  return true;
}
}  // namespace

// Expects `o` to hold its defaults. When a later flag is bad, the values of the earlier ones have
// already been written, so the options are only meaningful if the exit code is -1. A value flag
// given twice keeps its last value.
CliResult parseCommandLine(int argc, const char* const* argv, AppOptions& o) {
  auto bad = [](const std::string& why) { return CliResult{2, "skyfang: " + why + "\n" + kUsage}; };
  std::optional<std::string> missionText;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // A following flag is not a value: "--mission --seconds 5" lacks the mission number.
    auto value = [&](std::string& out) -> bool {
      // Taking the value moves `i` on, so the loop does not read it again as a flag. Only a double
      // dash counts as a flag: in "--seed -5" the "-5" is taken and then refused by parseU64.
      if (i + 1 >= argc || std::string_view(argv[i + 1]).rfind("--", 0) == 0) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    // Answered on the spot: a bad flag before it is still reported, while anything after it is not
    // looked at.
    if (a == "--help" || a == "-h") return {0, kUsage};
    if (a == "--version") return {0, std::string("skyfang ") + SKYFANG_VERSION + "\n"};
    if (a == "--headless") { o.headless = true; continue; }
    if (a == "--fullscreen") { o.fullscreen = true; o.windowFlags = true; continue; }
    if (a == "--windowed") { o.fullscreen = false; o.windowFlags = true; continue; }
    if (a == "--no-vsync") { o.vsync = false; o.windowFlags = true; continue; }
    if (a == "--bot") {
      o.bot = true;
      // An optional pilot: "auto" (the default), "human", the autopilot with a person's limits, or
      // "passive", a player who starts the mission and then touches nothing.
      if (i + 1 < argc && std::string_view(argv[i + 1]).rfind("--", 0) != 0) {
        // "--bot --mission 3" does not get here, so the next flag is left for the loop. Both
        // switches are set from the same word, so they cannot both be true, and "auto" clears
        // them.
        std::string_view who = argv[++i];
        if (who != "auto" && who != "human" && who != "passive")
          return bad("--bot takes 'auto', 'human' or 'passive', got '" + std::string(who) + "'");
        o.humanBot = who == "human";
        o.passiveBot = who == "passive";
      }
      continue;
    }
    // Every remaining flag takes a value.
    static const char* const withValue[] = {"--scene", "--mission", "--frames", "--seconds", "--dt", "--seed",
                                            "--script", "--record", "--dump", "--prefs", "--settings", "--quality", "--log-level", "--screenshot",
                                            "--width", "--height", "--bench", "--data", "--soak"};
    // Checked before the value is fetched, so a misspelt flag at the end of the line is called
    // unknown rather than short of a value. A new flag with a value needs an entry in this list
    // and a branch below: without the entry it is refused, without the branch its value is
    // silently dropped.
    bool known = false;
    for (const char* f : withValue) known |= a == f;
    if (!known) return bad("unknown flag '" + std::string(a) + "'");
    if (!value(v)) return bad("flag " + std::string(a) + " needs a value");
    uint64_t n = 0;
    double d = 0;
    if (a == "--scene") {
      if (v.empty()) return bad("--scene needs a scene name or build index");
      o.scene = v;
    } else if (a == "--mission") {
      // Its range is the campaign's, known once --data is (below).
      if (!parseU64(v, n) || n < 1 || n > uint64_t(3 * campaign::kMaxLevels)) n = 0;
      // 0 stands for unusable text or a number beyond any campaign. It fails the range check after
      // the loop, which quotes the original text, and the cap keeps the conversion to int in
      // range.
      o.mission = int(n);
      missionText = v;
    } else if (a == "--frames") {
      if (!parseU64(v, n) || n == 0) return bad("--frames must be a positive whole number, got '" + v + "'");
      o.frames = n;
    } else if (a == "--seconds") {
      if (!parsePositive(v, d)) return bad("--seconds must be a positive number, got '" + v + "'");
      o.seconds = d;
    } else if (a == "--dt") {
      if (!parsePositive(v, d) || d > 1) return bad("--dt must be a frame time in (0, 1] seconds, got '" + v + "'");
      o.dt = d;
    } else if (a == "--seed") {
      // Unlike the frame count, a seed of 0 is accepted.
      if (!parseU64(v, n)) return bad("--seed must be a whole number, got '" + v + "'");
      o.seed = n;
    } else if (a == "--script") {
      o.script = v;
    } else if (a == "--record") {
      if (v.empty()) return bad("--record needs a file name");
      o.record = v;
    } else if (a == "--dump") {
      o.dump = v;
    } else if (a == "--prefs") {
      o.prefs = v;
    } else if (a == "--settings") {
      o.settings = v;
    } else if (a == "--quality") {
      if (v != "low" && v != "medium" && v != "high") return bad("--quality must be low, medium or high, got '" + v + "'");
      o.quality = v;
    } else if (a == "--log-level") {
      if (!parseLogLevel(v, o.logLevel)) return bad("--log-level must be debug, info, warning, error or off, got '" + v + "'");
    } else if (a == "--screenshot") {
      o.screenshot = v;
    } else if (a == "--width" || a == "--height") {
      if (!parseU64(v, n) || n < 64 || n > 16384) return bad(std::string(a) + " must be a size in pixels (64..16384), got '" + v + "'");
      (a == "--width" ? o.width : o.height) = int(n);
      // Either flag alone sets this, and the other side keeps its default: "--width 1024" asks for
      // 1024 x 480.
      o.sizeGiven = true;
    } else if (a == "--bench") {
      if (v != "frames") return bad("--bench knows the scenario 'frames' (frame timings of the run), got '" + v + "'");
      o.bench = v;
    } else if (a == "--soak") {
      if (!parseU64(v, n) || n < 1 || n > 100) return bad("--soak must be a number of passes 1..100, got '" + v + "'");
      o.soak = int(n);
    } else if (a == "--data") {
      o.dataDir = v;
    }
  }
  // Waits until every flag is read, because --data may come after --mission.
  if (missionText) {
    // The data folder's campaign when it has a good one, else the one built in (as the game does).
    int last = missions::missionCount();
    campaign::Campaign c;
    // An empty string from load means success. Each level holds three missions, so a campaign of 8
    // levels allows 1..24.
    if (!o.dataDir.empty() && campaign::load((std::filesystem::path(o.dataDir) / "campaign.json").string(), c).empty())
      last = 3 * int(c.levels.size());
    if (*o.mission < 1 || *o.mission > last)
      return bad("--mission must be a mission number 1.." + std::to_string(last) + ", got '" + *missionText + "'");
  }
  if (o.soak && (o.scene || o.mission)) return bad("--soak starts from the start-up scene: it takes no --scene or --mission");
  // main also looks at `bot` when choosing the settings file, so a soak without --settings leaves
  // the user's own file alone.
  if (o.soak) o.bot = true;  // the autopilot flies what the soak opens
  // The default exit code of -1 tells main to run the game.
  return {};
}

// Tries the exact build-list name, then the index, then the file name, then the file name in other
// letter case; the first that fits wins.
std::string resolveSceneName(const std::string& asked, const std::vector<std::string>& buildList,
                             const std::filesystem::path& scenesDir, std::string& error) {
  namespace fs = std::filesystem;
  // Comes before the number test, so a listed scene whose name is all digits is still found by
  // name.
  if (std::find(buildList.begin(), buildList.end(), asked) != buildList.end()) return asked;
  uint64_t index = 0;
  if (parseU64(asked, index)) {
    // Indices start at 0, so a list of 10 scenes takes 0..9. A number outside it is an error at
    // once and is not tried as a file name.
    if (index < buildList.size()) return buildList[size_t(index)];
    error = "scene build index " + asked + " is not in the build list, which has " + std::to_string(buildList.size()) + " scenes";
    return {};
  }
  // With an error code the filesystem calls do not throw: a missing folder simply yields no names,
  // and the message then says "(none)".
  std::error_code ec;
  if (asked.find('/') == std::string::npos && fs::is_regular_file(scenesDir / (asked + ".json"), ec)) return asked;
  std::vector<std::string> names;
  for (fs::directory_iterator it(scenesDir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".json" && it->is_regular_file(ec)) names.push_back(it->path().stem().string());
  // Directory order is unspecified; sorting keeps the error message the same from run to run.
  std::sort(names.begin(), names.end());
  auto lower = [](std::string t) {
    // tolower is undefined for negative values, which a plain char may hold for bytes beyond
    // ASCII.
    for (char& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  std::vector<std::string> matches;
  for (const std::string& n : names)
    if (lower(n) == lower(asked)) matches.push_back(n);
  // With both "Dunes" and "dunes" on disk, "DUNES" matches two files and is refused rather than
  // settled by chance.
  if (matches.size() == 1) return matches[0];
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "" : ", ") + ("'" + n + "'");
  error = "no scene '" + asked + "' in " + scenesDir.string() + "; the scenes are " + (list.empty() ? "(none)" : list);
  return {};
}

}  // namespace sf

// Cutting each line on its own means an enormous flag value shortens only its own line, and the
// usage text after it still prints in full.
void sf::printCliResult(const sf::CliResult& r) {
  std::string line;
  for (std::istringstream lines(r.output); std::getline(lines, line);)
    std::fprintf(r.exitCode == 0 ? stdout : stderr, "%s\n", sf::cutLogLine(line).c_str());
}
