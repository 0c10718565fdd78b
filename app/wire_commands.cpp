// The scenario commands of every area, registered before any module starts, so a script is parsed
// (and a bad one refused) before a window opens.
#include "app/options.h"
#include "backends/sdl_gl/window.h"
#include "engine/io/io.h"
#include "engine/script.h"

namespace sf {

void registerScriptCommands() {
  registerCoreCommands();
  registerVideoCommands();
  registerIoCommands();
}

}  // namespace sf
