/*
 * Turns a colour function into an RGBA image of four bytes per pixel: texture() sizes a new image,
 * fill() paints it, and only then is it handed to the asset store.
 */
#include "game/content/paint.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace paint {

void fill(sf::Image& im, const std::function<sf::Color(float, float)>& px) {
  const int w = im.width, h = im.height;
  im.rgba.resize(size_t(w) * size_t(h) * 4);
  // Clamps, then rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to 255,
  // so no byte wraps.
  auto byte = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      sf::Color c = px(float(x) + 0.5f, float(y) + 0.5f);
      uint8_t* p = &im.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
      p[0] = byte(c.r);
      p[1] = byte(c.g);
      p[2] = byte(c.b);
      p[3] = byte(c.a);
    }
  ++im.version;
}

sf::Texture texture(const char* name, int w, int h, const std::function<sf::Color(float, float)>& px) {
  auto im = std::make_shared<sf::Image>();
  im->name = name;
  im->width = w;
  im->height = h;
  im->repeat = false;
  fill(*im, px);
  sf::assets::addTexture(im);
  return im;
}

}  // namespace paint
