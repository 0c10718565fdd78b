// Every game subsystem lists its own types in <folder>/register.cpp; this only calls those lists.
#include "game/register.h"

namespace sf {
class TypeRegistry;
}

void registerStateTypes(sf::TypeRegistry& r);
void registerPlayerTypes(sf::TypeRegistry& r);

void registerGameTypes(sf::TypeRegistry& r) {
  registerStateTypes(r);
  registerPlayerTypes(r);
}
