// Shows one of several views (camera objects) at a time; C or the gamepad's North button moves on to
// the next. Level2 switches between the gunship's camera and the car's with it.
#pragma once

#include <vector>

#include "platform/engine.h"

namespace scripted {

class ViewSwitch : public sf::Component {
 public:
  std::vector<sf::Ref<sf::Object>> Views;
  int current = 0;  // index of the view shown

  void onStart() override;
  void onFrame() override;
  /// Shows view `index` (wrapped into range) and hides the others.
  void Show(int index);
};

}  // namespace scripted
