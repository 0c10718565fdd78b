// Registration of the damage, destruction and objective components.
#pragma once

namespace sf {
class TypeRegistry;
}

void registerDamageTypes(sf::TypeRegistry& r);
