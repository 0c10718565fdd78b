// Images of the mission HUD rig, drawn in code: the radar's disc, blip and heading arrow, and the
// old-style pause and exit buttons.
#pragma once

void registerHudRigTextures();
