// The components that choose a scene's music and ambience, with their saved fields.
#pragma once

namespace sf {
class TypeRegistry;
}

void registerSoundTypes(sf::TypeRegistry& r);
