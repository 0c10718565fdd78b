// Registers the second touch-control driver.
#pragma once

namespace sf {
class TypeRegistry;
}

void registerTouchDriverTypes(sf::TypeRegistry& r);
