// The scene loader on arbitrary bytes: a load either builds the scene or throws LoadError and keeps
// the scene it had; the game then runs a frame of whatever was built.
#include "engine/scene.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sf;
  fuzz::writeFile(fuzz::dataDir() / "scenes" / "Fuzz.json", data, size);
  Engine& e = fuzz::sharedEngine();
  try {
    e.scenes().loadNow("Fuzz");
  } catch (const LoadError&) {
    return 0;
  }
  e.runFrame(1.0 / 60.0);
  return 0;
}
