// Wires the game's component types into the engine.
#include "app/options.h"
#include "engine/engine.h"
#include "engine/io/device_module.h"
#include "game/content/hud_rig_textures.h"
#include "game/content/hud_textures.h"
#include "game/content/menu_textures.h"
#include "game/register.h"
#include "game/state/Campaign.h"
#include "game/state/Difficulty.h"
#include "game/state/GlobalEngine.h"
#include "game/ui/AllGUI.h"
#include "game/settings/GameSettings.h"
#include "platform/module.h"

namespace sf {

namespace {
// For frame timings: presses the objective panel's start button as soon as a mission shows it, so
// what is measured is flight, not the stopped clock behind the panel.
class ObjectivePanelCloser : public EngineModule {
 public:
  const char* moduleName() const override { return "objective closer"; }
  void beginFrame(Engine&) override {
    Object* root = findObject("UI Root");
    AllGUI* g = root ? root->getComponent<AllGUI>() : nullptr;
    Object* panel = g ? g->objpanel.get() : nullptr;
    if (!panel || !panel->activeInHierarchy()) return;
    if (auto* start = panel->getComponentInChildren<UiButton>()) start->click();
  }
};
}  // namespace

void wireGame(Engine& e, const AppOptions& o) {
  // First: the menus' per-level fields are registered for the campaign's levels.
  e.addModule(std::make_unique<campaign::CampaignModule>((e.config().dataDir / "campaign.json").string()));
  registerHudTextures();
  registerMenuTextures();
  registerHudRigTextures();
  registerGameMaterials();
  registerGameTypes(e.types());
  settings::open(o.settings);
  if (o.quality == "low") settings::setRunQuality(GameSettings::Quality::Low);
  else if (o.quality == "medium") settings::setRunQuality(GameSettings::Quality::Medium);
  else if (o.quality == "high") settings::setRunQuality(GameSettings::Quality::High);
  else settings::setRunQuality(std::nullopt);
  settings::setRunFpsCounter(o.bench == "frames");
  // Flags on the command line win over the stored window mode; a headless run has no window.
  settings::apply(!o.windowFlags && !o.headless);
  for (EngineModule* m : e.modules())
    if (auto* d = dynamic_cast<DeviceModule*>(m)) {
      // A headless run has no window: it takes the stored mode as its own, so F11 flips that.
      if (o.headless && !o.windowFlags) d->noteWindowMode(settings::current().fullscreen, settings::current().vsync);
      d->setFullscreenToggled(&settings::windowModeToggled);
      d->setFocusGained(&settings::refresh);  // another copy of the game may have changed them
    }
  // The mission flag sets the mission number before the first scene, as the menus would; the
  // mission then opens behind its objective panel, as from the briefing's play button.
  if (o.mission) GlobalEngine::currentScene = *o.mission;
  e.addModule(std::make_unique<difficulty::TableModule>((e.config().dataDir / "difficulty.json").string()));
  if (o.bench == "frames") e.addModule(std::make_unique<ObjectivePanelCloser>());
}

}  // namespace sf
