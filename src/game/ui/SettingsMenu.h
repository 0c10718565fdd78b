// The settings screen on "UI Root" (main menu and pause panel): each row steps one setting with its
// arrows, stores it at once and applies it; the keys panel rebinds the flight and weapon keys and buttons. In
// a mission it also pauses the game when the window loses the focus.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/settings/GameSettings.h"
#include "game/settings/KeyBindings.h"
#include "platform/engine.h"
#include "platform/gui.h"
#include "platform/touch.h"

class SettingsMenu : public sf::Component {
 public:
  // --- scene settings ---
  sf::Ref<sf::Object> panel;      // the settings panel; its rows are children named by setting
  sf::Ref<sf::Object> backTo;     // shown again when the settings close (the menu, the pause panel)
  sf::Ref<sf::Object> keysPanel;  // the key rows, named by action
  sf::Ref<sf::UiText> prompt;     // the keys panel's line: what to press, what a key replaced
  std::vector<sf::Ref<sf::UiText>> controlsCards;  // the short key cards (briefing, pause panel)

  /// The rows of the settings panel, by id.
  static constexpr std::string_view kRows[] = {
      "tiltSensitivity", "mouseSensitivity", "invertPitch", "tiltRange",     "touchControls",
      "pauseOnFocusLoss", "musicVolume",     "effectsVolume", "fullscreen",  "vsync",
      "quality",          "lockTone",        "missileWarning", "hitMarker",  "enemyArrows", "fpsCounter",
      "hudSize"};
  /// The text a row shows for its setting.
  static std::string valueText(const GameSettings& s, std::string_view id);
  /// Steps a setting one notch up (+1) or down (-1), wrapping the choices; false for an unknown id.
  static bool step(GameSettings& s, std::string_view id, int dir);
  /// What the player steers with, as far as the controls card is concerned.
  enum class Device { KeyboardMouse, Gamepad, Touch };
  /// The short card of the controls of `device`, with the rebound keys and buttons.
  static std::string controlsText(const GameSettings& s, Device device = Device::KeyboardMouse);
  /// The device the cards show: the one last used (at the start, a touch screen that has been
  /// touched, else a connected gamepad, else the keyboard and mouse).
  Device device() const { return device_; }

  void onCreate() override;
  void onStart() override;
  void onFrame() override;

  // --- buttons ---
  void SettingUp(std::string id) { change(id, +1); }
  void SettingDown(std::string id) { change(id, -1); }
  void OpenSettings();
  void CloseSettings();
  void Recalibrate();
  void OpenKeys();
  void CloseKeys();
  /// Waits for the next key, or gamepad button, which becomes the action's (Escape or B cancels).
  void RebindKey(std::string action) { rebind(action, bindings::Slot::Key); }
  void RebindButton(std::string action) { rebind(action, bindings::Slot::Button); }
  void RebindSecondButton(std::string action) { rebind(action, bindings::Slot::SecondButton); }
  void RestoreKeys();
  void onFocusChanged(bool focused);

  bool waitingForKey() const { return rebinding_.has_value(); }

 private:
  void change(std::string_view id, int dir);
  void refresh();
  /// Follows the player to the device they touch, press or move.
  void watchDevice();
  void setPrompt(const std::string& text);
  /// The HUD draws over every widget: while the settings are up, it is put away.
  void hideHud(bool hide);
  void rebind(const std::string& action, bindings::Slot slot);
  /// A rebinding was made: stored, and handed to what shows now.
  void keysChanged(const std::string& line);

  struct Asking {
    std::string action;
    bindings::Slot slot;
  };
  std::optional<Asking> rebinding_;
  std::vector<sf::Ref<sf::Component>> hidden_;       // HUD parts switched off, to switch on again
  std::vector<sf::Ref<sf::Component>> hudLaunchers_;  // launchers whose lock brackets were shown
  uint64_t shownVersion_ = 0;  // the settings' change count the rows show
  Device device_ = Device::KeyboardMouse;
  int armedFrame_ = -1;  // the frame the prompt opened: the click's own Enter is not the answer
};
