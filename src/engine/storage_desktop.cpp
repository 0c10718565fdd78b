/*
 * Gives the preference files their Linux file calls and reads the running program's build id from
 * its own loaded image. A replacement is made durable by syncing the folder, and a rename that
 * must not overwrite falls back to a hard link where the file system lacks the flag.
 */
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/storage.h"

namespace sf::prefs {
namespace {

// Returning nonzero ends dl_iterate_phdr, so the later shared libraries are not visited.
int findBuildId(struct dl_phdr_info* info, size_t, void* out) {
  // The first object listed is the program itself.
  auto* key = static_cast<std::string*>(out);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_NOTE) continue;
    const auto* p = reinterpret_cast<const uint8_t*>(info->dlpi_addr + ph.p_vaddr);
    size_t left = ph.p_memsz;
    while (left >= sizeof(ElfW(Nhdr))) {
      const auto* nh = reinterpret_cast<const ElfW(Nhdr)*>(p);
      // Name and descriptor are padded to 4 bytes: a 4-byte name and a 20-byte id take 12 + 4 + 20
      // = 36 bytes.
      size_t nameLen = (nh->n_namesz + 3) & ~size_t(3), descLen = (nh->n_descsz + 3) & ~size_t(3);
      size_t total = sizeof(ElfW(Nhdr)) + nameLen + descLen;
      if (total > left) break;
      const char* name = reinterpret_cast<const char*>(p + sizeof(ElfW(Nhdr)));
      if (nh->n_type == NT_GNU_BUILD_ID && nh->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
        const uint8_t* d = p + sizeof(ElfW(Nhdr)) + nameLen;
        static const char* hex = "0123456789abcdef";
        for (uint32_t k = 0; k < nh->n_descsz; ++k) {
          *key += hex[d[k] >> 4];
          *key += hex[d[k] & 15];
        }
        return 1;
      }
      p += total;
      left -= total;
    }
  }
  return 1;  // only the program is asked
}

}  // namespace


void makeRenameDurable(const std::filesystem::path& dir) {
  // The rename is an entry in the folder, so the folder itself is synced.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

int renameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Other errors, EEXIST among them, go to the caller with errno intact.
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without it: a hard link never replaces either.
  if (::link(from.c_str(), to.c_str()) != 0) return -1;
  ::unlink(from.c_str());
  return 0;
}

std::string programBuildId() {
  std::string k;
  dl_iterate_phdr(findBuildId, &k);
  return k;
}

}  // namespace sf::prefs
