// Registers every component type and static holder of the game with the engine.
#pragma once

namespace sf {
class TypeRegistry;
}

void registerGameTypes(sf::TypeRegistry& r);
