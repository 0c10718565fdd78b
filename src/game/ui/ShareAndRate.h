// The share button: hands a subject line and a link to the system's sharing (on a desktop, the
// clipboard and a short notice), when the machine is online.
#pragma once

#include <string>

#include "platform/engine.h"

class ShareAndRate : public sf::Component {
 public:
  std::string subject = "Skyfang";
  std::string URL = "https://skyfang.example.com/store";

  void OnAndroidTextSharingClick();
  sf::Routine ShareAndroidText();
};
