// Letting go of clean file pages: only read-only private mappings of the named files, never a
// page the process wrote, and what is read afterwards is still the file.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "app/resident_trim.h"
#include "support/worlds.h"

using namespace sf;

namespace {

constexpr size_t kPage = 4096, kPages = 64, kBytes = kPage * kPages;

uint8_t pattern(size_t i) { return uint8_t(i * 7 + i / kPage); }

// The resident kB of the mapping that starts at `at`, from /proc/self/smaps (-1: no such mapping).
long residentKb(const void* at) {
  std::ifstream in("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    unsigned long from = 0, to = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2) {  // a mapping's first line
      inside = from == reinterpret_cast<unsigned long>(at);
      continue;
    }
    long kb = 0;
    if (inside && std::sscanf(line.c_str(), "Rss: %ld kB", &kb) == 1) return kb;
  }
  return -1;
}

struct Mapped {
  uint8_t* p = nullptr;
  Mapped(const std::filesystem::path& file, int prot) {
    int fd = open(file.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    void* m = mmap(nullptr, kBytes, prot, MAP_PRIVATE, fd, 0);
    close(fd);
    EXPECT_NE(m, MAP_FAILED);
    p = static_cast<uint8_t*>(m);
  }
  ~Mapped() { munmap(p, kBytes); }
  unsigned sum() const {
    unsigned s = 0;
    for (size_t i = 0; i < kBytes; i += 512) s += p[i];
    return s;
  }
};

TEST(ResidentTrim, DropsOnlyUnwrittenReadOnlyPagesOfTheNamedFiles) {
  test::TempDir dir;
  std::string bytes(kBytes, '\0');
  for (size_t i = 0; i < kBytes; ++i) bytes[i] = char(pattern(i));
  for (const char* name : {"libtrimtest-code.so", "libtrimtest-relocated.so", "other.so"})
    std::ofstream(dir.path() / name, std::ios::binary) << bytes;

  Mapped code(dir.path() / "libtrimtest-code.so", PROT_READ);
  // Written once (as relocations are), then read-only: its pages are the process's own.
  Mapped relocated(dir.path() / "libtrimtest-relocated.so", PROT_READ | PROT_WRITE);
  for (size_t i = 0; i < kBytes; i += kPage) relocated.p[i] = 0xAB;
  ASSERT_EQ(mprotect(relocated.p, kBytes, PROT_READ), 0);
  Mapped other(dir.path() / "other.so", PROT_READ);
  const unsigned codeSum = code.sum(), otherSum = other.sum();
  const long otherKb = residentKb(other.p);
  ASSERT_GT(residentKb(code.p), 0);
  ASSERT_GT(otherKb, 0);

  const DroppedPages d = dropCleanFilePages("libtrimtest");
  EXPECT_EQ(d.mappings, 1);
  EXPECT_GT(d.mb, 0.0);
  EXPECT_EQ(residentKb(code.p), 0);
  EXPECT_EQ(residentKb(other.p), otherKb);
  EXPECT_GE(residentKb(relocated.p), long(kBytes / 1024));

  // Read again: the file's bytes come back; the written pages kept what was written.
  EXPECT_EQ(code.sum(), codeSum);
  for (size_t i = 0; i < kBytes; i += 997) ASSERT_EQ(code.p[i], pattern(i)) << i;
  for (size_t i = 0; i < kBytes; i += kPage) ASSERT_EQ(relocated.p[i], 0xAB) << i;
  EXPECT_EQ(relocated.p[1], pattern(1));
  EXPECT_EQ(other.sum(), otherSum);
}

}  // namespace
