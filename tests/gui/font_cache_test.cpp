// Font atlases from the content cache: the same glyphs and texels as the ones made, and an entry
// that is not this font's atlas refused with one line and made again.
#include <gtest/gtest.h>

#include <tuple>

#include "engine/content_cache.h"
#include "engine/io/font.h"
#include "support/fixture.h"

using namespace sf;

namespace {

// The test builds one atlas with no cache set, then compares it texel by texel and glyph by glyph
// with atlases that pass through a shared content cache in a temporary directory. Each stage uses
// a new FontCache, so nothing held in memory can hide what was stored or read back.
class FontAtlasCache : public test::EngineFixture {
 protected:
  // The shared cache is global and points into the test's temporary directory, so it must not
  // outlive the test.
  void TearDown() override {
    ContentCache::setShared(nullptr);
    EngineFixture::TearDown();
  }
  // What a drawn label depends on: each glyph's quad and advance, and the atlas's texels.
  static void expectSame(const FontAtlas& a, const FontAtlas& b) {
    ASSERT_TRUE(a.texture && b.texture);
    EXPECT_EQ(a.texture->width, b.texture->width);
    EXPECT_EQ(a.texture->height, b.texture->height);
    EXPECT_EQ(a.texture->rgba, b.texture->rgba);
    EXPECT_EQ(a.texture->name, b.texture->name);
    EXPECT_EQ(a.texture->keepPixels, b.texture->keepPixels);
    // Besides ASCII this covers an accented letter and an arrow; both atlases must agree on
    // whether a glyph exists, not only on its shape.
    for (uint32_t cp : {uint32_t('A'), uint32_t('g'), uint32_t('0'), 0xE9u, 0x2190u}) {
      GlyphQuad qa{}, qb{};
      float da = 0, db = 0;
      ASSERT_EQ(a.glyph(cp, qa, da, 2), b.glyph(cp, qb, db, 2)) << cp;
      EXPECT_EQ(da, db) << cp;
      EXPECT_EQ(std::tie(qa.x0, qa.y0, qa.x1, qa.y1, qa.u0, qa.v0, qa.u1, qa.v1),
                std::tie(qb.x0, qb.y0, qb.x1, qb.y1, qb.u0, qb.v0, qb.u1, qb.v1))
          << cp;
    }
  }
};

TEST_F(FontAtlasCache, ACachedAtlasIsTheOneMadeAndADamagedOneIsMadeAgain) {
  start();
  test::TempDir dir;
  FontCache made;
  // Made before the shared cache is set, this is the reference for all later comparisons.
  const FontAtlas* fresh = made.get("DejaVuSans-Bold", 20);
  ASSERT_NE(fresh, nullptr);

  ContentCache::setShared(std::make_shared<ContentCache>(dir.path(), "feedbeef"));
  auto entries = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      if (e.path().extension() == ".bin") names.push_back(e.path().stem().string());
    return names;
  };
  FontCache storing;
  expectSame(*storing.get("DejaVuSans-Bold", 20), *fresh);
  ASSERT_EQ(entries().size(), 1u);
  FontCache reading;
  expectSame(*reading.get("DejaVuSans-Bold", 20), *fresh);
  FontCache other;
  other.get("DejaVuSans-Bold", 21);
  EXPECT_EQ(entries().size(), 2u) << "another size is another entry";

  const std::string warning = ": not this font's atlas; making it again";
  // The names are listed once, before any write, and both sizes are overwritten with 100 bytes
  // that are no atlas.
  for (const std::string& name : entries()) ContentCache::shared()->write(name, std::vector<uint8_t>(100, 7));
  FontCache damaged;
  expectSame(*damaged.get("DejaVuSans-Bold", 20), *fresh);
  // Two entries are damaged but only size 20 is asked for, hence one warning.
  EXPECT_EQ(logCount(warning), 1);
  FontCache again;
  expectSame(*again.get("DejaVuSans-Bold", 20), *fresh);
  // A count still at one means the entry was read back without complaint.
  EXPECT_EQ(logCount(warning), 1) << "the atlas made again was stored";
}

}  // namespace
