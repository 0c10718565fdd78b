#include "game/ui/exitMission.h"

#include <string>

#include <nlohmann/json.hpp>

#include "game/ui/old_style_button.h"
#include "platform/engine.h"
#include "platform/types.h"

using namespace sf;

namespace {

// The panel that the screen controller on "UI Root" names in its `exitpanel` setting. Panels are
// hidden until shown, so it is found from its active top-level object down.
Object* exitPanelOf(const Object& root) {
  for (Component* c : root.components()) {
    const FieldInfo* f = c->type().findField("exitpanel");
    if (!f) continue;
    Json ref;
    f->write(*c, ref, CodecContext{});
    if (!ref.is_string()) return nullptr;
    std::string path = ref.get<std::string>();
    if (!path.empty() && path[0] == '@') path.erase(0, 1);
    size_t slash = path.find('/');
    Object* top = findObject(path.substr(0, slash));
    if (!top || slash == std::string::npos) return top;
    return top->find(std::string_view(path).substr(slash + 1));
  }
  return nullptr;
}

}  // namespace

void exitMission::onFrame() {
  if (!old_style_button::pressed(object())) return;
  Object* root = old_style_button::receiver("exitMission", {"PressedExit1"});
  if (!root) return;
  // PressedExit1 stops the clock and shows nothing; without the exit panel to answer, the game
  // would stay frozen.
  Object* panel = exitPanelOf(*root);
  if (!panel) {
    log::error("exitMission: the screen controller on \"UI Root\" has no exitpanel; the press is ignored");
    return;
  }
  root->sendMessage("PressedExit1");
  panel->setActive(true);
}
