// Wires the video modules and component types into the engine.
#include "app/options.h"
#include "engine/engine.h"

namespace sf {

void wireVideo(Engine& e, const AppOptions& o) {
  (void)e;
  (void)o;
}

}  // namespace sf
