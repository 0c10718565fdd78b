// Prints the type registry of a headless game, one line a type: name, whether data can create it,
// its own saved fields and callable methods. tools/component_index.py reads it.
#include <cstdio>

#include "app/options.h"
#include "engine/engine.h"

int main() {
  sf::EngineConfig cfg;
  cfg.logToStderr = false;
  sf::Engine e(cfg);
  sf::AppOptions o;
  o.headless = true;
  sf::registerScriptCommands();
  sf::wirePhysics(e, o);
  sf::wireVideo(e, o);
  sf::wireInputAudio(e, o);
  sf::wireGame(e, o);
  for (const sf::TypeInfo* t : e.types().all())
    std::printf("%s\t%s\t%zu\t%zu\n", t->name.c_str(), t->create ? "component" : "abstract", t->fields.size(),
                t->methods.size());
  return 0;
}
