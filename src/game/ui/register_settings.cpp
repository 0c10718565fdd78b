/*
 * Makes the settings screen, the combat cues and the current settings reachable by name, and
 * installs the key bindings along the way.
 */
#include "game/ui/register_settings.h"

#include "game/ui/CombatCues.h"
#include "game/settings/GameSettings.h"
#include "game/settings/KeyBindings.h"
#include "game/ui/SettingsMenu.h"
#include "platform/types.h"

using namespace sf;

void registerSettingsTypes(TypeRegistry& r) {
  using S = SettingsMenu;
  // The step and rebind handlers take a string: a row id such as "vsync", or an action's name.
  // Private state such as a pending rebinding is not registered.
  r.add<S>("SettingsMenu")
      .field("panel", &S::panel)
      .field("backTo", &S::backTo)
      .field("keysPanel", &S::keysPanel)
      .field("prompt", &S::prompt)
      .field("controlsCards", &S::controlsCards)
      .method("SettingUp", &S::SettingUp)
      .method("SettingDown", &S::SettingDown)
      .method("OpenSettings", &S::OpenSettings)
      .method("CloseSettings", &S::CloseSettings)
      .method("Recalibrate", &S::Recalibrate)
      .method("OpenKeys", &S::OpenKeys)
      .method("CloseKeys", &S::CloseKeys)
      .method("RebindKey", &S::RebindKey)
      .method("RebindButton", &S::RebindButton)
      .method("RebindSecondButton", &S::RebindSecondButton)
      .method("RestoreKeys", &S::RestoreKeys)
      .method("onFocusChanged", &S::onFocusChanged);
  bindings::install();
  // Each call builds a fresh JSON of the settings then in force; the added "file" entry goes into
  // that copy only.
  r.addStatics("GameSettings", [] {
    Json j = settings::toJson(settings::current());
    j["file"] = settings::path();
    return j;
  });

  r.add<CombatCues>("CombatCues").method("PlayerHitFrom", &CombatCues::PlayerHitFrom);
}
