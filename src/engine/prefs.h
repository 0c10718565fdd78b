// The key-value preference store of 32-bit integers. Every write reaches the disk atomically
// (temporary file, fsync, rename), so a kill at any moment leaves the old or the new file; and it
// merges: it reads the file as it is now (under a lock), applies only the keys this copy changed,
// so two copies of the game running at once keep each other's changes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace sf {

class Prefs {
 public:
  using LogFn = std::function<void(const std::string&)>;
  using Values = std::map<std::string, int32_t, std::less<>>;
  /// Empty path: kept in memory only. A corrupt file is renamed aside to a rescue copy that never
  /// replaces an earlier one (one log line) and the store starts from the defaults; a file that
  /// cannot be read (permission, I/O) or a path that is not a regular file is left alone and the
  /// store keeps to memory. A symbolic link is followed: its target is read and written.
  Prefs(std::filesystem::path path, LogFn logError);
  int32_t getInt(std::string_view key, int32_t def) const;
  void setInt(std::string_view key, int32_t value);
  bool has(std::string_view key) const { return values_.count(std::string(key)) != 0; }
  const Values& all() const { return values_; }
  const std::filesystem::path& path() const { return path_; }
  /// Whether changes reach a file (false: memory only, from the start or after a refusal).
  bool stored() const { return !path_.empty(); }

  /// A key never lowered by a merge: when this copy and another both changed it, the higher value
  /// is kept (progress: a copy's older view never undoes a clear).
  void keepHighest(std::string_view key) { highest_.insert(std::string(key)); }
  /// The same for a key where lower is better (a best time): the lower value is kept.
  void keepLowest(std::string_view key) { lowest_.insert(std::string(key)); }
  /// Takes in the file's keys that this copy has not changed since it last read or wrote it.
  void refresh();
  /// Where each write that went through is told, with the keys it changed as stored (debug lines).
  void setWriteLog(LogFn fn) { logWrite_ = std::move(fn); }

  /// For a path the user named: why it must not be used (a folder, something other than a
  /// preferences file), or empty when it may. Such a path is refused and left untouched, never
  /// moved aside.
  static std::string checkNamedFile(const std::filesystem::path& path);

  /// The default place: SDL's pref path for the game ($XDG_DATA_HOME/skyfang/), file prefs.json;
  /// empty without a usable home folder.
  static std::filesystem::path defaultPath();

 private:
  void load();
  void save();
  void takeIn(const Values& file);
  bool changedElsewhere(const Values& file, const std::string& key) const;
  std::filesystem::path path_;
  LogFn logError_;
  LogFn logWrite_;
  Values values_;          // what this copy sees
  Values file_;            // the file as this copy last read or wrote it
  std::set<std::string, std::less<>> changed_;  // keys set since then
  std::set<std::string, std::less<>> highest_;
  std::set<std::string, std::less<>> lowest_;
  bool saveFailing_ = false;  // the last write failed (and said so)
};

}  // namespace sf
