// The player's damage overlay registration.
#pragma once

#include "platform/types.h"

void registerPlayerDamageTypes(sf::TypeRegistry& r);
