// The difficulty file on arbitrary bytes: it is used whole or not at all, each fault is one line
// naming the file, and a table it gives keeps every value in its bounds.
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "game/state/Difficulty.h"

namespace {

bool same(const difficulty::Values& a, const difficulty::Values& b) {
  return a.bulletDamage == b.bulletDamage && a.rocketDamage == b.rocketDamage && a.fireRate == b.fireRate &&
         a.spread == b.spread && a.lead == b.lead && a.noticeRange == b.noticeRange &&
         a.reactionSeconds == b.reactionSeconds && a.health == b.health && a.reinforcements == b.reinforcements &&
         a.searchAfterSeconds == b.searchAfterSeconds;
}

bool inBounds(const difficulty::Values& v) {
  return v.bulletDamage >= 0 && v.bulletDamage <= 1000 && v.rocketDamage >= 0 && v.rocketDamage <= 1000 &&
         v.fireRate >= 0.1f && v.fireRate <= 10 && v.spread >= 0 && v.spread <= 10 && v.lead >= 0 && v.lead <= 1 &&
         v.noticeRange >= 0.1f && v.noticeRange <= 5 && v.reactionSeconds >= 0 && v.reactionSeconds <= 30 &&
         v.health >= 0.1f && v.health <= 10 && v.reinforcements >= 0 && v.reinforcements <= 50 &&
         v.searchAfterSeconds >= 0 && v.searchAfterSeconds <= 3600;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sf;
  namespace fs = std::filesystem;
  static Engine* logs = [] {  // an engine only for its log, which goes nowhere
    EngineConfig cfg;
    cfg.logToStderr = false;
    cfg.logLevel = LogLevel::Off;
    return new Engine(cfg);
  }();
  (void)logs;
  const std::string text(reinterpret_cast<const char*>(data), size);
  difficulty::Table t;
  t.levels[3][1].bulletDamage = 4321;  // a mark: a file with a fault must leave the table as it was
  const difficulty::Table before = t;
  const auto faults = difficulty::parse(text, "d.json", t);
  if (faults.size() > 20) __builtin_trap();  // the fault list is bounded
  for (const std::string& f : faults)
    if (f.rfind("d.json: ", 0) != 0 || f.find('\n') != std::string::npos) __builtin_trap();  // not one named line
  for (size_t l = 0; l < t.levels.size(); ++l)
    for (size_t d = 0; d < 3; ++d) {
      if (!faults.empty() && !same(t.levels[l][d], before.levels[l][d])) __builtin_trap();  // a bad file was used
      if (faults.empty() && !inBounds(t.levels[l][d])) __builtin_trap();  // a good one gave a value out of bounds
    }
  // The same bytes as the engine's module reads them from a file: the same table or the defaults.
  fs::path dir = fuzz::dataDir() / "difficulty";
  std::error_code ec;
  fs::create_directories(dir, ec);
  const fs::path file = dir / "difficulty.json";
  fuzz::writeFile(file, data, size);
  const difficulty::TableModule module(file.string());
  for (size_t l = 0; l < t.levels.size(); ++l)
    for (size_t d = 0; d < 3; ++d) {
      const difficulty::Values& want = faults.empty() ? t.levels[l][d] : difficulty::Values{};
      if (!same(module.table().levels[l][d], want)) __builtin_trap();  // the file reads otherwise than the text
    }
  return 0;
}
