/*
 * A click that finds a link and a connection starts the routine by name; it hands both texts over
 * at frame end.
 */
#include "game/ui/ShareAndRate.h"

#include "platform/device.h"

using namespace sf;

void ShareAndRate::OnAndroidTextSharingClick() {
  if (URL.empty()) return;
  if (device::internetReachable()) startRoutine("ShareAndroidText");
  else device::showNotice("Sharing needs a connection", 2.0);
}

Routine ShareAndRate::ShareAndroidText() {
  co_await WaitEndOfFrame{};
  device::shareText(subject, URL);
}
