// The preferences file on arbitrary bytes: it loads or is moved aside, and what the store then
// writes reads back the same.
#include <filesystem>
#include <map>

#include "engine/prefs.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sf;
  namespace fs = std::filesystem;
  fs::path dir = fuzz::dataDir() / "prefs";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  fs::path file = dir / "prefs.json";
  fuzz::writeFile(file, data, size);
  (void)Prefs::checkNamedFile(file);
  std::map<std::string, int32_t, std::less<>> kept;
  {
    Prefs p(file, nullptr);
    p.setInt("MaxLevel", 7);
    kept = p.all();
  }
  Prefs again(file, nullptr);
  if (again.all() != kept) __builtin_trap();  // what was written is not what reads back
  return 0;
}
