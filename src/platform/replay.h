// The game's side of recorded replays: the last mission attempt kept in memory, watched again in
// the game's own view with its inputs fed back instead of the player's.
#pragma once

namespace sf::replay {

/// The mission's outcome came this frame: the attempt so far becomes the one REPLAY shows.
void attemptOver();
/// An attempt is kept to be watched.
bool available();
/// Plays the kept attempt back from the next scene load (load the attempt's scene yourself);
/// false when there is none.
bool watch();
/// A playback is on (or about to start).
bool watching();
/// The player pressed Escape (or Start) during playback, or it went otherwise than recorded: once
/// true (then reset), the playback has stopped and the game should leave.
bool leaveRequested();

}  // namespace sf::replay
