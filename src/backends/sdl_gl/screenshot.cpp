// PNG output through stb_image_write, and the pictures folder lookup.
#include "backends/sdl_gl/screenshot.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

#include <stb/stb_image_write.h>

namespace sf::shots {
namespace fs = std::filesystem;

// Saves an RGBA image as a PNG, and supplies the folder and file name for it. Failures come back
// as false with a reason in the optional error string. The folder lookup tries the environment,
// then the user's directory settings file, then a Pictures folder under home.
bool writePng(const fs::path& path, const Image& im, std::string* error) {
  if (im.width <= 0 || im.height <= 0 || im.rgba.size() < size_t(im.width) * size_t(im.height) * 4) {
    if (error) *error = "empty image";
    return false;
  }
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  if (ec) {
    if (error) *error = "cannot make the folder " + path.parent_path().string() + ": " + ec.message();
    return false;
  }
  // Cleared first so an older failure's reason is not reported; it may stay zero if the writer
  // fails without setting it.
  errno = 0;
  if (!stbi_write_png(path.c_str(), im.width, im.height, 4, im.rgba.data(), im.width * 4)) {
    if (error) *error = std::string("cannot write the file") + (errno ? std::string(": ") + std::strerror(errno) : "");
    return false;
  }
  return true;
}

fs::path picturesDir() {
  const char* home = std::getenv("HOME");
  fs::path h = home && *home ? fs::path(home) : fs::current_path();
  auto expand = [&](std::string v) {
    // "$HOME/Images" becomes the home path plus "/Images"; 5 is the length of "$HOME".
    if (v.rfind("$HOME", 0) == 0) v = h.string() + v.substr(5);
    return fs::path(v);
  };
  if (const char* env = std::getenv("XDG_PICTURES_DIR"); env && *env) return expand(env);
  const char* cfg = std::getenv("XDG_CONFIG_HOME");
  fs::path dirs = (cfg && *cfg ? fs::path(cfg) : h / ".config") / "user-dirs.dirs";
  std::ifstream in(dirs);
  std::string line;
  // A missing file just skips the loop.
  while (std::getline(in, line)) {
    const std::string key = "XDG_PICTURES_DIR=";
    if (line.rfind(key, 0) != 0) continue;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (!v.empty()) return expand(v);
  }
  return h / "Pictures";
}

std::string timestampedName() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  // Names are local time to the second, so two within one second are equal.
  std::strftime(buf, sizeof buf, "skyfang-%Y-%m-%d_%H-%M-%S.png", &tm);
  return buf;
}

}  // namespace sf::shots
