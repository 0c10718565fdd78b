// Registers the built-in meshes and textures.
#include "content/content.h"

#include "content/meshes.h"
#include "content/textures.h"

namespace sf::content {

void registerBuiltinContent() {
  registerMeshes();
  registerTextures();
}

}  // namespace sf::content
