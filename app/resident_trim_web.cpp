// The browser build: WebAssembly memory never shrinks and there is no driver code mapped into it,
// so there is nothing to let go of.
#include "app/resident_trim.h"

namespace sf {

DroppedPages dropCleanFilePages(std::string_view) { return {}; }

std::unique_ptr<EngineModule> makeResidentTrimmer() { return nullptr; }

}  // namespace sf
