// The share button: hands a subject line and a link to the system's sharing (on a desktop, the
// clipboard and a short notice) when the machine is online, and says so when it is not. With no
// link, nothing.
#pragma once

#include <string>

#include "platform/engine.h"

class ShareAndRate : public sf::Component {
 public:
  std::string subject = "Skyfang";
  std::string URL;  // the menu's soundsystem puts the build's store page here

  void OnAndroidTextSharingClick();
  sf::Routine ShareAndroidText();
};
