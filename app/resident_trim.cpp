// Letting go of resident pages the game no longer needs: see resident_trim.h.
#include "app/resident_trim.h"

#include <malloc.h>
#include <sys/mman.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <string>
#include <system_error>

#include "platform/engine.h"

namespace sf {

DroppedPages dropCleanFilePages(std::string_view fileNamePrefix) {
  struct Mapping {
    unsigned long from = 0, to = 0;
    bool candidate = false;
    long rssKb = 0, anonKb = 0;
  };
  DroppedPages out;
  auto finish = [&](const Mapping& m) {
    // A page written or relocated in a private mapping is the process's own copy: letting it go
    // would bring back the file's bytes in its place. Only untouched file pages go.
    if (!m.candidate || m.anonKb != 0 || m.rssKb == 0) return;
    if (madvise(reinterpret_cast<void*>(m.from), m.to - m.from, MADV_DONTNEED) != 0) return;
    ++out.mappings;
    out.mb += double(m.rssKb) / 1024.0;
  };
  std::ifstream in("/proc/self/smaps");
  std::string line;
  Mapping m;
  while (std::getline(in, line)) {
    unsigned long from = 0, to = 0;
    char perms[5] = {};
    int pathAt = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx %4s %*s %*s %*s %n", &from, &to, perms, &pathAt) == 3 && pathAt > 0) {
      finish(m);
      m = {};
      m.from = from;
      m.to = to;
      const std::string_view path = std::string_view(line).substr(size_t(pathAt));
      const size_t slash = path.rfind('/');
      const std::string_view file = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
      m.candidate = !file.empty() && file.substr(0, fileNamePrefix.size()) == fileNamePrefix && perms[0] == 'r' &&
                    perms[1] == '-' && perms[3] == 'p';
      continue;
    }
    long kb = 0;
    if (std::sscanf(line.c_str(), "Rss: %ld kB", &kb) == 1) m.rssKb = kb;
    else if (std::sscanf(line.c_str(), "Anonymous: %ld kB", &kb) == 1) m.anonKb = kb;
  }
  finish(m);
  return out;
}

namespace {

// Mesa's software drivers compile shaders with LLVM, whose code the kernel maps in large pieces as
// it runs: some 47 MB resident after start-up, of which a scene's later frames touch a few MB.
// New shader variants map back only the code they need.
constexpr std::string_view kDriverCompiler = "libLLVM";
// A scene's first frames compile most of its shader variants; by then they are done. What comes
// into sight later (smoke, fire, a new model) compiles a few more, so it goes again now and then.
constexpr int kFramesIntoScene = 30;
constexpr int kFramesBetween = 600;

// Reading the mappings and letting go of the pages takes some 10 ms, so it runs beside the frames.
class ResidentTrimmer : public EngineModule {
 public:
  const char* moduleName() const override { return "resident trim"; }
  void sceneLoaded(Engine&) override { frames_ = 0; }
  void endFrame(Engine&) override {
    if (pending_.valid() && pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      const DroppedPages d = pending_.get();
      if (d.mappings > 0) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "memory: let go of %.1f MB of the GL driver's compiler code", d.mb);
        log::debug(buf);
      }
    }
    ++frames_;
    const bool due = frames_ >= kFramesIntoScene && (frames_ - kFramesIntoScene) % kFramesBetween == 0;
    if (!due || pending_.valid()) return;
    try {
      pending_ = std::async(std::launch::async, [afterLoad = frames_ == kFramesIntoScene] {
        // A load frees much of what the scene before it held: what lies free inside the heap goes
        // back too (some 5 MB over a tour of the ten scenes; nothing in a single flight).
        if (afterLoad) malloc_trim(0);
        return dropCleanFilePages(kDriverCompiler);
      });
    } catch (const std::system_error&) {
      // No thread to spare: the pages stay until the next time.
    }
  }

 private:
  int frames_ = 0;
  std::future<DroppedPages> pending_;  // waited for when the module goes, before the window does
};

}  // namespace

std::unique_ptr<EngineModule> makeResidentTrimmer() { return std::make_unique<ResidentTrimmer>(); }

}  // namespace sf
