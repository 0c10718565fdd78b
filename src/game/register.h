// Registers every component type and static holder of the game with the engine.
#pragma once

namespace sf {
class TypeRegistry;
}

void registerGameTypes(sf::TypeRegistry& r);

/// Puts the statics that outlive scene loads (the game's design keeps its run-wide values in them:
/// health, counters, the mission in play, the menus' switches) back as a fresh run has them. The
/// test fixture calls it before each test and the soak between passes, so neither depends on order.
void resetGameStatics();
