// The menus' own images, drawn in code: rounded buttons and cards, the lock, the damage vignette.
#pragma once

void registerMenuTextures();
