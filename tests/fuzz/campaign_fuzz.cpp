// The campaign file on arbitrary bytes: read with its faults named, never a crash; what it accepts
// is a campaign the game can play (levels with a scene, a par time and allowances in range).
#include <string>

#include "game/state/Campaign.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  campaign::Campaign c;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto faults = campaign::parse(text, "campaign.json", c);
  if (!faults.empty()) {
    if (!c.levels.empty()) __builtin_trap();  // a refused file changed the campaign
    for (const std::string& f : faults)
      if (f.rfind("campaign.json: ", 0) != 0) __builtin_trap();  // a fault that does not name the file
    return 0;
  }
  if (c.levels.empty() || c.levels.size() > size_t(campaign::kMaxLevels)) __builtin_trap();
  for (const campaign::Level& l : c.levels) {
    if (l.scene.empty() || l.parSeconds < 1) __builtin_trap();
    for (const campaign::Allowance& a : l.allowance)
      if (a.gun < 0 || a.rockets < 0 || a.missiles < 0) __builtin_trap();
  }
  return 0;
}
