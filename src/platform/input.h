// Keys, pointer, touches, named axes, gamepads and the accelerometer, as game code reads them.
// Every query answers for the current frame; with no input module running they read as idle.
//
// Sections:  [Keys]  [Pointer and touches]  [Axes]  [Gamepads]  [Accelerometer]
//
// Screen positions are pixels with the origin at the bottom left, y up. A touch counts as the
// primary pointer button, and the mouse acts as one more finger (id kMouseFinger), so code that
// reads touches also works with a mouse. A press and a release within one frame are both reported.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/codec.h"
#include "platform/math.h"

namespace sf {

//------------------------------------------------------------------------------------------------
// [Keys]
//------------------------------------------------------------------------------------------------
enum class Key : uint16_t {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Space, Return, Escape, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
  Up, Down, Left, Right,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Minus, Equals, Comma, Period, Slash, Semicolon, Quote, LeftBracket, RightBracket, Backslash, Backquote,
  Count
};

/// "W", "Space", "Up", "LeftShift", "F1", "0"...; case-insensitive in keyFromName (Key::None when unknown).
const char* keyName(Key k);
Key keyFromName(std::string_view name);

/// Keys are written by name in data ("Space").
template <>
struct Codec<Key> {
  static void read(Key& v, const Json& j, const CodecContext&);
  static void write(Key v, Json& j, const CodecContext&);
};

//------------------------------------------------------------------------------------------------
// [Pointer and touches]
//------------------------------------------------------------------------------------------------
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// The finger id of the mouse, acting as a finger while its left button is down.
inline constexpr int kMouseFinger = -1;

struct Touch {
  int fingerId = 0;
  Vec2 position{};       // pixels, bottom-left origin
  Vec2 deltaPosition{};  // since the previous frame
  TouchPhase phase = TouchPhase::Began;
  bool beganThisFrame = false;  // also true for a touch that began and ended within this frame
};

//------------------------------------------------------------------------------------------------
// [Gamepads] SDL's game-controller layout; sticks -1..1 with y up, triggers 0..1.
//------------------------------------------------------------------------------------------------
enum class PadButton : uint8_t {
  South, East, West, North,  // A, B, X, Y on an Xbox layout
  Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
  DpadUp, DpadDown, DpadLeft, DpadRight,
  LeftTrigger, RightTrigger,  // a trigger pulled past half way
  Count
};
enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

/// "South" (or "A"), "East" ("B"), "West" ("X"), "North" ("Y"), "Start", "LeftShoulder", "RightTrigger"...
const char* padButtonName(PadButton b);
bool padButtonFromName(std::string_view name, PadButton& out);

template <>
struct Codec<PadButton> {
  static void read(PadButton& v, const Json& j, const CodecContext&);
  static void write(PadButton v, Json& j, const CodecContext&);
};

namespace input {

// --- keys ---
bool keyDown(Key k);  ///< went down in this frame
bool key(Key k);      ///< held now
bool keyUp(Key k);    ///< released in this frame
bool anyKey();        ///< some key held now

// --- pointer: button 0 primary (left mouse button or any touch), 1 right, 2 middle ---
bool pointerDown(int button = 0);
bool pointer(int button = 0);
bool pointerUp(int button = 0);
/// The mouse, or the newest touch while fingers are down (pixels, bottom-left origin).
Vec2 pointerPosition();
/// Wheel movement in this frame (positive y: away from the user).
Vec2 scrollDelta();

// --- touches: this frame's fingers, the mouse included while its left button is down ---
int touchCount();
const Touch& touch(int index);
const std::vector<Touch>& touches();
/// True once a real touch screen has reported a finger.
bool touchScreen();

//------------------------------------------------------------------------------------------------
// [Axes] "Horizontal" (Left/Right, A/D, the left stick's x) and "Vertical" (Up/Down, W/S, the left
// stick's y), -1..1. Keys ramp the value toward ±1 at 3 units per second and let it fall back to 0 at
// 3 per second; pressing the opposite way snaps through 0 first. A stick moves it at once (dead zone
// 0.2). Unscaled time: the axes work while the game is paused. Unknown names read 0.
//------------------------------------------------------------------------------------------------
float axis(std::string_view name);
/// -1, 0 or 1 from the keys, or the stick without smoothing.
float axisRaw(std::string_view name);

// --- gamepads (pad -1: any connected pad) ---
int gamepadCount();
bool padButtonDown(PadButton b, int pad = -1);
bool padButton(PadButton b, int pad = -1);
bool padButtonUp(PadButton b, int pad = -1);
/// The value of the first connected pad with the largest deflection when pad is -1.
float padAxis(PadAxis a, int pad = -1);

//------------------------------------------------------------------------------------------------
// [Accelerometer] The gravity vector in the device's axes, in units of g:
//   x toward the right edge of the landscape screen, y toward its top edge, z out of the screen
//   toward the player. Lying face up it reads (0, 0, -1); held level x = y = 0. Lowering the right
//   edge makes x positive, lowering the top edge (tipping the screen away) makes y positive.
// The platform does not calibrate; the game keeps a reading as its neutral.
// From a real sensor when the machine has one, else from an emulated device that the arrow keys
// (and A/D), the gamepad's right stick and a drag with the right mouse button tilt; with no input it
// returns smoothly to level.
//------------------------------------------------------------------------------------------------
Vec3 acceleration();
/// True when the reading comes from a real sensor, or from a script standing in for one.
bool accelerometerPresent();

}  // namespace input
}  // namespace sf
