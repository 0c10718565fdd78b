// A disk cache of generated content (textures, synthesised clips), so a launch reads in a few
// milliseconds what would take a hundred to make. Each entry is one file stamped with the program's
// build key and a checksum: an entry of another build, or a damaged one, is refused and made again.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace sf {

/// What went wrong with an entry, for the caller to log (reads may run on another thread). An entry
/// of another build is expected after an update and is no warning.
struct CacheNote {
  bool warning = false;
  std::string text;
};

class ContentCache {
 public:
  /// Entries live in `dir`; `key` names the build that made them (an empty key disables the cache).
  ContentCache(std::filesystem::path dir, std::string key);

  /// $XDG_CACHE_HOME/skyfang, else ~/.cache/skyfang.
  static std::filesystem::path defaultDir();
  /// The GNU build id of the running program as hex, or empty when it has none.
  static std::string buildKey();
  /// The cache the game uses, or null (tests and tools run without one unless they set it).
  static const ContentCache* shared();
  static void setShared(std::shared_ptr<const ContentCache> cache);
  /// Logs a note: a warning, or a debug line for an entry of another build. Main thread only.
  static void log(const CacheNote& note);
  /// A 64-bit hash of bytes, the one entries are checked with: also names an entry after what it
  /// is made from.
  static uint64_t hash(const void* data, size_t n);

  /// The entry's payload, or nothing when there is none. A damaged entry or one of another build
  /// gives nothing and one line saying why (naming the file) in *note; a missing one says nothing.
  std::optional<std::vector<uint8_t>> read(std::string_view name, CacheNote* note = nullptr) const;
  /// Stores the payload atomically (temporary file, rename; no fsync); false with the reason in *note.
  bool write(std::string_view name, const std::vector<uint8_t>& payload, CacheNote* note = nullptr) const;

  /// The entry's file; empty for a name the cache does not take (only letters, digits, '_' and '-').
  std::filesystem::path pathOf(std::string_view name) const;
  const std::string& key() const { return key_; }

 private:
  std::filesystem::path dir_;
  std::string key_;
};

/// Appends plain values to a byte buffer (host byte order: entries never leave the machine).
struct ByteWriter {
  std::vector<uint8_t> bytes;
  template <class T>
  void put(T v) {
    static_assert(std::is_trivially_copyable_v<T>);
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + sizeof v);
  }
  void putBytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
  void putString(std::string_view s) {
    put(uint32_t(s.size()));
    putBytes(s.data(), s.size());
  }
};

/// Reads back what a ByteWriter wrote; every read checks what is left, and `ok` turns false for good
/// at the first one that runs past the end.
struct ByteReader {
  const uint8_t* p;
  size_t left;
  bool ok = true;
  explicit ByteReader(const std::vector<uint8_t>& b) : p(b.data()), left(b.size()) {}
  template <class T>
  T get() {
    T v{};
    if (!take(&v, sizeof v)) return T{};
    return v;
  }
  bool take(void* out, size_t n) {
    if (!ok || n > left) return ok = false;
    if (n) std::memcpy(out, p, n);
    p += n;
    left -= n;
    return true;
  }
  std::string getString(size_t maxLength = 4096) {
    uint32_t n = get<uint32_t>();
    if (!ok || n > maxLength || n > left) {
      ok = false;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(p), n);
    p += n;
    left -= n;
    return s;
  }
};

}  // namespace sf
