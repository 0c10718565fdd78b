// Wires input, the GUI layers, device services, adverts and audio into the engine: their component
// types and scenario commands always, SDL input and the desktop services when a window exists.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

#include "app/options.h"
#include "backends/openal/audio.h"
#include "backends/openal/audio_module.h"
#include "backends/sdl_gl/window.h"
#include "backends/sdl_input/desktop.h"
#include "backends/sdl_input/sdl_input.h"
#include "content/sound/sounds.h"
#include "engine/engine.h"
#include "engine/io/device_module.h"
#include "engine/io/gui_module.h"
#include "engine/io/input_module.h"
#include "engine/io/io.h"
#include "engine/io/replay.h"
#include "platform/render.h"

namespace sf {

void wireInputAudio(Engine& e, const AppOptions& o) {
  registerIoTypes(e.types());
  registerAudioTypes(e.types());
  sounds::registerProvider();

  InputModule* input = e.addModule(std::make_unique<InputModule>());
  // Right after the input's frame start: recorded lines play back before anything reads them.
  e.addModule(std::make_unique<ReplayModule>(*input));
  DeviceModule* device = e.addModule(std::make_unique<DeviceModule>(o.headless));
  device->noteWindowMode(o.fullscreen && !o.headless, o.vsync && !o.headless);  // as the window opens
  GuiModule* gui = e.addModule(std::make_unique<GuiModule>());
  gui->setProjector([](Vec3 world) -> std::optional<Vec3> {
    Camera* cam = Camera::main();
    if (!cam) return std::nullopt;
    return cam->worldToScreenPoint(world);
  });
  // Headless runs open no sound device: the mixer runs on in memory, on the engine's clock.
  AudioConfig audio;
  audio.loopback = o.headless;
  // Measuring the mix (tools/mix_levels.py): a headless run writes what it mixed to a WAV file.
  if (const char* path = std::getenv("SKYFANG_RECORD_MIX"); path && *path) audio.recordPath = path;
  if (const char* rate = std::getenv("SKYFANG_MIX_RATE"); rate && *rate) audio.loopbackRate = std::clamp(std::atoi(rate), 8000, 96000);
  e.addModule(std::make_unique<AudioModule>(audio));

  VideoModule* video = nullptr;
  for (EngineModule* m : e.modules())
    if (auto* v = dynamic_cast<VideoModule*>(m)) video = v;
  if (!video) return;  // headless without a picture: input comes from the script only
  // The window outlives nothing it calls into: modules go in the order added, the window first.
  auto sdl = std::make_shared<SdlInput>(*input, device);
  sdl->setWindow(video->sdlWindow());
  video->addEventListener([sdl](const void* ev) { sdl->handleEvent(ev); });
  if (!o.headless) {
    // Vsync only when it changes: a full-screen switch asks for both, and some drivers refuse vsync.
    device->setWindowModeHandler([video, vsyncNow = o.vsync](bool fullscreen, bool vsync) mutable {
      video->setFullscreen(fullscreen);
      if (vsync != vsyncNow) video->setVsync(vsync);
      vsyncNow = vsync;
    });
    sdl->openDevices();  // a developer's gamepad must not steer headless runs
    device->setDesktop(makeDesktopServices());
  }
}

}  // namespace sf
