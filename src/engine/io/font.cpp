// Font loading, glyph atlases and kerning.
#include "engine/io/font.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "engine/content_cache.h"
#include "platform/engine.h"

namespace sf {

struct FontFile {
  std::vector<unsigned char> bytes;
  uint64_t hash = 0;  // of the bytes: a cached atlas is only ever one of this very file
  stbtt_fontinfo info{};
  std::vector<int16_t> asciiKern;  // 95 x 95 pairs of printable ASCII, font units
};

namespace {
// Beyond ASCII and Latin-1: dashes, quotes, bullets, arrows and a few symbols a HUD may want.
constexpr int kExtra[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2190,
                          0x2191, 0x2192, 0x2193, 0x25B2, 0x25BA, 0x25BC, 0x25C4, 0x25CF, 0x2605, 0x2713, 0xFFFD};
constexpr int kAscii = 95, kLatin = 96, kExtraCount = int(std::size(kExtra));

// How far each texel lies outside the glyphs, from their coverage: a covered texel's edge lies
// 0.5 - coverage from its centre; two chamfer passes carry that to the neighbours (1 straight,
// sqrt 2 diagonally), within a few percent of the true distance at an outline's few pixels.
std::vector<float> outsideDistance(const std::vector<unsigned char>& cov, int w, int h) {
  const float far = 1e6f, diag = 1.41421356f;
  std::vector<float> d(cov.size(), far);
  for (size_t i = 0; i < cov.size(); ++i)
    if (cov[i]) d[i] = 0.5f - float(cov[i]) / 255.0f;
  auto relax = [&](int x, int y, int dx, int dy, float step) {
    int nx = x + dx, ny = y + dy;
    if (nx < 0 || ny < 0 || nx >= w || ny >= h) return;
    float& here = d[size_t(y) * size_t(w) + size_t(x)];
    here = std::min(here, d[size_t(ny) * size_t(w) + size_t(nx)] + step);
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      relax(x, y, -1, 0, 1);
      relax(x, y, 0, -1, 1);
      relax(x, y, -1, -1, diag);
      relax(x, y, 1, -1, diag);
    }
  for (int y = h - 1; y >= 0; --y)
    for (int x = w - 1; x >= 0; --x) {
      relax(x, y, 1, 0, 1);
      relax(x, y, 0, 1, 1);
      relax(x, y, 1, 1, diag);
      relax(x, y, -1, 1, diag);
    }
  return d;
}
}  // namespace

uint32_t nextCodepoint(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (n < 0) return 0xFFFD;
  uint32_t cp = c & (0x3F >> n);
  for (int k = 0; k < n; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

const FontAtlas::Packed* FontAtlas::find(uint32_t cp) const {
  if (cp >= 32 && cp < 127) return &chars_[cp - 32];
  if (cp >= 160 && cp < 256) return &chars_[size_t(kAscii) + (cp - 160)];
  for (int k = 0; k < kExtraCount; ++k)
    if (uint32_t(kExtra[k]) == cp) return &chars_[size_t(kAscii + kLatin + k)];
  return nullptr;
}

bool FontAtlas::glyph(uint32_t cp, GlyphQuad& q, float& adv, float grow) const {
  const Packed* p = find(cp);
  if (!p) p = find('?');
  adv = p->xadvance;
  if (p->x1 <= p->x0) return false;
  const float g = std::clamp(grow, 0.0f, float(kRimMargin));
  const float iw = 1.0f / float(texture->width), ih = 1.0f / float(texture->height);
  q.x0 = p->xoff - g;
  q.y0 = p->yoff - g;
  q.x1 = p->xoff2 + g;
  q.y1 = p->yoff2 + g;
  q.u0 = (p->x0 - g) * iw;
  q.v0 = (p->y0 - g) * ih;
  q.u1 = (p->x1 + g) * iw;
  q.v1 = (p->y1 + g) * ih;
  return true;
}

float FontAtlas::advance(uint32_t cp) const {
  const Packed* p = find(cp);
  if (!p) p = find('?');
  return p->xadvance;
}

float FontAtlas::kern(uint32_t a, uint32_t b) const {
  if (a >= 32 && a < 127 && b >= 32 && b < 127)
    return float(file_->asciiKern[(a - 32) * kAscii + (b - 32)]) * scale_;
  if (!find(a) || !find(b)) return 0;
  return float(stbtt_GetCodepointKernAdvance(&file_->info, int(a), int(b))) * scale_;
}

FontCache::FontCache() = default;
FontCache::~FontCache() = default;

// An atlas in the content cache: the font's hash, size and glyph count it was made for, its size,
// the packed glyphs, then coverage and outline field per texel (the other channels repeat coverage).
std::vector<uint8_t> FontCache::writeAtlas(uint64_t fontHash, int size, const FontAtlas& a) {
  ByteWriter w;
  const Image& im = *a.texture;
  w.put(fontHash);
  w.put(int32_t(size));
  w.put(uint32_t(a.chars_.size()));
  w.put(int32_t(im.width));
  w.put(int32_t(im.height));
  w.putBytes(a.chars_.data(), a.chars_.size() * sizeof(FontAtlas::Packed));
  std::vector<uint8_t> texels(size_t(im.width) * size_t(im.height) * 2);
  for (size_t i = 0; i * 2 < texels.size(); ++i) {
    texels[i * 2] = im.rgba[i * 4];
    texels[i * 2 + 1] = im.rgba[i * 4 + 1];
  }
  w.putBytes(texels.data(), texels.size());
  return std::move(w.bytes);
}

bool FontCache::readAtlas(const std::vector<uint8_t>& payload, uint64_t fontHash, int size, int glyphs, FontAtlas& a) {
  ByteReader r(payload);
  if (r.get<uint64_t>() != fontHash || r.get<int32_t>() != size || r.get<uint32_t>() != uint32_t(glyphs)) return false;
  const int w = r.get<int32_t>(), h = r.get<int32_t>();
  if (!r.ok || w < 1 || h < 1 || w > 4096 || h > 4096) return false;
  std::vector<FontAtlas::Packed> chars(static_cast<size_t>(glyphs));
  std::vector<uint8_t> texels(size_t(w) * size_t(h) * 2);
  if (!r.take(chars.data(), chars.size() * sizeof(FontAtlas::Packed)) || !r.take(texels.data(), texels.size()) ||
      r.left != 0)
    return false;
  // A glyph box outside the atlas would read past its texels.
  for (const FontAtlas::Packed& c : chars)
    if (c.x0 > c.x1 || c.y0 > c.y1 || c.x1 > w || c.y1 > h) return false;
  auto img = std::make_shared<Image>();
  img->width = w;
  img->height = h;
  img->repeat = false;
  img->keepPixels = false;  // as a made atlas: the renderer's copy is all a frame needs
  img->rgba.resize(size_t(w) * size_t(h) * 4);
  for (size_t i = 0; i * 2 < texels.size(); ++i) {
    const uint8_t c = texels[i * 2];
    img->rgba[i * 4 + 0] = c;
    img->rgba[i * 4 + 1] = texels[i * 2 + 1];
    img->rgba[i * 4 + 2] = c;
    img->rgba[i * 4 + 3] = c;
  }
  img->version = 1;
  a.chars_ = std::move(chars);
  a.texture = std::move(img);
  return true;
}

const FontFile* FontCache::file(std::string_view name) {
  if (auto it = files_.find(name); it != files_.end()) return it->second.get();
  if (failed_.count(name)) return nullptr;
  // Names only: a font name never becomes a path outside the font folders.
  bool plain = !name.empty() && name.find('/') == std::string_view::npos && name.find("..") == std::string_view::npos;
  std::vector<std::filesystem::path> candidates;
  if (plain) {
    if (!dataDir_.empty()) candidates.push_back(dataDir_ / "fonts" / (std::string(name) + ".ttf"));
    candidates.push_back(std::filesystem::path("/usr/share/fonts/truetype/dejavu") / (std::string(name) + ".ttf"));
  }
  for (const auto& p : candidates) {
    std::ifstream in(p, std::ios::binary);
    if (!in) continue;
    auto f = std::make_unique<FontFile>();
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0);
    if (length > 0 && length < (std::streamoff(64) << 20)) {
      f->bytes.resize(size_t(length));
      if (!in.read(reinterpret_cast<char*>(f->bytes.data()), length)) f->bytes.clear();
    }
    if (f->bytes.empty() || !stbtt_InitFont(&f->info, f->bytes.data(), stbtt_GetFontOffsetForIndex(f->bytes.data(), 0))) {
      log::error("font " + p.string() + ": not a TrueType font");
      continue;
    }
    f->hash = ContentCache::hash(f->bytes.data(), f->bytes.size());
    f->asciiKern.resize(size_t(kAscii * kAscii));
    for (int a = 0; a < kAscii; ++a)
      for (int b = 0; b < kAscii; ++b)
        f->asciiKern[size_t(a * kAscii + b)] = int16_t(stbtt_GetCodepointKernAdvance(&f->info, a + 32, b + 32));
    const FontFile* raw = f.get();
    files_.emplace(std::string(name), std::move(f));
    return raw;
  }
  log::error("font '" + std::string(name) + "' not found (looked in " +
             (dataDir_.empty() ? std::string() : (dataDir_ / "fonts").string() + " and ") +
             "/usr/share/fonts/truetype/dejavu); install fonts-dejavu-core");
  failed_.emplace(std::string(name), true);
  return nullptr;
}

FontAtlas* FontCache::get(std::string_view font, float pixelSize) {
  int size = std::clamp(int(std::lround(pixelSize)), 4, 160);
  std::string key(font.empty() ? std::string_view("DejaVuSans") : font);
  if (auto it = atlases_.find({key, size}); it != atlases_.end()) return it->second.get();
  const FontFile* f = file(key);
  if (!f && key != "DejaVuSans") f = file("DejaVuSans");
  if (!f) {
    atlases_[{key, size}] = nullptr;
    return nullptr;
  }

  auto atlas = std::make_unique<FontAtlas>();
  atlas->file_ = f;
  atlas->size = float(size);
  atlas->scale_ = stbtt_ScaleForMappingEmToPixels(&f->info, float(size));
  int asc, desc, gap;
  stbtt_GetFontVMetrics(&f->info, &asc, &desc, &gap);
  atlas->ascent = float(asc) * atlas->scale_;
  atlas->descent = float(-desc) * atlas->scale_;
  atlas->lineHeight = float(asc - desc + gap) * atlas->scale_;

  const int total = kAscii + kLatin + kExtraCount;
  std::vector<stbtt_packedchar> packed(static_cast<size_t>(total));
  stbtt_pack_range ranges[3] = {};
  ranges[0].font_size = STBTT_POINT_SIZE(float(size));
  ranges[0].first_unicode_codepoint_in_range = 32;
  ranges[0].num_chars = kAscii;
  ranges[0].chardata_for_range = packed.data();
  ranges[1].font_size = STBTT_POINT_SIZE(float(size));
  ranges[1].first_unicode_codepoint_in_range = 160;
  ranges[1].num_chars = kLatin;
  ranges[1].chardata_for_range = packed.data() + kAscii;
  static int extra[kExtraCount];
  std::copy(std::begin(kExtra), std::end(kExtra), extra);
  ranges[2].font_size = STBTT_POINT_SIZE(float(size));
  ranges[2].array_of_unicode_codepoints = extra;
  ranges[2].num_chars = kExtraCount;
  ranges[2].chardata_for_range = packed.data() + kAscii + kLatin;

  // Packing and the outline field take some milliseconds per atlas, and the HUD needs several at
  // launch: the content cache keeps each one from an earlier launch.
  const ContentCache* cache = ContentCache::shared();
  char entry[96] = {};
  if (cache) {
    const uint64_t salt = f->hash ^ (uint64_t(size) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(total) << 40) ^
                          (uint64_t(FontAtlas::kRimMargin) << 56) ^ uint64_t(FontAtlas::kRimRange * 16);
    std::snprintf(entry, sizeof entry, "font-%016llx", static_cast<unsigned long long>(salt));
    CacheNote note;
    if (auto payload = cache->read(entry, &note)) {
      if (readAtlas(*payload, f->hash, size, total, *atlas)) {
        atlas->texture->name = "font:" + key + "@" + std::to_string(size);
        FontAtlas* raw = atlas.get();
        atlases_[{key, size}] = std::move(atlas);
        return raw;
      }
      note = {true, "content cache " + cache->pathOf(entry).string() + ": not this font's atlas; making it again"};
    }
    ContentCache::log(note);
  }

  // Atlas sizes are tried in order of area, w x w/2 then w x w, from what the glyphs' boxes and
  // their spacing need (and a share more, as packing leaves gaps); a pack that does not fit tries
  // the next size.
  const int M = FontAtlas::kRimMargin, pad = 2 * M + 1;
  double need = 0;
  auto addBox = [&](int cp) {
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBox(&f->info, cp, atlas->scale_, atlas->scale_, &x0, &y0, &x1, &y1);
    need += double(x1 - x0 + pad) * double(y1 - y0 + pad);
  };
  for (int cp = 32; cp < 127; ++cp) addBox(cp);
  for (int cp = 160; cp < 256; ++cp) addBox(cp);
  for (int cp : kExtra) addBox(cp);
  need = need * 1.15 + double(2 * M) * double(2 * M);
  int w = 64, h = 32;
  auto grow = [&] {
    if (h < w) h = w;
    else h = (w *= 2) / 2;
  };
  while (double(w) * double(h) < need) grow();
  std::vector<unsigned char> pixels;
  for (;; grow()) {
    pixels.assign(size_t(w) * size_t(h), 0);
    stbtt_pack_context pc;
    // Packed inside a border of M pixels, so a grown quad at the atlas's edge stays inside it.
    if (!stbtt_PackBegin(&pc, pixels.data() + size_t(M) * size_t(w) + size_t(M), w - 2 * M, h - 2 * M, w, pad, nullptr))
      return nullptr;
    stbtt_PackSetOversampling(&pc, 1, 1);
    int ok = stbtt_PackFontRanges(&pc, f->bytes.data(), 0, ranges, 3);
    stbtt_PackEnd(&pc);
    if (ok || w >= 4096) break;
  }

  atlas->chars_.resize(size_t(total));
  for (int i = 0; i < total; ++i) {
    const stbtt_packedchar& p = packed[size_t(i)];
    const auto m = uint16_t(M);
    atlas->chars_[size_t(i)] = {uint16_t(p.x0 + m), uint16_t(p.y0 + m), uint16_t(p.x1 + m), uint16_t(p.y1 + m),
                                p.xoff, p.yoff, p.xadvance, p.xoff2, p.yoff2};
  }
  auto img = std::make_shared<Image>();
  img->name = "font:" + key + "@" + std::to_string(size);
  img->width = w;
  img->height = h;
  img->repeat = false;
  img->keepPixels = false;  // only the renderer reads an atlas; its GPU copy is all a frame needs
  img->rgba.resize(size_t(w) * size_t(h) * 4);
  const std::vector<float> outside = outsideDistance(pixels, w, h);
  for (size_t i = 0; i < pixels.size(); ++i) {
    unsigned char c = pixels[i];
    float field = 1.0f - std::clamp(outside[i], 0.0f, FontAtlas::kRimRange) / FontAtlas::kRimRange;
    img->rgba[i * 4 + 0] = c;
    img->rgba[i * 4 + 1] = uint8_t(std::lround(field * 255.0f));
    img->rgba[i * 4 + 2] = c;
    img->rgba[i * 4 + 3] = c;
  }
  img->version = 1;
  atlas->texture = img;
  if (cache) {
    CacheNote note;
    if (!cache->write(entry, writeAtlas(f->hash, size, *atlas), &note)) ContentCache::log(note);
  }
  FontAtlas* raw = atlas.get();
  atlases_[{key, size}] = std::move(atlas);
  return raw;
}

}  // namespace sf
