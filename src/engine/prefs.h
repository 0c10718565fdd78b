// The key-value preference store of 32-bit integers. Every write reaches the disk atomically
// (temporary file, fsync, rename), so a kill at any moment leaves the old or the new file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace sf {

class Prefs {
 public:
  using LogFn = std::function<void(const std::string&)>;
  /// Empty path: kept in memory only. A corrupt or unreadable file is renamed aside (one log line)
  /// and the store starts from the defaults; a path that is not a regular file is left alone and
  /// the store keeps to memory.
  Prefs(std::filesystem::path path, LogFn logError);
  int32_t getInt(std::string_view key, int32_t def) const;
  void setInt(std::string_view key, int32_t value);
  bool has(std::string_view key) const { return values_.count(std::string(key)) != 0; }
  const std::map<std::string, int32_t, std::less<>>& all() const { return values_; }
  const std::filesystem::path& path() const { return path_; }

  /// For a path the user named: why it must not be used (a folder, something other than a
  /// preferences file), or empty when it may. Such a path is refused and left untouched, never
  /// moved aside.
  static std::string checkNamedFile(const std::filesystem::path& path);

  /// The default place: SDL's pref path for the game ($XDG_DATA_HOME/skyfang/), file prefs.json.
  static std::filesystem::path defaultPath();

 private:
  void load();
  void save();
  std::filesystem::path path_;
  LogFn logError_;
  std::map<std::string, int32_t, std::less<>> values_;
};

}  // namespace sf
