// A second, purely visual pair of sound and music switches, and the buttons that open the store,
// developer and privacy pages at this build's addresses; a button whose address the build does
// not name is not shown.
#pragma once

#include <string_view>

#include "platform/engine.h"

class soundsystem : public sf::Component {
 public:
  struct Pages {
    std::string_view developer, store, privacy;
  };
  /// This build's addresses (the CMake settings SKYFANG_DEVELOPER_PAGE, SKYFANG_STORE_PAGE and
  /// SKYFANG_PRIVACY_PAGE), none by default; never taken from data, so a scene cannot point them
  /// elsewhere.
  static const Pages kBuildPages;
  Pages pages = kBuildPages;  // not a scene setting (tests set it)

  sf::Ref<sf::Object> bgsound, soundon, soundoff, musicon, musicoff;
  /// The buttons shown only with an address: SHARE shares the store's.
  sf::Ref<sf::Object> moreButton, rateButton, privacyButton, shareButton;

  void onStart() override { showButtons(); }
  /// Shows each address button only when its page is named.
  void showButtons();

  void soundsystemoff() { set(soundoff, false), set(soundon, true), set(bgsound, true); }
  void soundsystemonn() { set(soundoff, true), set(soundon, false), set(bgsound, false); }
  void musicsystemoff() { set(musicoff, false), set(musicon, true), set(bgsound, true); }
  void musicsystemonn() { set(musicoff, true), set(musicon, false), set(bgsound, false); }
  void moreaps();
  void Rateus();
  void Privacy();

 private:
  static void set(const sf::Ref<sf::Object>& o, bool on) {
    if (sf::Object* p = o.get()) p->setActive(on);
  }
  static void open(std::string_view page);
};
