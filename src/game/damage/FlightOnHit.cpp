/*
 * Turns a contact with a tagged object into a random sound and a hit of Damage points on the
 * DamageManager beside it.
 */
#include "game/damage/FlightOnHit.h"

#include <algorithm>

#include "game/damage/DamageManager.h"
#include "platform/random.h"

using namespace sf;

void FlightOnHit::onContactBegin(const Contact& c) {
  // The body's object comes first, so its tag decides even when a child's collider was touched.
  Object* other = c.otherBodyObject ? c.otherBodyObject.get() : c.otherObject.get();
  if (!other || std::find(Tag.begin(), Tag.end(), other->tag()) == Tag.end()) return;
  if (!SoundOnHit.empty()) {
    const AudioClip& clip = SoundOnHit[size_t(sf::random().range(0, int(SoundOnHit.size())))];
    if (clip) audio::playClipAtPoint(clip, object().position());
  }
  if (auto* dm = getComponent<DamageManager>()) dm->ApplyDamage(Damage, other);
}
