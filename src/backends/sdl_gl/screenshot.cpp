// PNG output through stb_image_write, and the pictures folder lookup.
#include "backends/sdl_gl/screenshot.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

#include <stb/stb_image_write.h>

#include "platform/engine.h"

namespace sf::shots {
namespace fs = std::filesystem;

// Writes an RGBA image as a PNG and works out where a new screenshot goes. nextShotPath() joins
// the folder from picturesDir() with the name from timestampedName(), and writePng() creates the
// missing folders when it saves. Failures come back as false or an empty path, with a reason if
// the caller passed a string for it.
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
  // Cleared so that an error left by an earlier call isn't reported as this one's cause.
  errno = 0;
  if (!stbi_write_png(path.c_str(), im.width, im.height, 4, im.rgba.data(), im.width * 4)) {
    if (error) *error = std::string("cannot write the file") + (errno ? std::string(": ") + std::strerror(errno) : "");
    return false;
  }
  return true;
}

// Tries the environment variable, then the user-dirs.dirs entry, then Pictures under home; an
// unusable value falls through to the next.
fs::path picturesDir() {
  // Never the working folder: it may be gone, and a picture dropped there would be lost to the player.
  const std::string h = folders::home();
  // With home /home/u, "$HOME/Shots" becomes "/home/u/Shots". A relative result gives an empty
  // path, which counts as not set.
  auto expand = [&](std::string v) -> fs::path {
    if (v.rfind("$HOME", 0) == 0) {
      if (h.empty()) return {};
      v = h + v.substr(5);
    }
    fs::path p(v);
    return p.is_absolute() ? p : fs::path();
  };
  if (const char* env = std::getenv("XDG_PICTURES_DIR"); env && *env)
    if (fs::path p = expand(env); !p.empty()) return p;
  if (std::string cfg = folders::xdg("XDG_CONFIG_HOME", ".config"); !cfg.empty()) {
    std::ifstream in(fs::path(cfg) / "user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
      const std::string key = "XDG_PICTURES_DIR=";
      if (line.rfind(key, 0) != 0) continue;
      std::string v = line.substr(key.size());
      // Values in this file are normally quoted; the quotes would make the path look relative.
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      if (fs::path p = expand(v); !p.empty()) return p;
    }
  }
  if (h.empty()) return {};
  return fs::path(h) / "Pictures";
}

fs::path nextShotPath(std::string* why) {
  fs::path dir = picturesDir();
  if (dir.empty()) {
    if (why) *why = "no pictures folder (no home folder is known: set HOME)";
    return {};
  }
  fs::path file = dir / timestampedName();
  std::error_code ec;
  // The first 27 characters are the bare timestamped stem, so a second clash turns "-2" into "-3"
  // instead of "-2-3".
  for (int n = 2; fs::exists(file, ec) && n < 100; ++n)
    file = dir / (file.stem().string().substr(0, 27) + "-" + std::to_string(n) + ".png");
  return file;
}

// Local time, with fields from year down to second, so names sort by time. The stem's 27
// characters are counted on in nextShotPath; change both together.
std::string timestampedName() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "skyfang-%Y-%m-%d_%H-%M-%S.png", &tm);
  return buf;
}

}  // namespace sf::shots
