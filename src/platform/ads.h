// The advertising service. This game shows no adverts: each call is recorded (a debug log line and
// a count in the world dump) and nothing is shown.
#pragma once

namespace sf::ads {
void showBanner();
void hideBanner();
bool bannerVisible();  ///< what the game asked for last
/// Returns at once: there is no advert to wait for.
void requestFullScreen();
}  // namespace sf::ads
