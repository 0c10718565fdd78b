// Registers the HUD components: radar, frame counter, screen scaling, old-style buttons.
#pragma once

namespace sf {
class TypeRegistry;
}

void registerHudTypes(sf::TypeRegistry& r);
