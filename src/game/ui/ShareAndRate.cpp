/*
 * Shares from a click only while online, at the end of the frame; offline, nothing happens.
 */
#include "game/ui/ShareAndRate.h"

#include "platform/device.h"

using namespace sf;

void ShareAndRate::OnAndroidTextSharingClick() {
  if (device::internetReachable()) startRoutine("ShareAndroidText");
}

Routine ShareAndRate::ShareAndroidText() {
  co_await WaitEndOfFrame{};
  device::shareText(subject, URL);
}
