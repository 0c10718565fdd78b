// The menu and HUD components' registration.
#pragma once

#include "platform/types.h"

void registerUiTypes(sf::TypeRegistry& r);
