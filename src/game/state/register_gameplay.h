// The gameplay manager's registration.
#pragma once

#include "platform/types.h"

void registerGameplayTypes(sf::TypeRegistry& r);
