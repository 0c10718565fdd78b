// The falling wreck of a shot-down aircraft: noses down toward 60 degrees while flying on.
#pragma once

#include "platform/engine.h"

class wwenemydead : public sf::Component {
 public:
  void onFrame() override;

 private:
  float b = 0;
  [[maybe_unused]] float c = 0;  // nothing reads it
};
