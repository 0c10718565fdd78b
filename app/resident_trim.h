// Keeps the resident memory to what the game uses: a software GL driver maps its shader compiler
// (tens of MB of code) and touches it while shaders compile, then hardly again.
#pragma once

#include <memory>
#include <string_view>

#include "platform/module.h"

namespace sf {

struct DroppedPages {
  int mappings = 0;  // mappings whose pages were let go
  double mb = 0;     // their resident size before, MB
};

/// Lets go of the resident pages of this process's private, read-only file mappings whose file
/// name starts with `fileNamePrefix` and that hold no page of their own (nothing written, nothing
/// relocated): they are the file's pages, which the kernel maps back from the file when touched.
DroppedPages dropCleanFilePages(std::string_view fileNamePrefix);

/// A module that, a few frames into each scene (its shaders compiled by then) and every few hundred
/// frames after, lets go of the GL driver's compiler pages; after a load also of the heap's free pages.
/// Null where there is nothing to trim (the browser).
std::unique_ptr<EngineModule> makeResidentTrimmer();

}  // namespace sf
