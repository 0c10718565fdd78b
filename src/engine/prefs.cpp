#include "engine/prefs.h"

#include "platform/engine.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

namespace sf {

namespace fs = std::filesystem;

Prefs::Prefs(fs::path path, LogFn logError) : path_(std::move(path)), logError_(std::move(logError)) {
  if (!path_.empty()) load();
}

fs::path Prefs::defaultPath() {
  // Same place SDL_GetPrefPath("", "skyfang") gives on Linux, without needing SDL in the core.
  fs::path base;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) base = x;
  else if (const char* h = std::getenv("HOME"); h && *h) base = fs::path(h) / ".local/share";
  else base = ".";
  return base / "skyfang" / "prefs.json";
}

namespace {

// Reads a preferences file into `out`; the reason when it is not one (empty when it is).
std::string readPrefsFile(const fs::path& path, std::map<std::string, int32_t, std::less<>>& out) {
  // A few keys take a few dozen bytes; anything this large is not ours, and reading it would stall.
  constexpr uintmax_t kMaxBytes = 1 << 20;
  std::error_code ec;
  if (uintmax_t n = fs::file_size(path, ec); !ec && n > kMaxBytes) return "is larger than 1 MB";
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot be read";
  std::stringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return "cannot be read";
  auto j = nlohmann::json::parse(ss.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return "is not a JSON object";
  for (auto& [k, v] : j.items()) {
    if (!v.is_number_integer() || v.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
        v.get<int64_t>() > std::numeric_limits<int32_t>::max())
      return "key '" + k + "' is not a 32-bit integer";
    out[k] = int32_t(v.get<int64_t>());
  }
  return {};
}

// Temporary files of writes that a kill cut short ("<name>.tmp.<pid>" of a process that is gone).
void removeStaleTemporaries(const fs::path& path) {
  std::error_code ec;
  const std::string prefix = path.filename().string() + ".tmp.";
  fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    std::string pid = name.substr(prefix.size());
    if (pid.empty() || pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t p = pid_t(std::stol(pid));
    if (p == ::getpid() || ::kill(p, 0) == 0 || errno != ESRCH) continue;  // a live writer's, or not ours to judge
    std::error_code rm;
    if (it->is_regular_file(rm)) fs::remove(it->path(), rm);
  }
}

}  // namespace

std::string Prefs::checkNamedFile(const fs::path& path) {
  std::error_code ec;
  fs::file_status st = fs::status(path, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) return "cannot be read: " + ec.message();
  if (!fs::exists(st)) return {};  // a new file: made on the first change
  if (fs::is_directory(st)) return "is a folder, not a preferences file";
  if (!fs::is_regular_file(st)) return "is not a regular file";
  if (fs::file_size(path, ec) == 0 && !ec) return {};  // nothing in it to lose
  std::map<std::string, int32_t, std::less<>> values;
  std::string problem = readPrefsFile(path, values);
  return problem.empty() ? problem : problem + ", so it is not a preferences file";
}

void Prefs::load() {
  std::error_code ec;
  removeStaleTemporaries(path_);
  fs::file_status st = fs::status(path_, ec);
  if (!fs::exists(st)) return;
  if (!fs::is_regular_file(st)) {
    // Never move a folder or a device aside: keep to memory and say so.
    if (logError_)
      logError_("preferences " + path_.string() + " is not a regular file; nothing is stored this run");
    path_.clear();
    return;
  }
  // An empty file holds nothing to lose (and a named one must never be moved): start from the defaults.
  if (fs::file_size(path_, ec) == 0 && !ec) return;
  std::string problem = readPrefsFile(path_, values_);
  if (problem.empty()) return;
  values_.clear();
  fs::path aside = path_;
  aside += ".corrupt";
  fs::rename(path_, aside, ec);
  if (ec) {
    // Writing over it would destroy what may still be saved from it: keep to memory.
    if (logError_)
      logError_("preferences " + path_.string() + " " + problem + "; could not move it aside to " + aside.string() +
                " (" + ec.message() + "), starting from the defaults and storing nothing this run");
    path_.clear();
    return;
  }
  if (logError_)
    logError_("preferences " + path_.string() + " " + problem + "; moved aside to " + aside.string() +
              ", starting from the defaults");
}

int32_t Prefs::getInt(std::string_view key, int32_t def) const {
  auto it = values_.find(key);
  return it == values_.end() ? def : it->second;
}

void Prefs::setInt(std::string_view key, int32_t value) {
  auto it = values_.find(key);
  if (it != values_.end() && it->second == value && !path_.empty() && fs::exists(path_)) return;
  values_[std::string(key)] = value;
  if (!path_.empty()) save();
}

void Prefs::save() {
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : values_) j[k] = v;
  std::string why;
  if (prefs::writeFileAtomically(path_.string(), j.dump(2) + "\n", &why)) {
    saveFailing_ = false;
    return;
  }
  // A full disk or a read-only folder fails every write: say so once, not at every change, and
  // again only after a write has gone through.
  if (logError_ && !saveFailing_)
    logError_("preferences " + path_.string() + ": " + why + "; the changes are kept for this run only");
  saveFailing_ = true;
}

namespace prefs {
void removeKilledWrites(const std::string& path) { removeStaleTemporaries(fs::path(path)); }

bool writeFileAtomically(const std::string& pathText, std::string_view text, std::string* error) {
  const fs::path path_(pathText);
  std::error_code ec;
  if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), ec);
  removeStaleTemporaries(path_);
  fs::path tmp = path_;
  tmp += ".tmp." + std::to_string(::getpid());
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + ": " + std::strerror(errno);
    return false;
  };
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("cannot write");
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      errno = err;
      return fail("write failed");
    }
    p += n;
    left -= size_t(n);
  }
  // On some file systems a full disk shows only at fsync or close.
  int synced = ::fsync(fd);
  int err = errno;
  int closed = ::close(fd);
  if (synced != 0 || closed != 0) {
    if (synced == 0) err = errno;
    ::unlink(tmp.c_str());
    errno = err;
    return fail("fsync failed");
  }
  if (::rename(tmp.c_str(), path_.c_str()) != 0) {
    err = errno;
    ::unlink(tmp.c_str());
    errno = err;
    return fail("rename failed");
  }
  // Make the rename itself durable.
  fs::path dir = path_.has_parent_path() ? path_.parent_path() : fs::path(".");
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}
}  // namespace prefs

}  // namespace sf
