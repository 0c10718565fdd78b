// The menus' own images, drawn in code: rounded buttons and cards, the lock, the damage vignette,
// and the level select's pictures of the places.
#pragma once

void registerMenuTextures();
