#include "game/ui/soundsystem.h"

#include "game/ui/ShareAndRate.h"
#include "platform/device.h"

using namespace sf;

#ifndef SKYFANG_STORE_PAGE
#define SKYFANG_STORE_PAGE ""
#define SKYFANG_DEVELOPER_PAGE ""
#define SKYFANG_PRIVACY_PAGE ""
#endif

const soundsystem::Pages soundsystem::kBuildPages{SKYFANG_DEVELOPER_PAGE, SKYFANG_STORE_PAGE, SKYFANG_PRIVACY_PAGE};

void soundsystem::showButtons() {
  set(moreButton, !pages.developer.empty());
  set(rateButton, !pages.store.empty());
  set(privacyButton, !pages.privacy.empty());
  set(shareButton, !pages.store.empty());
  // What SHARE hands on is the store's address.
  if (auto* share = getComponent<ShareAndRate>()) share->URL = std::string(pages.store);
}

// The platform's opener takes an argument vector, never a shell line.
void soundsystem::open(std::string_view page) {
  if (!page.empty()) device::openUrl(page);
}
void soundsystem::moreaps() { open(pages.developer); }
void soundsystem::Rateus() { open(pages.store); }
void soundsystem::Privacy() { open(pages.privacy); }
