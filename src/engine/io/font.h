// DejaVu fonts through stb_truetype: one glyph atlas per font and pixel size, rasterised at that
// size so text stays crisp; kerning from the font.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets.h"

namespace sf {

struct FontFile;

struct GlyphQuad {
  float x0, y0, x1, y1;  // pixels, y down, relative to the pen on the baseline
  float u0, v0, u1, v1;
};

class FontAtlas {
 public:
  // Outlines: glyphs lie at least kRimMargin pixels from the atlas's edge and 2 kRimMargin + 1
  // from each other, and the green channel holds how far each texel lies outside its glyph, 255
  // on the glyph down to 0 at kRimRange pixels. A quad grown by up to kRimMargin then reads only
  // its own glyph's field, so an outline of up to kRimMargin - 0.5 pixels is drawn with the glyph
  // in one quad.
  static constexpr int kRimMargin = 3;
  static constexpr float kRimRange = 4;
  Texture texture;   // coverage in red, blue and alpha; the outline field in green
  float size = 0;    // em size in pixels
  float ascent = 0;  // pixels above the baseline
  float descent = 0; // pixels below it (positive)
  float lineHeight = 0;
  /// The quad of `cp` for a pen at the origin, grown by `grow` pixels on every side (at most
  /// kRimMargin), and its advance; false for a blank glyph.
  bool glyph(uint32_t cp, GlyphQuad& q, float& advance, float grow = 0) const;
  float advance(uint32_t cp) const;
  float kern(uint32_t a, uint32_t b) const;

 private:
  friend class FontCache;
  struct Packed {
    uint16_t x0, y0, x1, y1;
    float xoff, yoff, xadvance, xoff2, yoff2;
  };
  const Packed* find(uint32_t cp) const;
  std::vector<Packed> chars_;  // ASCII, Latin-1, then the extra code points
  const FontFile* file_ = nullptr;
  float scale_ = 0;  // font units to pixels
};

class FontCache {
 public:
  FontCache();
  ~FontCache();
  /// Where <name>.ttf is looked for first (then the system's DejaVu folder).
  void setDataDir(std::filesystem::path dir) { dataDir_ = std::move(dir); }
  /// The atlas of `font` at `pixelSize` (rounded, 4..160), or null when no font can be loaded.
  FontAtlas* get(std::string_view font, float pixelSize);
  /// Atlases built so far (dumps, tests).
  size_t atlasCount() const { return atlases_.size(); }

 private:
  const FontFile* file(std::string_view name);
  static std::vector<uint8_t> writeAtlas(uint64_t fontHash, int size, const FontAtlas& a);
  static bool readAtlas(const std::vector<uint8_t>& payload, uint64_t fontHash, int size, int glyphs, FontAtlas& a);
  std::filesystem::path dataDir_;
  std::map<std::string, std::unique_ptr<FontFile>, std::less<>> files_;
  std::map<std::string, bool, std::less<>> failed_;
  std::map<std::pair<std::string, int>, std::unique_ptr<FontAtlas>> atlases_;
};

/// Decodes one UTF-8 code point at `i` and advances it; malformed bytes read as U+FFFD.
uint32_t nextCodepoint(std::string_view s, size_t& i);

}  // namespace sf
