// The friendly base's components: its health pool, its buildings and the gunships that raid it.
#pragma once

#include "platform/types.h"

void registerBaseTypes(sf::TypeRegistry& r);
