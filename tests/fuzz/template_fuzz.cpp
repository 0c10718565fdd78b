// Template copies on arbitrary bytes: a bad template is null and one log line, never a half-built
// object left in the world.
#include "engine/scene.h"
#include "engine/world.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sf;
  fuzz::writeFile(fuzz::dataDir() / "templates" / "fuzz_copy.json", data, size);
  auto e = fuzz::makeEngine();
  size_t before = e->world().roots().size();
  Object* o = e->scenes().instantiate("fuzz_copy", Vec3{0, 10, 0}, Quat{});
  if (!o && e->world().roots().size() != before) __builtin_trap();  // a failed copy left parts behind
  e->runFrame(1.0 / 60.0);
  // A second copy comes from the parsed template, as every copy after the first does in a mission.
  e->scenes().instantiate("fuzz_copy", Vec3{5, 10, 0}, Quat{});
  e->runFrame(1.0 / 60.0);
  return 0;
}
