#include "game/ui/soundsystem.h"

#include "platform/device.h"

using namespace sf;

// The platform's opener takes an argument vector, never a shell line.
void soundsystem::moreaps() { device::openUrl(kDeveloperPage); }
void soundsystem::Rateus() { device::openUrl(kStorePage); }
void soundsystem::Privacy() { device::openUrl(kPrivacyPage); }
