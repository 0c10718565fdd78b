// The settings screen and the combat cues, with their saved fields and methods by name.
#pragma once

namespace sf {
class TypeRegistry;
}

void registerSettingsTypes(sf::TypeRegistry& r);
