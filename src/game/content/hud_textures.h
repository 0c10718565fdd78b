// The HUD's own images, drawn in code: crosshair, lock-on markers, health-bar pieces.
#pragma once

void registerHudTextures();
/// Materials of the game's own effects (tracers).
void registerGameMaterials();
