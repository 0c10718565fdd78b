// Registers the scripted combat set's components with the engine.
#pragma once

namespace sf {
class TypeRegistry;
}

void registerScriptedTypes(sf::TypeRegistry& r);
