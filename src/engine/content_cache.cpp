/*
 * Keeps generated bytes on disk, one file per name, and hands them back only when every check on
 * the file passes. write() lays down magic, format, build key, payload length, checksum and
 * payload, and read() takes them in that same order, so the two must change together. An empty
 * directory or key, or a name outside the permitted characters, yields an empty path, which turns
 * both into quiet no-ops. Other failures come back as an empty result or false plus an optional
 * note, which the caller hands to log(). The shared instance sits apart behind its own mutex.
 */
#include "engine/content_cache.h"

#include <cstdlib>
#include <fstream>
#include <mutex>

#include "engine/storage.h"
#include "platform/engine.h"

namespace sf {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'S', 'K', 'Y', 'F', 'C', 'A', 'C', 'H'};
// Raise this when the layout changes. It is checked before the key, so a file in another layout is
// refused before its later fields are read.
constexpr uint32_t kFormat = 1;
// Far above any entry the game makes (all textures together are a few MB): a larger file is not ours.
constexpr uintmax_t kMaxFileBytes = 64u << 20;

// Dots and slashes are excluded, so a name cannot lead out of the cache directory.
bool plainName(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
      return false;
  return true;
}

std::mutex sharedMutex;
std::shared_ptr<const ContentCache> sharedCache;

}  // namespace

// Eight bytes a step: catches torn writes and flipped bits, not tampering.
uint64_t ContentCache::hash(const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  // Mixing in the length separates inputs that differ only in trailing zero bytes. With n = 0
  // neither loop runs and the data pointer is never read, so an empty vector's pointer is fine.
  uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    // memcpy because the data need not be aligned for a 64-bit load.
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 0x100000001B3ull;
    // Multiplication carries changes only upwards; the shift brings high bits back down for the
    // next step.
    h ^= h >> 29;
  }
  for (; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  return h ^ (h >> 32);
}

ContentCache::ContentCache(fs::path dir, std::string key) : dir_(std::move(dir)), key_(std::move(key)) {}

fs::path ContentCache::defaultDir() {
  std::string base = folders::xdg("XDG_CACHE_HOME", ".cache");
  return base.empty() ? fs::path() : fs::path(base) / "skyfang";
}

std::string ContentCache::buildKey() {
  // Worked out on the first call and kept for the life of the process.
  static const std::string key = prefs::programBuildId();
  return key;
}

// The lock covers only fetching the pointer. The caller gets no ownership, so the result stays
// valid only while setShared() has not replaced the cache or something else holds it.
const ContentCache* ContentCache::shared() {
  std::lock_guard lock(sharedMutex);
  return sharedCache.get();
}

void ContentCache::setShared(std::shared_ptr<const ContentCache> cache) {
  std::lock_guard lock(sharedMutex);
  sharedCache = std::move(cache);
}

void ContentCache::log(const CacheNote& note) {
  // Empty text means nothing to report, so a note can be passed on without checking it first.
  if (note.text.empty()) return;
  if (note.warning) log::warning(note.text);
  else log::debug(note.text);
}

fs::path ContentCache::pathOf(std::string_view name) const {
  if (dir_.empty() || key_.empty() || !plainName(name)) return {};
  return dir_ / (std::string(name) + ".bin");
}

std::optional<std::vector<uint8_t>> ContentCache::read(std::string_view name, CacheNote* note) const {
  const fs::path path = pathOf(name);
  if (path.empty()) return std::nullopt;
  auto refuse = [&](const std::string& why, bool warning = true) -> std::optional<std::vector<uint8_t>> {
    if (note) *note = {warning, "content cache " + path.string() + ": " + why + "; making it again"};
    return std::nullopt;
  };
  std::error_code ec;
  fs::file_status st = fs::status(path, ec);
  if (!fs::exists(st)) return std::nullopt;
  // Checked before opening, since opening something like a named pipe could block.
  if (!fs::is_regular_file(st)) return refuse("not a regular file");
  uintmax_t size = fs::file_size(path, ec);
  if (ec) return refuse("cannot be read (" + ec.message() + ")");
  // Tested before the buffer is allocated, so an oversized file costs no memory.
  if (size > kMaxFileBytes) return refuse("larger than 64 MB");
  std::vector<uint8_t> file(static_cast<size_t>(size));
  {
    std::ifstream in(path, std::ios::binary);
    if (!in || !in.read(reinterpret_cast<char*>(file.data()), std::streamsize(file.size())))
      return refuse("cannot be read");
  }
  ByteReader r(file);
  char magic[sizeof kMagic];
  if (!r.take(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0)
    return refuse("not a cache entry (bad header at byte 0)");
  if (uint32_t format = r.get<uint32_t>(); !r.ok || format != kFormat)
    return refuse("format " + std::to_string(format) + " where " + std::to_string(kFormat) + " was expected");
  std::string key = r.getString(256);
  if (!r.ok) return refuse("truncated header");
  // Compared before the length and checksum, so another build's entry is turned away without
  // hashing its payload.
  if (key != key_) return refuse("made by another build", false);
  uint64_t length = r.get<uint64_t>(), sum = r.get<uint64_t>();
  if (!r.ok) return refuse("truncated header");
  // The length must match exactly: extra bytes at the end are refused as well as missing ones.
  if (length != r.left) return refuse("holds " + std::to_string(r.left) + " bytes after its header, " +
                                      std::to_string(length) + " expected (truncated?)");
  if (ContentCache::hash(r.p, r.left) != sum) return refuse("checksum mismatch (damaged)");
  return std::vector<uint8_t>(r.p, r.p + r.left);
}

bool ContentCache::write(std::string_view name, const std::vector<uint8_t>& payload, CacheNote* note) const {
  const fs::path path = pathOf(name);
  if (path.empty()) return false;
  ByteWriter w;
  // The fixed fields take 32 bytes, so 64 leaves room and the buffer does not grow while it is
  // filled.
  w.bytes.reserve(payload.size() + 64 + key_.size());
  w.putBytes(kMagic, sizeof kMagic);
  w.put(kFormat);
  w.putString(key_);
  w.put(uint64_t(payload.size()));
  w.put(ContentCache::hash(payload.data(), payload.size()));
  w.putBytes(payload.data(), payload.size());
  std::string why;
  // A view into w.bytes, which must stay unchanged until the file is written.
  std::string_view text(reinterpret_cast<const char*>(w.bytes.data()), w.bytes.size());
  // No fsync: a torn entry after a power cut fails its checksum and is made again.
  if (prefs::writeFileAtomically(path.string(), text, &why, false)) return true;
  if (note) *note = {true, "content cache " + path.string() + ": " + why + " (the game runs on without it)"};
  return false;
}

}  // namespace sf
