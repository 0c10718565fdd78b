/*
 * Registers Countdownmissile twice over: its per-object fields, and a function reporting its
 * class-wide values as JSON.
 */
#include "game/player/register_touch_driver.h"

#include <nlohmann/json.hpp>

#include "game/player/Countdownmissile.h"
#include "game/player/PlayerControl.h"
#include "platform/types.h"

using namespace sf;

void registerTouchDriverTypes(TypeRegistry& r) {
  r.add<Countdownmissile>("Countdownmissile")
      .field("player", &Countdownmissile::player)
      .field("cam", &Countdownmissile::cam)
      .field("ctrl", &Countdownmissile::ctrl)
      .field("_healthbarBG", &Countdownmissile::_healthbarBG)
      .field("_healthbarHat", &Countdownmissile::_healthbarHat);
  // Statics belong to no instance, so the lambda reads them at the time it is called, not at
  // registration.
  r.addStatics("Countdownmissile", [] {
    using C = Countdownmissile;
    // A texture is reported by name, an unset one as null.
    auto name = [](const Texture& t) { return t ? Json(t->name) : Json(nullptr); };
    return Json{{"maxHealth", C::maxHealth},
                {"myhealth", C::myhealth},
                {"healthbarBG", name(C::healthbarBG)},
                {"healthbarHat", name(C::healthbarHat)}};
  });
}
