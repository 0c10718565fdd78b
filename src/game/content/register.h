// The content components: a scene's music and ambience, the level pictures; with their saved fields.
#pragma once

namespace sf {
class TypeRegistry;
}

void registerContentTypes(sf::TypeRegistry& r);
