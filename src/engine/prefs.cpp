#include "engine/prefs.h"
#include "engine/storage.h"

#include "platform/engine.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <nlohmann/json.hpp>

namespace sf {

namespace fs = std::filesystem;

Prefs::Prefs(fs::path path, LogFn logError) : path_(std::move(path)), logError_(std::move(logError)) {
  if (!path_.empty()) load();
}

fs::path Prefs::defaultPath() {
  // Same place SDL_GetPrefPath("", "skyfang") gives on Linux, without needing SDL in the core.
  std::string base = folders::xdg("XDG_DATA_HOME", ".local/share");
  if (base.empty()) return {};
  return fs::path(base) / "skyfang" / "prefs.json";
}

namespace {

// A few keys take a few dozen bytes; anything this large is not ours, and reading it would stall.
constexpr size_t kMaxBytes = 1 << 20;

// Parses a preferences file into `out`; the reason when it is not one (empty when it is).
std::string parsePrefs(const std::string& text, Prefs::Values& out) {
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return "is not a JSON object";
  for (auto& [k, v] : j.items()) {
    if (!v.is_number_integer() || v.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
        v.get<int64_t>() > std::numeric_limits<int32_t>::max())
      return "key '" + k + "' is not a 32-bit integer";
    out[k] = int32_t(v.get<int64_t>());
  }
  return {};
}

// What the file says: Read (values in `out`, an empty file holds none), or why not: `unreadable`
// for a reason outside its content (nothing to move aside), else what is wrong with the content.
std::string readPrefs(const std::string& path, Prefs::Values& out, bool& unreadable, bool& absent) {
  unreadable = absent = false;
  prefs::FileRead r = prefs::readFile(path, kMaxBytes);
  switch (r.status) {
    case prefs::FileRead::Status::Absent: absent = true; return {};
    case prefs::FileRead::Status::Failed: unreadable = true; return "cannot be read (" + r.error + ")";
    case prefs::FileRead::Status::TooLarge: return "is larger than 1 MB";
    case prefs::FileRead::Status::Read: break;
  }
  if (r.text.empty()) return {};  // nothing in it to lose
  return parsePrefs(r.text, out);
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
  Values values;
  bool unreadable = false, absent = false;
  std::string problem = readPrefs(path.string(), values, unreadable, absent);
  if (problem.empty() || unreadable) return problem;
  return problem + ", so it is not a preferences file";
}

void Prefs::load() {
  const std::string target = prefs::resolveLinks(path_.string());
  removeStaleTemporaries(target);
  std::error_code ec;
  fs::file_status st = fs::status(target, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) {
    // A folder on the way that cannot be searched: whether a file is there cannot be told.
    if (logError_)
      logError_("preferences " + path_.string() + " cannot be reached (" + ec.message() +
                "); it is left as it is, and the changes are kept for this run only");
    path_.clear();
    return;
  }
  if (!fs::exists(st)) return;
  if (!fs::is_regular_file(st)) {
    // Never move a folder or a device aside: keep to memory and say so.
    if (logError_)
      logError_("preferences " + path_.string() + " is not a regular file; nothing is stored this run");
    path_.clear();
    return;
  }
  bool unreadable = false, absent = false;
  std::string problem = readPrefs(target, values_, unreadable, absent);
  if (problem.empty()) {
    file_ = values_;
    return;
  }
  values_.clear();
  if (unreadable) {
    // Not its content's fault: what is in it may still be fine, so it stays where it is, untouched.
    if (logError_)
      logError_("preferences " + path_.string() + " " + problem +
                "; it is left as it is, and the changes are kept for this run only");
    path_.clear();
    return;
  }
  std::string why;
  std::string aside = prefs::moveAside(target, &why);
  if (aside.empty()) {
    // Writing over it would destroy what may still be saved from it: keep to memory.
    if (logError_)
      logError_("preferences " + path_.string() + " " + problem + "; could not move it aside (" + why +
                "), starting from the defaults and storing nothing this run");
    path_.clear();
    return;
  }
  if (logError_)
    logError_("preferences " + path_.string() + " " + problem + "; moved aside to " + aside +
              ", starting from the defaults");
}

int32_t Prefs::getInt(std::string_view key, int32_t def) const {
  auto it = values_.find(key);
  return it == values_.end() ? def : it->second;
}

void Prefs::setInt(std::string_view key, int32_t value) {
  auto it = values_.find(key);
  auto f = file_.find(key);
  std::error_code ec;
  if (it != values_.end() && it->second == value && f != file_.end() && f->second == value && stored() &&
      fs::exists(prefs::resolveLinks(path_.string()), ec))
    return;
  values_[std::string(key)] = value;
  changed_.insert(std::string(key));
  if (stored()) save();
}

bool Prefs::changedElsewhere(const Values& file, const std::string& key) const {
  auto now = file.find(key);
  auto was = file_.find(key);
  return now != file.end() && (was == file_.end() || was->second != now->second);
}

void Prefs::takeIn(const Values& file) {
  for (const auto& [k, v] : file) {
    auto it = values_.find(k);
    if (it == values_.end() || changed_.count(k) == 0) values_[k] = v;
    else if (highest_.count(k) && changedElsewhere(file, k)) it->second = std::max(it->second, v);
    else if (lowest_.count(k) && changedElsewhere(file, k)) it->second = std::min(it->second, v);
  }
  file_ = file;
}

void Prefs::refresh() {
  if (!stored()) return;
  Values now;
  bool unreadable = false, absent = false;
  // Writes are atomic renames: a read without the lock sees the old file or the new one.
  if (readPrefs(prefs::resolveLinks(path_.string()), now, unreadable, absent).empty() && !absent) takeIn(now);
}

void Prefs::save() {
  const std::string target = prefs::resolveLinks(path_.string());
  std::string why;
  bool wrote = false;
  prefs::withFileLock(target, [&] {
    Values now;
    bool unreadable = false, absent = false;
    std::string problem = readPrefs(target, now, unreadable, absent);
    if (unreadable) {
      why = problem + "; it is left as it is";
      return;
    }
    if (!problem.empty()) {
      // Made bad by something else since it was read: rescued, as at the start, before ours is written.
      std::string err;
      std::string aside = prefs::moveAside(target, &err);
      if (aside.empty()) {
        why = problem + " and could not be moved aside (" + err + ")";
        return;
      }
      if (logError_) logError_("preferences " + path_.string() + " " + problem + "; moved aside to " + aside);
      now.clear();
    }
    // The file as it is now, with this copy's own changes on top; progress keeps the higher value.
    Values merged = now;
    for (const auto& [k, v] : values_) {
      auto it = now.find(k);
      if (it == now.end()) merged[k] = v;  // not in the file (removed meanwhile): ours stays
      else if (changed_.count(k) == 0) continue;
      // Changed here and by another copy since this one read it: progress takes the higher (this
      // copy's own lower value, a deliberate reset, stands when nothing else changed it).
      else if (highest_.count(k) && changedElsewhere(now, k)) merged[k] = std::max(v, it->second);
      else if (lowest_.count(k) && changedElsewhere(now, k)) merged[k] = std::min(v, it->second);
      else merged[k] = v;
    }
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : merged) j[k] = v;
    if (!prefs::writeFileAtomically(target, j.dump(2) + "\n", &why)) return;
    if (logWrite_) {
      nlohmann::json mine = nlohmann::json::object();
      for (const std::string& k : changed_) mine[k] = merged[k];
      logWrite_("preferences " + path_.string() + ": stored " + mine.dump());
    }
    values_ = merged;
    file_ = std::move(merged);
    changed_.clear();
    wrote = true;
  });
  if (wrote) {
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

std::string resolveLinks(const std::string& pathText) {
  fs::path p(pathText);
  for (int hops = 0; hops < 40; ++hops) {  // the kernel's own limit on a chain of links
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec)) || ec) break;
    fs::path to = fs::read_symlink(p, ec);
    if (ec) break;
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return p.string();
}

FileRead readFile(const std::string& path, size_t maxBytes) {
  FileRead r;
  // Non-blocking: a FIFO put in the file's place must not hang the game.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return r;
    r.status = FileRead::Status::Failed;
    r.error = std::strerror(errno);
    return r;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uintmax_t(st.st_size) > maxBytes) {
    ::close(fd);
    r.status = FileRead::Status::TooLarge;
    return r;
  }
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r.status = FileRead::Status::Failed;
      r.error = std::strerror(errno);
      ::close(fd);
      r.text.clear();
      return r;
    }
    if (n == 0) break;
    r.text.append(buf, size_t(n));
    if (r.text.size() > maxBytes) {
      ::close(fd);
      r.text.clear();
      r.status = FileRead::Status::TooLarge;
      return r;
    }
  }
  ::close(fd);
  r.status = FileRead::Status::Read;
  return r;
}

std::string moveAside(const std::string& path, std::string* error) {
  constexpr int kKept = 10;
  for (int n = 0; n < kKept; ++n) {
    const std::string aside = path + ".corrupt" + (n ? "." + std::to_string(n) : std::string());
    // Never over an earlier rescue copy, even one another copy of the game makes at this moment.
    if (renameWithoutReplacing(path, aside) == 0) return aside;
    if (errno == EEXIST) continue;
    if (error) *error = std::strerror(errno);
    return {};
  }
  if (error) *error = std::to_string(kKept) + " rescue copies (" + fs::path(path).filename().string() + ".corrupt to .corrupt." +
                      std::to_string(kKept - 1) + ") are there already";
  return {};
}

void withFileLock(const std::string& path, const std::function<void()>& fn) {
  fs::path dir = fs::path(path).parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  fs::create_directories(dir, ec);
  // The folder, not the file: the file is replaced by each write, and a lock file would be litter.
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0)
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
  struct Unlock {
    int fd;
    ~Unlock() {
      if (fd >= 0) ::close(fd);  // closing drops the lock
    }
  } unlock{fd};
  fn();
}

bool writeFileAtomically(const std::string& pathText, std::string_view text, std::string* error, bool durable) {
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
  int synced = durable ? ::fsync(fd) : 0;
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
  if (durable) makeRenameDurable(path_.has_parent_path() ? path_.parent_path() : fs::path("."));
  return true;
}
}  // namespace prefs

namespace folders {
std::string home() {
  if (const char* h = std::getenv("HOME"); h && *h == '/') return h;
  // HOME unset (a service, a cron job, env -i): the password database knows the user's home.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buf(size_t(size > 0 ? size : 16384), '\0');
  passwd pw{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return found->pw_dir;
  return {};
}

std::string xdg(const char* var, const char* fallback) {
  if (const char* v = std::getenv(var); v && *v == '/') return v;
  std::string h = home();
  if (h.empty()) return {};
  return (fs::path(h) / fallback).string();
}
}  // namespace folders

}  // namespace sf
