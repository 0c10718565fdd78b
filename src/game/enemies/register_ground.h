// Registration of the ground and sea enemies, their routes and the scene props.
#pragma once

namespace sf {
class TypeRegistry;
}

void registerGroundEnemyTypes(sf::TypeRegistry& r);
