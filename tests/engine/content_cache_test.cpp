// The content cache: entries come back as written, and anything else in their place (a damaged
// file, another build's, a folder) is refused with one line naming the file, then made again.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/content_cache.h"
#include "support/worlds.h"

using namespace sf;

namespace {

std::vector<uint8_t> payload(size_t n) {
  std::vector<uint8_t> p(n);
  for (size_t i = 0; i < n; ++i) p[i] = uint8_t(i * 31 + 7);
  return p;
}

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

TEST(ContentCache, DamagedOrForeignEntriesAreRefusedWithOneLineAndMadeAgain) {
  struct Case {
    const char* what;
    void (*spoil)(const std::filesystem::path& file);
    bool warning;   // false: an entry of another build, expected after an update
    const char* says;
  } cases[] = {
      {"truncated", [](const std::filesystem::path& f) { writeAll(f, readAll(f).substr(0, 100)); }, true, "truncated"},
      {"a flipped payload bit",
       [](const std::filesystem::path& f) {
         std::string b = readAll(f);
         b[b.size() - 10] ^= 4;
         writeAll(f, b);
       },
       true, "checksum"},
      {"empty", [](const std::filesystem::path& f) { writeAll(f, ""); }, true, "bad header"},
      {"not ours", [](const std::filesystem::path& f) { writeAll(f, "{\"objects\": []}"); }, true, "bad header"},
      {"header only", [](const std::filesystem::path& f) { writeAll(f, readAll(f).substr(0, 12)); }, true, "truncated header"},
      {"a folder",
       [](const std::filesystem::path& f) {
         std::filesystem::remove(f);
         std::filesystem::create_directory(f);
       },
       true, "not a regular file"},
      {"another build's",
       [](const std::filesystem::path& f) {
         ContentCache other(f.parent_path(), "0123456789abcdef0123");
         ASSERT_TRUE(other.write("entry", payload(500)));
       },
       false, "another build"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    ContentCache cache(dir.path() / "cache", "feedbeef");
    const auto data = payload(5000);
    ASSERT_TRUE(cache.write("entry", data));
    CacheNote note;
    auto back = cache.read("entry", &note);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, data);
    EXPECT_TRUE(note.text.empty());

    const auto file = cache.pathOf("entry");
    c.spoil(file);
    EXPECT_FALSE(cache.read("entry", &note));
    EXPECT_EQ(note.warning, c.warning);
    EXPECT_NE(note.text.find(file.string()), std::string::npos) << note.text;
    EXPECT_NE(note.text.find(c.says), std::string::npos) << note.text;
    EXPECT_EQ(note.text.find('\n'), std::string::npos);

    // Made again: the next write replaces whatever was there (the folder stays, and says so).
    if (std::filesystem::is_directory(file)) {
      EXPECT_FALSE(cache.write("entry", data, &note));
      EXPECT_TRUE(note.warning);
      continue;
    }
    ASSERT_TRUE(cache.write("entry", data));
    back = cache.read("entry", &note);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, data);
  }
}

TEST(ContentCache, TakesPlainNamesOnlyAndNothingWithoutABuildKey) {
  test::TempDir dir;
  ContentCache cache(dir.path() / "cache", "feedbeef");
  for (const char* name : {"", "../escape", "a/b", "with space", ".hidden"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(cache.pathOf(name).empty());
    EXPECT_FALSE(cache.write(name, payload(10)));
    EXPECT_FALSE(cache.read(name));
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "escape.bin"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "cache"));

  ContentCache keyless(dir.path() / "cache", "");
  EXPECT_FALSE(keyless.write("entry", payload(10)));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "cache"));

  // The game's own key: a real build id of the program, so every rebuild starts a fresh cache.
  EXPECT_GE(ContentCache::buildKey().size(), 16u);
  EXPECT_EQ(ContentCache::buildKey().find_first_not_of("0123456789abcdef"), std::string::npos);
}
