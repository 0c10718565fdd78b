// Template copies on arbitrary bytes: a bad template is null and one log line, never a half-built
// object left in the world.
#include <string>

#include "engine/scene.h"
#include "engine/world.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sf;
  // Parsed templates are kept by name, so each input gets a name of its own.
  static int n = 0;
  std::string name = "fuzz_copy_" + std::to_string(n++);
  auto file = fuzz::dataDir() / "templates" / (name + ".json");
  fuzz::writeFile(file, data, size);
  Engine& e = fuzz::sharedEngine();
  size_t before = e.world().roots().size();
  Object* o = e.scenes().instantiate(name, Vec3{0, 10, 0}, Quat{});
  if (!o && e.world().roots().size() != before) __builtin_trap();  // a failed copy left parts behind
  if (o) {
    e.runFrame(1.0 / 60.0);
    // A second copy comes from the parsed template, as every copy after the first does in a mission.
    e.scenes().instantiate(name, Vec3{5, 10, 0}, Quat{});
    e.runFrame(1.0 / 60.0);
    std::vector<ObjectId> copies(e.world().roots().begin() + long(before), e.world().roots().end());
    e.world().destroyRoots(copies);
  }
  std::filesystem::remove(file);
  return 0;
}
