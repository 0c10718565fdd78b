// SDL's keyboard, mouse, finger, game-controller (with hot-plug) and accelerometer events, turned into
// the engine's input events; window focus goes to the device services. Fed every SDL event the
// window pumps (or synthetic ones in tests); SDL headers stay in the .cpp.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

namespace sf {

class InputModule;
class DeviceModule;

class SdlInput {
 public:
  explicit SdlInput(InputModule& input, DeviceModule* device = nullptr);
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  /// Starts SDL's game-controller and sensor subsystems and opens what is plugged in now.
  void openDevices();
  /// The window whose size maps mouse and finger coordinates to pixels (SDL_Window*).
  void setWindow(void* sdlWindow) { window_ = sdlWindow; }
  /// Sizes to use without a window (tests): window points and drawable pixels.
  void setSize(int pointsW, int pointsH, int pixelsW, int pixelsH);
  /// One SDL event (const SDL_Event*).
  void handleEvent(const void* sdlEvent);

  int openControllers() const { return int(controllers_.size()); }

 private:
  void sizes(int& pw, int& ph, int& xw, int& xh) const;
  int fingerSlot(int64_t touchId, int64_t fingerId, bool create);
  void addController(int deviceIndex);

  InputModule& input_;
  DeviceModule* device_;
  void* window_ = nullptr;
  int pointsW_ = 800, pointsH_ = 480, pixelsW_ = 800, pixelsH_ = 480;
  std::map<int, void*> controllers_;  // joystick instance id -> SDL_GameController*
  std::map<int, void*> sensors_;      // sensor instance id -> SDL_Sensor*
  std::map<std::pair<int64_t, int64_t>, int> fingers_;
  int nextFinger_ = 0;
  bool subsystems_ = false;
};

/// The gravity reading (device convention of platform/input.h, in g) from an SDL accelerometer
/// sample in m/s^2, for the display orientation SDL reports (SDL_DisplayOrientation as int).
void sdlAccelToGravity(const float sdl[3], int orientation, float out[3]);
/// The same for a browser's devicemotion reading (the same axes and sense as SDL's) and the
/// screen's orientation angle (degrees the device is turned counter-clockwise: 90 right side up).
void accelToGravityAtAngle(const float sample[3], int angleDegrees, float out[3]);

}  // namespace sf
