// "--soak N": the campaign soak, played through the menus by the pointer and keys of the input
// module, with the figures it reports read from /proc and the engine's log.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/soak.h"

#include "app/options.h"
#include "engine/engine.h"
#include "engine/io/input_module.h"
#include "engine/log.h"
#include "engine/world.h"
#include "game/bot/CampaignRunner.h"
#include "game/register.h"
#include "game/state/GlobalEngine.h"

namespace sf {

// Supplies the soak with its hands: a set of callbacks over the engine, given to a CampaignRunner
// module that is added only when the soak count is above zero. The input callbacks look up the
// current InputModule at each call and do nothing without one. Others hold the engine by
// reference, so it must outlive them.
double procMemoryMb(const char* field) {
  std::ifstream in("/proc/self/status");
  const std::string key = std::string(field) + ":";
  std::string line;
  // The number is parsed up to its unit: "VmRSS:  20480 kB" gives 20480 / 1024 = 20 MB.
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
  return 0;
}

SoakHands soakHands(Engine& e) {
  SoakHands h;
  h.pointer = [](Vec2 p, bool down) {
    if (InputModule* in = InputModule::current()) {
      in->pointerMoved(p);
      in->pointerButton(0, down);
    }
  };
  h.key = [](Key k, bool down) {
    if (InputModule* in = InputModule::current()) in->keyEvent(k, down);
  };
  h.residentMb = [] { return procMemoryMb("VmRSS"); };
#ifdef __EMSCRIPTEN__
  h.heapMb = [] { return double(mallinfo().uordblks) / (1024.0 * 1024.0); };  // its dlmalloc has no mallinfo2
#else
  h.heapMb = [] { return double(mallinfo2().uordblks) / (1024.0 * 1024.0); };
#endif
  h.liveObjects = [&e] { return e.world().objectCount(); };
  h.wallSeconds = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  h.logLines = [&e](LogLevel l) { return e.logger().written(l); };
  h.report = [](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  };
  h.finish = [&e](int code) { e.requestQuit(code); };
  h.resetStatics = [] {
    // The main menu showing has read the switches and the highest mission from the progress
    // file, as a fresh run's would: those stay.
    const bool sound = GlobalEngine::soundEnable, music = GlobalEngine::musicEnable;
    const int maxLevel = GlobalEngine::maxLevel;
    resetGameStatics();
    GlobalEngine::soundEnable = sound;
    GlobalEngine::musicEnable = music;
    GlobalEngine::maxLevel = maxLevel;
  };
  return h;
}

void wireSoak(Engine& e, const AppOptions& o) {
  if (o.soak <= 0) return;
  CampaignPlan plan;
  plan.passes = o.soak;
  e.addModule(std::make_unique<CampaignRunner>(plan, soakHands(e)));
}

}  // namespace sf
