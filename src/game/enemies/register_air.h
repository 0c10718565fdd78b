// Registration of the enemy aircraft: attack helicopters, jets and their carrier launch.
#pragma once

namespace sf {
class TypeRegistry;
}

void registerAirEnemyTypes(sf::TypeRegistry& r);
