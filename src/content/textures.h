// Textures made in code: surface patterns for models and buildings, burnt variants for damaged
// vehicles, soft sprites for particles and plain shapes for the HUD. All tile unless noted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/math.h"

namespace sf::content {

/// A blank image filled with one colour.
Image makeSolid(int size, Color c);
/// Grey fractal noise between `lo` and `hi` brightness.
Image makeNoise(int size, uint32_t seed, float lo = 0.55f, float hi = 1.0f, int cells = 8);
/// Diagonal stripes of two colours, `count` stripe pairs across.
Image makeStripes(int size, Color a, Color b, int count = 4);
/// Camouflage of four colours from thresholded noise layers (darkest last).
Image makeCamouflage(int size, const Color colors[4], uint32_t seed);
/// Metal plates with panel seams and rivets over a base colour.
Image makeMetal(int size, Color base, uint32_t seed);
/// A facade: wall colour with a grid of `cols` x `rows` windows.
Image makeWindows(int size, Color wall, Color glass, int cols, int rows, uint32_t seed);
/// Horizontal courses of blocks (sandstone, brick).
Image makeBlocks(int size, Color base, int courses, uint32_t seed);
/// Wooden planks or steel deck boards along v.
Image makePlanks(int size, Color base, int boards, uint32_t seed);
/// The burnt look of `src`: charred, sooty, darker, with rust; same size and flags.
Image makeBurnt(const Image& src, uint32_t seed);
/// A soft round sprite: white, alpha falling off from the centre (`hardness` 0 soft .. 1 hard).
Image makeSoftSprite(int size, float hardness);
/// A lumpy puff of smoke: white with a noisy alpha.
Image makeSmokeSprite(int size, uint32_t seed);
/// A bright four-pointed flare for sparks and muzzle flashes.
Image makeFlareSprite(int size);
/// A ring or disc outline for HUD markers (`thickness` in pixels; 0 fills it).
Image makeCircle(int size, float thickness, Color c);

/// Registers every built-in texture by name. Models use: "white", "noise", "stripes", "hazard",
/// "camo_green", "camo_desert", "camo_snow", "camo_navy", "metal", "metal_dark", "hull_grey",
/// "windows", "windows_sand", "sandstone", "plaster", "bark", "leaf", "rock", "deck", "glass",
/// "rotor_blur", "terrain_detail"; each of the vehicle surfaces also has "<name>_burnt".
/// Particles: "particle_soft", "particle_smoke", "particle_flare". HUD: "ui_white", "ui_bar_bg",
/// "ui_bar_fill", "ui_crosshair", "ui_radar", "ui_dot", "ui_circle", "ui_panel", "ui_button".
void registerTextures();
/// The textures registerTextures() registers, named, in the order it registers them.
std::vector<Image> makeBuiltinTextures();

}  // namespace sf::content
