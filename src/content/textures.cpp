// Procedural textures. Patterns tile (noise is evaluated with a period equal to its cell count), so
// they repeat cleanly across large surfaces.
#include "content/textures.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "content/noise.h"

namespace sf::content {
namespace {

// Every generator starts here: a square image of opaque white whose repeat flag keeps its default.
// Functions that draw a sprite clear that flag themselves before returning.
Image blank(int size) {
  Image im;
  im.width = im.height = size;
  im.rgba.assign(size_t(size) * size_t(size) * 4, 255);
  return im;
}

// Clamping first lets callers overshoot, as the metal and terrain patterns do, without the value
// wrapping round. The added half rounds to nearest, so 0.5 gives 127.5 + 0.5 = 128.
uint8_t byte(float f) { return uint8_t(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); }

// There is no bounds check, so x and y must lie inside the image. The size_t casts come before the
// multiplication to keep the index from overflowing an int.
void put(Image& im, int x, int y, Color c) {
  uint8_t* p = &im.rgba[(size_t(y) * size_t(im.width) + size_t(x)) * 4];
  p[0] = byte(c.r);
  p[1] = byte(c.g);
  p[2] = byte(c.b);
  p[3] = byte(c.a);
}

Color get(const Image& im, int x, int y) {
  const uint8_t* p = &im.rgba[(size_t(y) * size_t(im.width) + size_t(x)) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// Alpha is left alone, and a factor above 1 may push a channel past 1, which byte() later clamps.
Color scale(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Tileable noise at pixel (x, y) of an image `size` wide with `cells` noise cells across.
float tileNoise(int x, int y, int size, int cells, uint32_t seed, int octaves = 4) {
  // At x = size the coordinate would be exactly `cells`, the period passed to fbm2, so the right
  // edge continues into the left. With size 128 and 8 cells, one cell covers 16 pixels.
  float f = float(cells) / float(size);
  return fbm2(float(x) * f, float(y) * f, seed, octaves, cells);
}

Color rgb(uint32_t hex) { return {float((hex >> 16) & 255) / 255.0f, float((hex >> 8) & 255) / 255.0f, float(hex & 255) / 255.0f, 1}; }

}  // namespace

Image makeSolid(int size, Color c) {
  Image im = blank(size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) put(im, x, y, c);
  return im;
}

Image makeNoise(int size, uint32_t seed, float lo, float hi, int cells) {
  Image im = blank(size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // `hi` may exceed 1, as for terrain_detail (0.78 to 1.08). Noise above about 0.73 then lands
      // past 1 and put() flattens it to full white.
      float v = lo + (hi - lo) * tileNoise(x, y, size, cells, seed);
      put(im, x, y, {v, v, v, 1});
    }
  return im;
}

Image makeStripes(int size, Color a, Color b, int count) {
  Image im = blank(size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // One image width adds `count` to t, so a whole count leaves the fraction unchanged and the
      // stripes join across the edges. Colour a fills f from 0.25 to 0.75 and b the rest. With
      // size 64 and count 4 a pair spans 16 pixels: x + y = 8 gives f = 0.5, pure a, while x + y =
      // 4 gives f = 0.25, an even mix.
      float t = float(x + y) / float(size) * float(count);
      float f = t - std::floor(t);
      // A pixel-wide blend at the edges keeps the stripes from shimmering.
      float e = std::clamp((std::abs(f - 0.5f) - 0.25f) * float(size) / float(count) * 0.5f + 0.5f, 0.0f, 1.0f);
      put(im, x, y, lerp(a, b, e));
    }
  return im;
}

Image makeCamouflage(int size, const Color colors[4], uint32_t seed) {
  Image im = blank(size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // The layers are painted in order and a later one covers those before it, so colors[3] wins
      // wherever its noise passes the threshold. Different seeds and cell counts keep the patches
      // from following each other's outlines, and whole cell counts keep each layer tiling.
      Color c = colors[0];
      if (tileNoise(x, y, size, 4, seed, 3) > 0.52f) c = colors[1];
      if (tileNoise(x, y, size, 5, seed + 101, 3) > 0.58f) c = colors[2];
      if (tileNoise(x, y, size, 6, seed + 202, 3) > 0.63f) c = colors[3];
      // The fine grain uses 32 cells against 4 to 6 for the patches, so it varies brightness
      // within a patch without changing its shape.
      float grain = 0.92f + 0.08f * tileNoise(x, y, size, 32, seed + 5, 2);
      put(im, x, y, scale(c, grain));
    }
  return im;
}

Image makeMetal(int size, Color base, uint32_t seed) {
  Image im = blank(size);
  // Panels are twice as tall as wide: 32 by 64 pixels at size 128, four across and two down. The
  // size must be at least 4, or the modulo below divides by zero, and a multiple of 4 for whole
  // panels to fill the image.
  int panel = size / 4;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float n = 0.88f + 0.12f * tileNoise(x, y, size, 16, seed, 3);
      int px = x % panel, py = y % (panel * 2);
      // Each panel a slightly different shade.
      float shade = 0.94f + 0.08f * hash01(x / panel, y / (panel * 2), seed);
      float k = n * shade;
      // The seam is drawn only on a panel's first column and row. The next panel's seam closes the
      // other two sides, and at the image's edge the wrapped copy does so.
      if (px == 0 || py == 0) k *= 0.62f;          // seam
      else if (px == 1 || py == 1) k *= 1.08f;     // lit edge of the seam
      // Two columns of dots, every sixth row from row 3. In a 32-pixel panel they fall at columns
      // 3 and 29, on rows 3, 9, 15 and so on.
      if ((px == 3 || px == panel - 3) && (py % 6) == 3) k *= 0.75f;  // rivets
      put(im, x, y, scale(base, k));
    }
  return im;
}

Image makeWindows(int size, Color wall, Color glass, int cols, int rows, uint32_t seed) {
  Image im = blank(size);
  // Cell sizes stay fractional so that any grid fills the image exactly: three columns in 128
  // pixels are 42.67 wide each.
  float cw = float(size) / float(cols), rh = float(size) / float(rows);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float n = 0.9f + 0.1f * tileNoise(x, y, size, 16, seed, 3);
      // Position within the cell as a fraction, fy growing downwards. For a 32-pixel cell the
      // glass test below takes columns 9 to 23 and rows 10 to 25, and the sill shadow rows 26 and
      // 27.
      float fx = std::fmod(float(x), cw) / cw, fy = std::fmod(float(y), rh) / rh;
      Color c = scale(wall, n);
      if (fx > 0.25f && fx < 0.75f && fy > 0.3f && fy < 0.8f) {
        // Some windows lit, most dark with a sky reflection toward the top.
        float lit = hash01(int(float(x) / cw), int(float(y) / rh), seed + 9);
        // The lit test hashes the cell's indices, so a window is wholly lit or wholly dark. Dark
        // glass fades from about 1.15 times its colour at the top to 0.9 at the bottom.
        c = lit > 0.8f ? Color{0.95f, 0.85f, 0.55f, 1} : scale(glass, 0.8f + 0.5f * (1 - fy));
      } else if (fx > 0.2f && fx < 0.8f && fy > 0.8f && fy < 0.86f) {
        c = scale(wall, 0.7f);  // sill shadow
      }
      put(im, x, y, c);
    }
  return im;
}

Image makeBlocks(int size, Color base, int courses, uint32_t seed) {
  Image im = blank(size);
  // Blocks are twice as wide as high. `courses` must not exceed the size, or the course height
  // becomes zero and the divisions below fail. Eight courses in 128 pixels give blocks of 32 by
  // 16.
  int ch = size / courses;
  int bw = ch * 2;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      int row = y / ch;
      // Odd courses shift by half a block, so their vertical joints fall over the middle of the
      // blocks in the even ones. The shift also enters the hash below, which keeps the shade
      // changing at the joints.
      int off = (row & 1) ? bw / 2 : 0;
      int bx = (x + off) % bw, by = y % ch;
      float n = 0.86f + 0.14f * tileNoise(x, y, size, 16, seed, 4);
      float k = n * (0.95f + 0.07f * hash01((x + off) / bw, row, seed));
      if (by == 0 || bx == 0) k *= 0.78f;
      put(im, x, y, scale(base, k));
    }
  return im;
}

Image makePlanks(int size, Color base, int boards, uint32_t seed) {
  Image im = blank(size);
  int bw = size / boards;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      int b = x / bw;
      // Noise runs quickly across a board and slowly along it, about 1.1 pixels a cell in x
      // against 17 in y, which stretches it into lengthwise streaks. Adding the board's index to
      // the seed breaks the grain at each joint.
      float grain = valueNoise2(float(x) * 0.9f, float(y) * 0.06f, seed + uint32_t(b), 0);
      float k = (0.85f + 0.15f * grain) * (0.92f + 0.1f * hash01(b, 0, seed));
      if (x % bw == 0) k *= 0.6f;
      put(im, x, y, scale(base, k));
    }
  return im;
}

Image makeBurnt(const Image& src, uint32_t seed) {
  // The copy brings over the size and the repeat flag. Name and version are reset so that the
  // result does not carry the source's identity; the caller names it.
  Image im = src;
  im.name.clear();
  im.version = 0;
  int w = src.width, h = src.height;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Color c = get(src, x, y);
      float char_ = tileNoise(x, y, w, 5, seed, 4);
      float soot = tileNoise(x, y, w, 12, seed + 31, 3);
      float lum = (c.r + c.g + c.b) / 3;
      // Desaturate toward a dark ash grey, then blacken the charred patches.
      Color ash{lum * 0.30f + 0.05f, lum * 0.27f + 0.045f, lum * 0.25f + 0.04f, c.a};
      // A quarter of the darkened source survives, so the old pattern still shows through. A grey
      // of 0.6 ends near 0.225, 0.208 and 0.195, slightly warm because the ash keeps more red than
      // blue.
      Color out = lerp(scale(c, 0.35f), ash, 0.75f);
      // Charring starts at noise 0.55 and is complete at 0.75, where the cap stops the blend from
      // overshooting. Rust comes afterwards and so can tint charred patches too.
      if (char_ > 0.55f) out = lerp(out, Color{0.03f, 0.03f, 0.03f, c.a}, std::min(1.0f, (char_ - 0.55f) * 5));
      if (soot < 0.35f) out = lerp(out, Color{0.32f, 0.17f, 0.08f, c.a}, (0.35f - soot) * 2);  // rust
      put(im, x, y, out);
    }
  return im;
}

Image makeSoftSprite(int size, float hardness) {
  Image im = blank(size);
  // The centre lies between pixels for an even size (31.5 for 64). Dividing by c + 0.5 brings
  // alpha to zero at half the image's width, so the disc fills the square and the corners stay
  // clear.
  float c = (float(size) - 1) / 2;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float d = std::hypot(float(x) - c, float(y) - c) / (c + 0.5f);
      float a = std::clamp(1 - d, 0.0f, 1.0f);
      // The exponent runs from 1.6 at hardness 0 to 0.4 at hardness 1. A lower one holds alpha up
      // further from the centre, which makes the sprite look more solid.
      a = std::pow(a, 1.6f - hardness * 1.2f);
      put(im, x, y, {1, 1, 1, a});
    }
  im.repeat = false;
  return im;
}

Image makeSmokeSprite(int size, uint32_t seed) {
  Image im = blank(size);
  float c = (float(size) - 1) / 2;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float d = std::hypot(float(x) - c, float(y) - c) / (c + 0.5f);
      float n = fbm2(float(x) / float(size) * 5, float(y) / float(size) * 5, seed, 4);
      // Low noise makes alpha fall faster, giving a lumpy outline: it reaches zero at d of about
      // 0.95 where n is 1, but at about 0.61 where n is 0. The factor 1.6 then saturates the
      // middle into a solid core.
      float a = std::clamp((1 - d * (1.05f + 0.6f * (1 - n))) * 1.6f, 0.0f, 1.0f);
      // Smoothstep: 0 and 1 stay put but are approached gently, which softens both the rim and the
      // edge of the core.
      a = a * a * (3 - 2 * a);
      float shade = 0.78f + 0.22f * n;
      put(im, x, y, {shade, shade, shade, a});
    }
  im.repeat = false;
  return im;
}

Image makeFlareSprite(int size) {
  Image im = blank(size);
  float c = (float(size) - 1) / 2;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Offsets are divided by c, so the size must be above 1.
      float dx = std::abs(float(x) - c) / c, dy = std::abs(float(y) - c) / c;
      float d = std::hypot(dx, dy);
      float core = std::exp(-d * d * 14);
      // The first term is the vertical ray, thin in x and fading to nothing at the top and bottom
      // edges; the second is the horizontal one. At dx = 0.1 a ray is already down to about 5%.
      float rays = std::exp(-dx * 30) * std::max(0.0f, 1 - dy) + std::exp(-dy * 30) * std::max(0.0f, 1 - dx);
      float glow = std::max(0.0f, 1 - d) * 0.35f;
      float a = std::clamp(core + rays * 0.7f + glow, 0.0f, 1.0f);
      put(im, x, y, {1, 1, 1, a});
    }
  im.repeat = false;
  return im;
}

Image makeCircle(int size, float thickness, Color col) {
  Image im = blank(size);
  float c = (float(size) - 1) / 2, r = c;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float d = std::hypot(float(x) - c, float(y) - c);
      // Alpha ramps over one pixel centred on the radius, which smooths the edge. The inner ramp
      // does the same at r - thickness: size 64 and thickness 3 give a ring between 28.5 and 31.5.
      float outer = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
      float inner = thickness > 0 ? std::clamp(d - (r - thickness) + 0.5f, 0.0f, 1.0f) : 1.0f;
      put(im, x, y, {col.r, col.g, col.b, col.a * outer * inner});
    }
  im.repeat = false;
  return im;
}

std::vector<Image> makeBuiltinTextures() {
  std::vector<Image> out;
  auto add = [&out](const std::string& name, Image im) {
    im.name = name;
    out.push_back(std::move(im));
  };
  auto addWithBurnt = [&](const std::string& name, Image im, uint32_t seed) {
    // The burnt copy must be made before the move below, which takes the pixels out of `im`.
    Image burnt = makeBurnt(im, seed);
    add(name, std::move(im));
    add(name + "_burnt", std::move(burnt));
  };

  add("white", makeSolid(4, {1, 1, 1, 1}));
  add("noise", makeNoise(128, 3));
  add("terrain_detail", makeNoise(128, 17, 0.78f, 1.08f, 16));
  add("stripes", makeStripes(64, {0.92f, 0.92f, 0.9f, 1}, {0.25f, 0.27f, 0.3f, 1}, 4));
  addWithBurnt("hazard", makeStripes(64, rgb(0xE8B520), rgb(0x222222), 4), 5);

  const Color green[4] = {rgb(0x5B6B3A), rgb(0x3F4F2A), rgb(0x7A7A50), rgb(0x2A2E22)};
  const Color desert[4] = {rgb(0xC2A46E), rgb(0xA88955), rgb(0xD9C38F), rgb(0x7D6540)};
  const Color snow[4] = {rgb(0xE4E8EC), rgb(0xB9C0C8), rgb(0xF5F7F9), rgb(0x707880)};
  const Color navy[4] = {rgb(0x7D8A96), rgb(0x66727E), rgb(0x95A1AC), rgb(0x4D5864)};
  addWithBurnt("camo_green", makeCamouflage(128, green, 1), 11);
  addWithBurnt("camo_desert", makeCamouflage(128, desert, 2), 12);
  addWithBurnt("camo_snow", makeCamouflage(128, snow, 3), 13);
  addWithBurnt("camo_navy", makeCamouflage(128, navy, 4), 14);
  addWithBurnt("metal", makeMetal(128, rgb(0x9AA2A8), 5), 15);
  addWithBurnt("metal_dark", makeMetal(128, rgb(0x4A5057), 6), 16);
  addWithBurnt("hull_grey", makeMetal(128, rgb(0x8C949C), 7), 17);
  addWithBurnt("deck", makePlanks(128, rgb(0x8A7F70), 8, 8), 18);

  add("windows", makeWindows(128, rgb(0xD8D2C4), rgb(0x3A5A78), 4, 4, 9));
  add("windows_sand", makeWindows(128, rgb(0xE0C9A0), rgb(0x4A4035), 3, 3, 10));
  add("sandstone", makeBlocks(128, rgb(0xD9BE8C), 8, 11));
  add("plaster", makeNoise(128, 12, 0.86f, 1.0f, 8));
  add("bark", makePlanks(64, rgb(0x7A5A3A), 6, 13));
  {
    Image leaf = blank(64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        float v = std::abs(float(x) - 31.5f) / 32;
        // Adding v to the row slants the veins, so they climb towards both sides from the midrib.
        // One row in eight is dark, and 64 is a multiple of 8, so the veins meet when the image
        // repeats vertically.
        float vein = std::fmod(float(y) + v * 20, 8) < 1 ? 0.8f : 1.0f;
        float k = (1.05f - 0.35f * v) * vein * (0.9f + 0.1f * valueNoise2(x * 0.3f, y * 0.3f, 14));
        put(leaf, x, y, scale(rgb(0x4F8A32), k));
      }
    add("leaf", std::move(leaf));
  }
  add("rock", makeNoise(128, 15, 0.6f, 1.0f, 6));
  {
    Image glass = blank(32);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        float t = float(y) / 31;
        put(glass, x, y, lerp(Color{0.55f, 0.72f, 0.85f, 1}, Color{0.08f, 0.12f, 0.18f, 1}, t));
      }
    add("glass", std::move(glass));
  }
  {
    // A faint disc with darker blade streaks: what a spinning rotor looks like on screen.
    Image blur = blank(128);
    float c = 63.5f;
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        float d = std::hypot(float(x) - c, float(y) - c) / 64;
        float ang = std::atan2(float(y) - c, float(x) - c);
        // Doubling the angle gives two opposite streaks, and squaring narrows them. Alpha goes
        // from 0.10 between them to 0.26 on them, is zero over the hub, and fades out beyond d of
        // about 0.92.
        float streak = 0.5f + 0.5f * std::cos(ang * 2);
        float a = d < 0.12f || d > 1 ? 0.0f : (0.10f + 0.16f * streak * streak) * std::min(1.0f, (1 - d) * 12);
        put(blur, x, y, {0.12f, 0.12f, 0.12f, a});
      }
    blur.repeat = false;
    add("rotor_blur", std::move(blur));
  }

  {
    // A burn left on the ground: a dark core, soot rays thrown outwards, a ragged rim.
    Image burn = blank(128);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        float dx = (float(x) - 63.5f) / 64, dy = (float(y) - 63.5f) / 64;
        float d = std::hypot(dx, dy), ang = std::atan2(dy, dx);
        float ca = std::cos(ang), sa = std::sin(ang);  // round the circle without a seam
        // Noise is sampled along a circle, so the value depends on direction alone and makes rays.
        // The offsets 4 and 9 keep the sample coordinates positive.
        float rays = valueNoise2(ca * 1.6f + 4, sa * 1.6f + 4, 23) * 0.35f + valueNoise2(ca * 4 + 9, sa * 4 + 9, 24) * 0.2f;
        float edge = 0.62f + rays + (valueNoise2(float(x) * 0.12f, float(y) * 0.12f, 25) - 0.5f) * 0.18f;
        float a = std::clamp((edge - d) / 0.28f, 0.0f, 1.0f);
        // With the multiplying assignment this is the same smoothstep as elsewhere, a * a * (3 - 2
        // * a).
        a *= a * (3 - 2 * a);
        float soot = 0.55f + 0.45f * valueNoise2(float(x) * 0.25f, float(y) * 0.25f, 26);
        float k = 0.05f + 0.09f * soot * std::min(1.0f, d * 1.6f);
        put(burn, x, y, {k * 1.1f, k, k * 0.9f, std::min(1.0f, a * (0.75f + 0.25f * soot))});
      }
    burn.repeat = false;
    add("scorch", std::move(burn));
  }

  add("particle_soft", makeSoftSprite(64, 0.1f));
  add("particle_smoke", makeSmokeSprite(64, 21));
  add("particle_flare", makeFlareSprite(64));
  // A fireball in four frames: a dense hot ball that breaks into tongues and wisps as it burns out.
  for (int frame = 0; frame < 4; ++frame) {
    Image fire = blank(64);
    const float t = float(frame) / 3;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        float dx = (float(x) - 31.5f) / 32, dy = (float(y) - 31.5f) / 32;
        float d = std::hypot(dx, dy);
        float n = fbm2(float(x) / 64 * (4 + 2 * t) + t * 1.7f, float(y) / 64 * (4 + 2 * t) - t * 2.3f, 31, 4);
        // As t goes from 0 to 1 the falloff steepens and the noise bites harder, from 0.35 to
        // 1.10, so holes open in the ball. At the centre with n = 0.5, the first frame clamps to
        // full alpha, while the last has 0.45 * 1.2 = 0.54, about 0.56 after smoothing.
        float body = 1 - d * (1.0f + 0.5f * t) - (1 - n) * (0.35f + 0.75f * t);
        float a = std::clamp(body * (2.2f - t), 0.0f, 1.0f);
        a = a * a * (3 - 2 * a);
        // The floor of 0.35 keeps the thin outer parps from turning black, and the unequal
        // channels below give a warm tint.
        float heat = std::clamp(1.15f - d * 1.1f + (n - 0.5f) * 0.6f - t * 0.3f, 0.35f, 1.0f);
        put(fire, x, y, {heat, heat * 0.92f, heat * 0.8f, a});
      }
    fire.repeat = false;
    // The first frame carries no number: particle_fire, then particle_fire1 to particle_fire3.
    add(frame ? "particle_fire" + std::to_string(frame) : std::string("particle_fire"), std::move(fire));
  }

  // HUD pieces, all white or tinted at draw time.
  Image uiWhite = makeSolid(4, {1, 1, 1, 1});
  uiWhite.repeat = false;
  add("ui_white", std::move(uiWhite));
  Image barBg = makeSolid(4, {0.05f, 0.05f, 0.05f, 0.7f});
  barBg.repeat = false;
  add("ui_bar_bg", std::move(barBg));
  Image barFill = makeSolid(4, {0.85f, 0.16f, 0.12f, 1});
  barFill.repeat = false;
  add("ui_bar_fill", std::move(barFill));
  {
    Image cross = blank(64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        float d = std::hypot(float(x) - 31.5f, float(y) - 31.5f);
        // Alpha is all or nothing here. The ring is about 2.4 pixels wide at radius 20; the ticks
        // are two pixels wide and reach 12 pixels in from each side.
        bool ring = std::abs(d - 20) < 1.2f;
        bool tick = (std::abs(float(x) - 31.5f) < 1.2f && (y < 12 || y > 51)) ||
                    (std::abs(float(y) - 31.5f) < 1.2f && (x < 12 || x > 51));
        bool dot = d < 2;
        put(cross, x, y, {1, 1, 1, ring || tick || dot ? 1.0f : 0.0f});
      }
    cross.repeat = false;
    add("ui_crosshair", std::move(cross));
  }
  {
    Image radar = makeCircle(128, 0, {0.05f, 0.2f, 0.08f, 0.55f});
    Image rim = makeCircle(128, 2.5f, {0.4f, 1, 0.5f, 0.9f});
    // The two images have the same size, so one index serves both. The rim replaces the disc's
    // pixel instead of blending, and only where it is more opaque, so its faded inner edge leaves
    // the disc intact.
    for (size_t i = 0; i < radar.rgba.size(); i += 4)
      if (rim.rgba[i + 3] > radar.rgba[i + 3]) std::copy(&rim.rgba[i], &rim.rgba[i] + 4, &radar.rgba[i]);
    add("ui_radar", std::move(radar));
  }
  add("ui_dot", makeCircle(16, 0, {1, 1, 1, 1}));
  add("ui_circle", makeCircle(64, 3, {1, 1, 1, 1}));
  {
    auto rounded = [](int size, float radius, Color fill, Color edge) {
      Image im = blank(size);
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          // qx and qy measure how far a pixel lies outside an inner box, and are zero within it,
          // so d bends only at the corners. At size 64 and radius 10, the middle of the left side
          // has d = 9.5 and is drawn as edge; the corner pixel has about 13.4 and is transparent.
          float qx = std::max(0.0f, std::abs(float(x) - (size - 1) / 2.0f) - (size / 2.0f - radius));
          float qy = std::max(0.0f, std::abs(float(y) - (size - 1) / 2.0f) - (size / 2.0f - radius));
          float d = std::hypot(qx, qy);
          float inside = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
          Color c = d > radius - 2.5f ? edge : fill;
          put(im, x, y, {c.r, c.g, c.b, c.a * inside});
        }
      im.repeat = false;
      return im;
    };
    add("ui_panel", rounded(64, 10, {0.06f, 0.08f, 0.1f, 0.72f}, {0.7f, 0.8f, 0.9f, 0.8f}));
    add("ui_button", rounded(64, 14, {1, 1, 1, 0.22f}, {1, 1, 1, 0.75f}));
  }
  return out;
}

void registerTextures() {
  // Each image is moved into its own shared pointer, so the pixels are not copied. The loop keeps
  // the temporary vector alive until it ends.
  for (Image& im : makeBuiltinTextures()) assets::addTexture(std::make_shared<Image>(std::move(im)));
}

}  // namespace sf::content
