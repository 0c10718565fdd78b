// A headless engine with the built-in content and render types registered; optionally a real
// renderer on SDL's offscreen driver, with helpers to read pixels back.
#pragma once

#include <memory>

#include "backends/sdl_gl/window.h"
#include "content/content.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "support/fixture.h"

namespace sf::test {

class RenderFixture : public EngineFixture {
 protected:
  Engine& startRender(bool withVideo) {
    Engine& e = start();
    content::registerBuiltinContent();
    registerBuiltinMaterials();
    registerRenderTypes(e.types());
    device::setScreenSize(800, 480);
    if (withVideo) {
      VideoConfig cfg = VideoConfig::hiddenOffscreen();
      std::string why;
      auto v = VideoModule::create(cfg, &why);
      if (!v) ADD_FAILURE() << "no renderer: " << why;
      else video_ = e.addModule(std::move(v));
    }
    return e;
  }
  /// Writes scene "A" and loads it.
  void loadScene(const std::string& objectsJson) {
    data_.write("scenes/A.json", "{\"objects\": [" + objectsJson + "]}");
    engine_->loadFirstScene("A");
  }
  Image shot() { return video_ ? video_->renderToImage() : Image{}; }

  static Color pixel(const Image& im, int x, int yFromBottom) {
    int y = im.height - 1 - yFromBottom;
    const uint8_t* p = &im.rgba[(size_t(y) * size_t(im.width) + size_t(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
  }
  static bool near(Color a, Color b, float tol = 0.06f) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
  }

  VideoModule* video_ = nullptr;
};

/// A camera at the origin looking along +Z over a plain dark sky with no fog.
inline const char* kCameraAndSky = R"(
  {"name": "Main Camera", "components": [{"type": "Camera", "fields": {"fieldOfView": 60, "farClip": 500}}]},
  {"name": "Env", "components": [{"type": "Environment", "fields": {
     "skyTop": [0, 0, 0.3], "skyHorizon": [0, 0, 0.3], "skyBottom": [0, 0, 0.3], "fogColor": [0, 0, 0.3],
     "fogStart": 1000, "fogEnd": 2000, "sunSize": 0, "ambientSky": [0.1, 0.1, 0.1], "ambientGround": [0.1, 0.1, 0.1]}}]},
  {"name": "Sun", "components": [{"type": "Light", "fields": {"type": "directional", "intensity": 0}}]})";

}  // namespace sf::test
