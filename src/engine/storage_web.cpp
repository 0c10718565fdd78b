#include <emscripten.h>
#include <stdio.h>

#include <cerrno>
#include <cstdlib>

#include "engine/storage.h"

namespace sf::prefs {

// The page mounts the home folder on IndexedDB and defines sfPersist, which copies the changed
// files over in one transaction (so a closed tab leaves the old files or the new, never a mix).
void makeRenameDurable(const std::filesystem::path&) {
  EM_ASM({
    if (Module.sfPersist) Module.sfPersist();
  });
}

// One page runs one copy of the game at a time (the main loop is single-threaded), so nothing can
// make `to` between the look and the rename.
int renameWithoutReplacing(const std::string& from, const std::string& to) {
  std::error_code ec;
  if (std::filesystem::exists(to, ec) || ec) {
    errno = ec ? EIO : EEXIST;
    return -1;
  }
  return ::rename(from.c_str(), to.c_str());
}

// The page sets it from the program's hash (files.json, written when the program is linked).
std::string programBuildId() {
  const char* key = std::getenv("SKYFANG_BUILD_KEY");
  return key ? key : "";
}

}  // namespace sf::prefs
