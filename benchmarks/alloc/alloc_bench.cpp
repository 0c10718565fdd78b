// Heap allocations of a live mission's steady frames: mission 7 flown by the autopilot with the
// objective panel closed and the clock running, the offscreen renderer drawing. Every allocator is
// counted (malloc, calloc, realloc, the aligned forms, and so operator new, which calls malloc) and
// each allocation is put to a part: the code that asked for it, read from its call stack (Bullet,
// OpenAL, the system's GL driver by library; our own code by the engine's profile bucket, with the
// objects that game code creates through instantiate() apart).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>
#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "app/options.h"
#include "engine/engine.h"
#include "game/state/GlobalEngine.h"
#include "game/ui/AllGUI.h"
#include "tests/support/game_world.h"

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

using namespace sf;

namespace {

// The parts an allocation is put to.
enum Part : int { kEngine, kGame, kCreated, kGui, kAudio, kOpenAl, kPhysics, kRenderer, kDriver, kPilot, kOther, kParts };
const char* const kPartNames[kParts] = {"engine", "game", "game: objects it creates", "GUI", "audio",
                                        "audio: inside OpenAL Soft",
                                        "physics (incl. Bullet)", "renderer", "driver (GL, SDL, LLVM)",
                                        "autopilot (the benchmark's pilot)", "other modules"};

std::atomic<bool> g_counting{false};
pthread_t g_main;
long g_counts[kParts];
std::atomic<long> g_otherThreads{0};  // allocations on threads other than the engine's
thread_local bool t_inside = false;
const void* g_exeBase = nullptr;
int g_moduleParts[64];  // profile bucket - kFirstModule -> part

bool nameHas(const char* path, const char* s) { return path && std::strstr(path, s); }

// The part of one allocation on the engine's thread, from its call stack: the first frame outside
// the C and C++ runtimes decides by the library it lies in; in our own code, by the profile bucket.
int classify(void* caller) {
  void* frames[32];
  int n = backtrace(frames, 32);
  // From the allocator's caller on (the frames before it are this counter's own).
  int from = 0;
  while (from < n && frames[from] != caller) ++from;
  if (from == n) frames[0] = caller, n = 1, from = 0;
  for (int i = from; i < n; ++i) {
    Dl_info info{};
    if (!dladdr(frames[i], &info)) continue;
    const char* lib = info.dli_fname;
    if (info.dli_fbase == g_exeBase) {
      Engine* e = Engine::current();
      if (!e) return kEngine;
      const FrameProfile& p = e->profile();
      if (p.creating > 0) return kCreated;
      if (p.bucket == FrameProfile::kEngine) return kEngine;
      if (p.bucket == FrameProfile::kGame) return kGame;
      const int m = p.bucket - FrameProfile::kFirstModule;
      return m >= 0 && m < 64 ? g_moduleParts[m] : kOther;
    }
    if (nameHas(lib, "libc.so") || nameHas(lib, "libstdc++") || nameHas(lib, "libgcc_s") || nameHas(lib, "libm.so"))
      continue;
    if (nameHas(lib, "libBullet") || nameHas(lib, "libLinearMath")) return kPhysics;
    if (nameHas(lib, "libopenal")) return kOpenAl;
    return kDriver;
  }
  return kOther;
}

void countOne(void* caller) {
  if (!g_counting.load(std::memory_order_relaxed) || t_inside) return;
  if (!pthread_equal(pthread_self(), g_main)) {
    ++g_otherThreads;
    return;
  }
  t_inside = true;
  const int part = classify(caller);
  ++g_counts[part];
  // SKYFANG_ALLOC_TRACE=<part number> prints the call stack of each allocation put to that part.
  static const char* trace = std::getenv("SKYFANG_ALLOC_TRACE");
  if (trace && std::atoi(trace) == part) {
    void* frames[32];
    backtrace_symbols_fd(frames, backtrace(frames, 32), 2);
    std::fputs("--\n", stderr);
  }
  t_inside = false;
}

}  // namespace

extern "C" {
void* malloc(size_t n) {
  countOne(__builtin_return_address(0));
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t s) {
  countOne(__builtin_return_address(0));
  return __libc_calloc(n, s);
}
void* realloc(void* p, size_t n) {
  countOne(__builtin_return_address(0));
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
void* memalign(size_t a, size_t n) {
  countOne(__builtin_return_address(0));
  return __libc_memalign(a, n);
}
void* aligned_alloc(size_t a, size_t n) {
  countOne(__builtin_return_address(0));
  return __libc_memalign(a, n);
}
int posix_memalign(void** out, size_t a, size_t n) {
  countOne(__builtin_return_address(0));
  void* p = __libc_memalign(a, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void* valloc(size_t n) {
  countOne(__builtin_return_address(0));
  return __libc_memalign(size_t(sysconf(_SC_PAGESIZE)), n);
}
}

namespace {

constexpr double kDt = 1.0 / 60;

void BM_LiveMissionAllocationsPerSteadyFrame(benchmark::State& st) {
  g_main = pthread_self();
  Dl_info self{};
  dladdr(reinterpret_cast<void*>(&classify), &self);
  g_exeBase = self.dli_fbase;
  void* warm[4];
  backtrace(warm, 4);  // its first call loads the unwinder
  // The software rasteriser in the calling thread, so its allocations show by their call stacks.
  setenv("LP_NUM_THREADS", "0", 1);
  auto e = test::realGame(/*render=*/true);
  AppOptions o;
  o.bot = true;
  o.mission = 7;
  wireBot(*e, o);
  for (int i = 0; i < 64; ++i) g_moduleParts[i] = kOther;
  for (size_t i = 0; i < e->modules().size() && i < 64; ++i) {
    const std::string n = e->modules()[i]->moduleName();
    g_moduleParts[i] = n == "physics" ? kPhysics : n == "video" ? kRenderer : n == "gui" ? kGui : n == "audio" ? kAudio
                     : n == "bot pilot" ? kPilot : n == "input" || n == "device" ? kEngine : kOther;
  }
  GlobalEngine::currentScene = 7;
  e->loadFirstScene("Loading");
  // Into the flight: the mission's scene loaded, the autopilot has pressed START MISSION.
  int frames = 0;
  auto flying = [&] {
    Object* root = findObject("UI Root");
    AllGUI* g = root ? root->getComponent<AllGUI>() : nullptr;
    Object* panel = g ? g->objpanel.get() : nullptr;
    return g && panel && !panel->activeInHierarchy() && time::scale() > 0 && !g->missionOver();
  };
  while (!flying() && frames < 3600) e->runFrame(kDt), ++frames;
  if (!flying()) {
    st.SkipWithError("mission 7 never took off");
    return;
  }
  for (int i = 0; i < 300; ++i) e->runFrame(kDt);  // past the first seconds' one-time growth
  FrameProfile& p = e->profile();
  p.on = true;
  p.enter(FrameProfile::kEngine);
  e->runFrame(kDt);  // the profile's own table grows once
  std::fill(std::begin(g_counts), std::end(g_counts), 0);
  g_otherThreads = 0;
  long counted = 0;
  for (auto _ : st) {
    if (!flying()) break;  // cleared or lost: no longer a steady flight
    p.enter(FrameProfile::kEngine);
    g_counting = true;
    e->runFrame(kDt);
    g_counting = false;
    ++counted;
  }
  p.on = false;
  if (counted == 0) {
    st.SkipWithError("the flight ended before a frame was counted");
    return;
  }
  const double n = double(counted);
  std::printf("live allocations per steady frame, mission 7 (%s) flown by the autopilot, %ld frames:\n",
              sceneName().c_str(), counted);
  for (int i = 0; i < kParts; ++i) {
    std::printf("  %-36s %8.2f\n", kPartNames[i], double(g_counts[i]) / n);
    st.counters[kPartNames[i]] = double(g_counts[i]) / n;
  }
  std::printf("  %-36s %8.2f\n", "other threads", double(g_otherThreads.load()) / n);
  std::fflush(stdout);
}
BENCHMARK(BM_LiveMissionAllocationsPerSteadyFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
