// Wires the input and audio modules and component types into the engine.
#include "app/options.h"
#include "engine/engine.h"

namespace sf {

void wireInputAudio(Engine& e, const AppOptions& o) {
  (void)e;
  (void)o;
}

}  // namespace sf
