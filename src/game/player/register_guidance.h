// Registration of the homing missiles' movers.
#pragma once

namespace sf {
class TypeRegistry;
}

void registerGuidanceTypes(sf::TypeRegistry& r);
