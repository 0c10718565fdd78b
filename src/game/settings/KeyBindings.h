// The player's key and gamepad bindings: the actions that can be rebound, what each answers to by
// default, moving an input from one action to another, and handing the bindings to the touch zones,
// the climb and descent buttons and the helicopter when they change or when those appear.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/settings/GameSettings.h"
#include "platform/input.h"
#include "platform/touch.h"

namespace bindings {

/// The actions that can be rebound: the five touch zones by name, then climbing, descending and
/// levelling.
inline constexpr std::string_view kActions[] = {"forward", "backward",       "gun",     "rockets",
                                                "guided missile", "climb", "descend", "level"};
/// What can be changed of an action: its key and two gamepad buttons.
enum class Slot { Key, Button, SecondButton };
inline constexpr sf::PadButton kNoButton = sf::PadButton::Count;

bool isAction(std::string_view action);
/// The key an action answers to now (its rebinding, else the default; Key::None when unknown).
sf::Key keyOf(const GameSettings& s, std::string_view action);
/// Its first (Slot::Button) or second gamepad button; kNoButton when it has none there.
sf::PadButton buttonOf(const GameSettings& s, std::string_view action, Slot slot = Slot::Button);
/// Binds `key` to `action`. An action that had it trades, taking this one's old key; keys the game
/// keeps for itself are refused. Returns the line to show the player.
std::string bind(GameSettings& s, std::string_view action, sf::Key key);
/// The same for one of the action's gamepad buttons (any button slot of any action trades).
std::string bind(GameSettings& s, std::string_view action, sf::PadButton button, Slot slot = Slot::Button);
/// Refuses what the KEYS screen would refuse in bindings read from a file: a key or button the game
/// keeps for itself, or one another action has already. Each refused binding goes back to its
/// default, with one line in `problems` ("key 'keys.gun': F12 is kept for screenshots").
void check(GameSettings& s, std::vector<std::string>& problems);
/// "W", "Space", or "-" for none; a button's name, or "-".
std::string keyText(sf::Key k);
std::string buttonText(sf::PadButton b);

/// The zones of `c` answer to the bindings (learning the file's defaults first).
void applyTo(sf::TouchController& c);
/// Hands the bindings to every controller showing now; hidden ones take them when they show (the
/// controllers' show hook). The helicopter takes its own (PlayerControl::applyBindings).
void applyAll();
/// Installs the show hook on the touch controllers (once, at type registration).
void install();

}  // namespace bindings
