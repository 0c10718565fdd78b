// The difficulty file's reader and the running engine's table.
#include "game/state/Difficulty.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "game/state/GlobalEngine.h"
#include "game/state/MissionCatalogue.h"
#include <nlohmann/json.hpp>

#include "platform/codec.h"
#include "platform/engine.h"

namespace difficulty {

namespace {

using sf::Json;

// One row of the table that drives the reader: the key, its inclusive bounds and the setter that
// stores it. Numbers travel as double for both kinds; where `integer` is set, the setter's int
// cast loses nothing because the reader has already refused fractions and values out of bounds.
struct Field {
  const char* name;
  bool integer;
  double lo, hi;
  void (*set)(Values&, double);
};

// Every value, its bounds and where it goes; a key not listed here is a fault.
const Field kFields[] = {
    {"bulletDamage", true, 0, 1000, [](Values& v, double x) { v.bulletDamage = int(x); }},
    {"rocketDamage", true, 0, 1000, [](Values& v, double x) { v.rocketDamage = int(x); }},
    {"fireRate", false, 0.1, 10, [](Values& v, double x) { v.fireRate = float(x); }},
    {"spread", false, 0, 10, [](Values& v, double x) { v.spread = float(x); }},
    {"lead", false, 0, 1, [](Values& v, double x) { v.lead = float(x); }},
    {"noticeRange", false, 0.1, 5, [](Values& v, double x) { v.noticeRange = float(x); }},
    {"reactionSeconds", false, 0, 30, [](Values& v, double x) { v.reactionSeconds = float(x); }},
    {"health", false, 0.1, 10, [](Values& v, double x) { v.health = float(x); }},
    {"reinforcements", true, 0, 50, [](Values& v, double x) { v.reinforcements = int(x); }},
    {"searchAfterSeconds", false, 0, 3600, [](Values& v, double x) { v.searchAfterSeconds = float(x); }},
};

// Limits the report, not the verdict: faults past the twentieth are dropped, but the list is then
// far from empty, so the file is still refused.
constexpr size_t kMaxFaults = 20;

// Collects faults instead of stopping at the first, so one run can report several mistakes. Good
// values are written even when others fail, so its targets must be scratch copies until `faults`
// is known to be empty.
class Reader {
 public:
  explicit Reader(const std::string& file) : file_(file) {}
  std::vector<std::string> faults;

  void fault(const std::string& where, const std::string& what) {
    if (faults.size() < kMaxFaults) faults.push_back(file_ + ": " + where + ": " + what);
  }

  // Applies the fields of `j` (an object of values) onto `v`.
  void values(const Json& j, const std::string& where, Values& v) {
    if (!j.is_object()) return fault(where, "must be an object of values");
    for (const auto& [key, x] : j.items()) {
      const Field* f = nullptr;
      for (const Field& k : kFields)
        if (key == k.name) f = &k;
      const std::string at = where + "." + key;
      if (!f) {
        fault(at, "is not a difficulty value (" + known() + ")");
        continue;
      }
      // The test is on how the number is written: 15.0 parses as a floating-point value, so a
      // whole-number field refuses it.
      if (!x.is_number() || (f->integer && !x.is_number_integer())) {
        fault(at, std::string("must be ") + (f->integer ? "a whole number" : "a number") + ", got " + x.dump());
        continue;
      }
      const double d = x.get<double>();
      // Both bounds are allowed: a lead of 1 passes, while 1.2 gives "must lie in 0..1, got 1.2".
      if (!std::isfinite(d) || d < f->lo || d > f->hi) {
        std::ostringstream s;
        s << "must lie in " << f->lo << ".." << f->hi << ", got " << x.dump();
        fault(at, s.str());
        continue;
      }
      // Only the named field changes; the others keep what `v` held, which lets a level's entry
      // overlay the defaults.
      f->set(v, d);
    }
  }

  // Reads {"easy": {...}, "medium": {...}, "hard": {...}} onto the three values.
  void byDifficulty(const Json& j, const std::string& where, std::array<Values, 3>& out) {
    if (!j.is_object()) return fault(where, "must be an object with \"easy\", \"medium\" and \"hard\"");
    for (const auto& [key, x] : j.items()) {
      int d = -1;
      for (int i = 0; i < 3; ++i)
        if (key == kDifficultyNames[i]) d = i;
      if (d < 0) {
        fault(where + "." + key, "is not a difficulty (easy, medium, hard)");
        continue;
      }
      values(x, where + "." + key, out[size_t(d)]);
    }
  }

 private:
  static std::string known() {
    std::string s;
    for (const Field& k : kFields) s += (s.empty() ? "" : ", ") + std::string(k.name);
    return s;
  }
  std::string file_;
};

// Has static lifetime, so of() can hand out a reference to it.
const Values kNone{};

}  // namespace

// Works on a local table and copies it to `out` only at the end. Depth, syntax and a wrong
// top-level type return at once, since nothing after them could be read; later faults accumulate.
std::vector<std::string> parse(const std::string& text, const std::string& file, Table& out) {
  Reader r(file);
  if (sf::jsonNestingDepth(text) > sf::kMaxJsonDepth) {
    r.fault("top", "arrays and objects nested too deeply");
    return r.faults;
  }
  Json j;
  try {
    j = Json::parse(text);
  } catch (const Json::exception& e) {  // a syntax error: the message says where
    std::string what = e.what();
    // The library's message opens with a bracketed exception id; the text after "] " is what the
    // player needs.
    if (auto at = what.find("] "); at != std::string::npos) what = what.substr(at + 2);
    r.fault("top", what);
    return r.faults;
  }
  if (!j.is_object()) {
    r.fault("top", "must be an object with \"defaults\" and \"levels\"");
    return r.faults;
  }
  // Read before the levels wherever the key stands in the file, because each level starts as a
  // copy of them.
  std::array<Values, 3> defaults{};
  if (j.contains("defaults")) r.byDifficulty(j["defaults"], "defaults", defaults);
  Table t;
  // With defaults.hard.lead at 0.5 and a level whose hard entry holds only health 2, that level's
  // hard mission gets lead 0.5 and health 2.
  for (auto& level : t.levels) level = defaults;
  for (const auto& [key, x] : j.items()) {
    if (key == "defaults" || key == "about") continue;
    if (key != "levels") r.fault(key, "is not a key of this file (about, defaults, levels)");
  }
  if (j.contains("levels")) {
    const Json& levels = j["levels"];
    if (!levels.is_object()) {
      r.fault("levels", "must be an object of level scenes");
    } else {
      for (const auto& [scene, x] : levels.items()) {
        // Scenes are looked up in the campaign current at this moment. The index counts from 1,
        // with 0 for no match, and a level beyond the table's ten has no row to fill.
        const int l = missions::levelIndexOfScene(scene);
        if (l == 0 || l > int(t.levels.size())) {
          r.fault("levels." + scene, "is not the scene of a level");
          continue;
        }
        r.byDifficulty(x, "levels." + scene, t.levels[size_t(l - 1)]);
      }
    }
  }
  if (r.faults.empty()) out = t;
  return r.faults;
}

TableModule::TableModule(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // A data folder may do without one: every mission then plays as it did before the file.
    sf::log::warning(path + ": no difficulty file; every mission plays at the default difficulty");
    return;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  // On any fault parse() leaves `table_` untouched, so it still holds the built-in values.
  const auto faults = parse(ss.str(), path, table_);
  for (const std::string& f : faults) sf::log::error(f);
  if (!faults.empty()) sf::log::warning(path + ": not used; every mission plays at the default difficulty");
}

// Mission 8 is level 3 at medium, so it reads levels[2][1]. The reference points into the module's
// table and must not outlive it.
const Values& of(int mission) {
  if (!missions::validMission(mission)) return kNone;
  const TableModule* m = sf::service<TableModule>();
  // The campaign may have more levels than the table's ten; missions past them play at the
  // defaults.
  if (!m || size_t(missions::levelOf(mission)) > m->table().levels.size()) return kNone;
  return m->table().levels[size_t(missions::levelOf(mission) - 1)][size_t(missions::difficultyOf(mission) - 1)];
}

const Values& current() { return of(GlobalEngine::currentScene); }

}  // namespace difficulty
