// The built-in procedural content: call once at start-up (and in tests) before scenes load.
#pragma once

namespace sf::content {

/// Registers every built-in mesh and texture in the asset registries (idempotent: re-registers).
void registerBuiltinContent();

}  // namespace sf::content
