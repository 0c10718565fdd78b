// A second, purely visual pair of sound and music switches, and the buttons that open the store
// and privacy pages at the game's fixed addresses.
#pragma once

#include <string_view>

#include "platform/engine.h"

class soundsystem : public sf::Component {
 public:
  // Fixed addresses of this build, never taken from data: a scene cannot point them elsewhere.
  static constexpr std::string_view kDeveloperPage = "https://skyfang.example.com/developer";
  static constexpr std::string_view kStorePage = "https://skyfang.example.com/store";
  static constexpr std::string_view kPrivacyPage = "https://skyfang.example.com/privacy";

  sf::Ref<sf::Object> bgsound, soundon, soundoff, musicon, musicoff;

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
};
