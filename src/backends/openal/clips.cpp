// The clip registry and the WAV and Ogg Vorbis readers.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/content_cache.h"
#include "engine/engine.h"
#include "platform/audio.h"
#include "platform/engine.h"

namespace sf {

namespace {
// Turns clip names into sample data and remembers the answers, both the clips found and the names
// known to be missing. findClip() tries the registered clips, then sound files, then the content
// cache, then the providers that synthesise clips, and registers what it finds, so later lookups
// share one ClipData. The file readers convert to interleaved 16-bit samples and return null with
// a reason in err when they can't.
struct Registry {
  std::map<std::string, AudioClip, std::less<>> clips;
  std::map<std::string, bool, std::less<>> missing;
  std::vector<std::function<AudioClip(std::string_view)>> providers;
};
// Built on the first call, so it is ready even for registrations made during static
// initialisation.
Registry& reg() {
  static Registry r;
  return r;
}

// Little-endian, put together byte by byte, so neither alignment nor the machine's byte order
// matters: 44 AC 00 00 gives 44100.
uint32_t u32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t u16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

// Walks the chunks first and converts afterwards, so fmt and data may come in either order and
// unknown chunks are skipped.
AudioClip parseWav(const std::vector<unsigned char>& b, std::string& err) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    err = "not a RIFF/WAVE file";
    return nullptr;
  }
  int format = 0, channels = 0, rate = 0, bits = 0;
  const unsigned char* data = nullptr;
  size_t dataSize = 0;
  for (size_t at = 12; at + 8 <= b.size();) {
    const unsigned char* ck = b.data() + at;
    size_t size = u32(ck + 4);
    size_t body = at + 8;
    // The clamp also keeps every later read within the file, whatever size the chunk claims.
    if (size > b.size() - body) size = b.size() - body;  // a truncated last chunk is read as far as it goes
    if (std::memcmp(ck, "fmt ", 4) == 0 && size >= 16) {
      format = u16(ck + 8);
      channels = u16(ck + 10);
      rate = int(u32(ck + 12));
      bits = u16(ck + 22);
      if (format == 0xFFFE && size >= 40) format = u16(ck + 8 + 24);  // extensible: the sub-format's tag
    } else if (std::memcmp(ck, "data", 4) == 0) {
      data = b.data() + body;
      dataSize = size;
    }
    // Chunks are padded to even length: a 5-byte chunk at 12 has its body at 20, and the next
    // chunk starts at 26.
    at = body + size + (size & 1);
  }
  if (!format) { err = "no fmt chunk"; return nullptr; }
  if (!data) { err = "no data chunk"; return nullptr; }
  if (channels < 1 || channels > 2) { err = "only mono and stereo are supported (" + std::to_string(channels) + " channels)"; return nullptr; }
  if (rate < 1000 || rate > 384000) { err = "bad sample rate " + std::to_string(rate); return nullptr; }
  auto clip = std::make_shared<ClipData>();
  clip->sampleRate = rate;
  clip->channels = channels;
  if (format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) {
    size_t bytes = size_t(bits / 8), n = dataSize / bytes;
    clip->samples.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const unsigned char* p = data + i * bytes;
      int16_t v;
      // 8-bit WAV is unsigned around 128: 128 becomes 0, 0 becomes -32768 and 255 becomes 32512.
      if (bits == 8) v = int16_t((int(p[0]) - 128) << 8);
      else v = int16_t(p[bytes - 2] | p[bytes - 1] << 8);  // the top 16 bits
      clip->samples[i] = v;
    }
  } else if (format == 3 && bits == 32) {
    size_t n = dataSize / 4;
    clip->samples.resize(n);
    for (size_t i = 0; i < n; ++i) {
      float f;
      std::memcpy(&f, data + i * 4, 4);
      // Clamped first, as a float sample beyond 1 would not fit 16 bits; 1.0 becomes 32767.
      clip->samples[i] = int16_t(std::clamp(f, -1.0f, 1.0f) * 32767.0f);
    }
  } else {
    err = "unsupported WAV encoding (format " + std::to_string(format) + ", " + std::to_string(bits) + " bits)";
    return nullptr;
  }
  // Drops an incomplete last frame: 7 stereo samples become 6.
  clip->samples.resize(clip->samples.size() - clip->samples.size() % size_t(channels));
  // AudioModule::bufferFor() compares this number with the one it uploaded, so a change to the
  // samples needs a new version to be heard.
  clip->version = 1;
  return clip;
}

AudioClip parseOgg(const std::vector<unsigned char>& b, std::string& err) {
  int channels = 0, rate = 0;
  short* out = nullptr;
  // Returns frames, not samples, and a malloc'ed interleaved array that has to be released with
  // free().
  int frames = stb_vorbis_decode_memory(b.data(), int(b.size()), &channels, &rate, &out);
  if (frames < 0 || !out) {
    err = "not a readable Ogg Vorbis file";
    return nullptr;
  }
  auto clip = std::make_shared<ClipData>();
  if (channels > 2) {  // keep the front pair
    clip->samples.resize(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
      clip->samples[size_t(i) * 2] = out[size_t(i) * size_t(channels)];
      clip->samples[size_t(i) * 2 + 1] = out[size_t(i) * size_t(channels) + 1];
    }
    channels = 2;
  } else {
    clip->samples.assign(out, out + size_t(frames) * size_t(channels));
  }
  std::free(out);
  clip->channels = channels;
  clip->sampleRate = rate;
  clip->version = 1;
  return clip;
}
}  // namespace

namespace audio {

// Replaces a clip already registered under the name; whoever holds the old one keeps it. A
// remembered miss for the name is dropped.
void addClip(AudioClip clip) {
  if (!clip) return;
  reg().missing.erase(clip->name);
  reg().clips[clip->name] = std::move(clip);
}

void addClipProvider(std::function<AudioClip(std::string_view)> provider) {
  reg().providers.push_back(std::move(provider));
  // The new provider may know names that were missing so far.
  reg().missing.clear();
}

// Providers stay registered, so synthesised clips can be made again on demand.
void clearClips() {
  reg().clips.clear();
  reg().missing.clear();
}

// Reads a file without registering it. The format is told from the first bytes, not the extension,
// and the clip is named after the file: "sounds/door.open.wav" gives "door.open".
AudioClip loadClipFile(const std::string& path, std::string* error) {
  std::string err;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path + ": cannot open";
    return nullptr;
  }
  std::vector<unsigned char> bytes(std::istreambuf_iterator<char>(in), {});
  AudioClip clip;
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) clip = parseOgg(bytes, err);
  else clip = parseWav(bytes, err);
  if (!clip) {
    if (error) *error = path + ": " + err;
    return nullptr;
  }
  std::string stem = path.substr(path.find_last_of('/') + 1);
  clip->name = stem.substr(0, stem.find_last_of('.'));
  return clip;
}

// Returns null for an unknown name. Whichever way a clip is found, it is stored under the name
// asked for, and its own name is set to match.
AudioClip findClip(std::string_view name) {
  Registry& r = reg();
  if (auto it = r.clips.find(name); it != r.clips.end()) return it->second;
  if (name.empty() || r.missing.count(name)) return nullptr;
  // Plain names only: a clip name never reaches outside the sounds folder.
  bool plain = name.find('/') == std::string_view::npos && name.find("..") == std::string_view::npos;
  if (plain && Engine::current()) {
    auto dir = Engine::current()->config().dataDir / "sounds";
    // With both files present the .wav wins.
    for (const char* ext : {".wav", ".ogg"}) {
      auto p = dir / (std::string(name) + ext);
      std::error_code ec;
      if (!std::filesystem::exists(p, ec)) continue;
      std::string err;
      AudioClip c = loadClipFile(p.string(), &err);
      if (!c) {
        log::error(err);
        // An unreadable file ends the search for files, but the cache and the providers still get
        // their turn.
        break;
      }
      c->name = std::string(name);
      r.clips[c->name] = c;
      return c;
    }
  }
  // Synthesised clips are the same every launch of a build: the cache keeps their samples between
  // launches.
  const ContentCache* cache = r.providers.empty() ? nullptr : ContentCache::shared();
  const std::string entry = "clip-" + std::string(name);
  if (cache) {
    CacheNote note;
    if (auto payload = cache->read(entry, &note)) {
      // A payload that does not decode falls through to the providers, whose result then replaces
      // the entry.
      if (AudioClip c = decodeClip(*payload)) {
        c->name = std::string(name);
        r.clips[c->name] = c;
        return c;
      }
      note = {true, "content cache " + cache->pathOf(entry).string() + ": not a sound clip; making it again"};
    }
    ContentCache::log(note);
  }
  // Providers are asked in the order they were added; the first to return a clip wins.
  for (auto& provider : r.providers)
    if (AudioClip c = provider(name)) {
      c->name = std::string(name);
      r.clips[c->name] = c;
      // A streamed clip is made as it plays: it has no samples to keep.
      if (cache && !c->streamed()) {
        CacheNote note;
        cache->write(entry, encodeClip(*c), &note);
        ContentCache::log(note);
      }
      return c;
    }
  // Spares later lookups of this name the disk and the providers, until addClip(),
  // addClipProvider() or clearClips() forgets the miss.
  r.missing.emplace(std::string(name), true);
  return nullptr;
}

// Rate, channels and sample count take 16 bytes, then come the samples: 1000 samples make 2016
// bytes. The name is not stored; findClip() sets it after decoding. decodeClip() must read the
// fields in this same order.
std::vector<uint8_t> encodeClip(const ClipData& c) {
  ByteWriter w;
  w.bytes.reserve(c.samples.size() * 2 + 16);
  w.put(int32_t(c.sampleRate));
  w.put(int32_t(c.channels));
  w.put(uint64_t(c.samples.size()));
  w.putBytes(c.samples.data(), c.samples.size() * sizeof(int16_t));
  return w.bytes;
}

AudioClip decodeClip(const std::vector<uint8_t>& payload) {
  ByteReader r(payload);
  auto c = std::make_shared<ClipData>();
  c->sampleRate = r.get<int32_t>();
  c->channels = r.get<int32_t>();
  uint64_t n = r.get<uint64_t>();
  // The count must match the bytes that are left exactly: 2000 bytes require n = 1000. Checking
  // before the resize keeps a damaged count from causing a huge allocation.
  if (!r.ok || c->sampleRate < 1000 || c->sampleRate > 192000 || (c->channels != 1 && c->channels != 2) ||
      n != r.left / sizeof(int16_t) || r.left % sizeof(int16_t) != 0 || n % uint64_t(c->channels) != 0)
    return nullptr;
  c->samples.resize(size_t(n));
  r.take(c->samples.data(), size_t(n) * sizeof(int16_t));
  return c;
}

}  // namespace audio

// A JSON null means no clip. A name that findClip() does not know throws, so a misspelt clip shows
// up on loading instead of staying silent.
void Codec<AudioClip>::read(AudioClip& v, const Json& j, const CodecContext&) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (!j.is_string()) detail::codecFail("a sound clip name", j);
  v = audio::findClip(j.get<std::string>());
  if (!v) throw CodecError("unknown sound clip '" + j.get<std::string>() + "' (no sounds/" + j.get<std::string>() + ".wav or .ogg, and no synthesised clip of that name)");
}

}  // namespace sf
