/*
 * Carries a hit from the round's name through to the loss of the mission. onStart gathers the
 * structures and saves the label and frame colours, so it has to run before a hit can reach the
 * buildings or onFrame can fade back to the right tint. TakeHit lowers health_, hands the new
 * share to the structures, refreshes the bar and calls lose() at zero. From then on lost_ turns
 * further hits away and holds the bar red.
 */
#include "game/base/FriendlyBase.h"

#include <cmath>

#include "game/base/BaseStructure.h"
#include "game/base/field_checks.h"
#include "game/damage/Damage.h"
#include "game/state/GlobalEngine.h"
#include "game/state/MissionCatalogue.h"
#include "game/ui/AllGUI.h"
#include "platform/render.h"

using namespace sf;

namespace {
AllGUI* uiRoot() {
  Object* o = findObject("UI Root");
  return o ? o->getComponent<AllGUI>() : nullptr;
}
constexpr Color kFlash{1, 0.25f, 0.2f, 1};
}  // namespace

// Refills the pool as well as sizing it; a refused value throws before either member changes.
void FriendlyBase::setHealth(float hp) {
  base_checks::requireAbove0(hp);
  maxHealth_ = health_ = hp;
}

void FriendlyBase::setDifficultyDamage(std::vector<float> v) {
  if (v.size() != 3) throw CodecError("expected 3 multipliers (easy, medium, hard), got " + std::to_string(v.size()));
  // The test is written as !(x >= 0) so that NaN is refused too. Zero passes, and hits then count
  // but take nothing.
  for (float x : v)
    if (!(x >= 0) || !std::isfinite(x)) throw CodecError("a multiplier must be 0 or more, got " + base_checks::shown(x));
  difficultyDamage_ = std::move(v);
}

void FriendlyBase::setSmokeBelow(float share) {
  base_checks::requireShare(share);
  smokeBelow_ = share;
}

void FriendlyBase::setBurnBelow(float share) {
  base_checks::requireShare(share);
  burnBelow_ = share;
}

float FriendlyBase::difficultyScale() const {
  const int m = GlobalEngine::currentScene;
  // difficultyOf counts from 1, so medium (2) reads entry 1 of the three the setter insists on.
  return missions::validMission(m) ? difficultyDamage_[size_t(missions::difficultyOf(m) - 1)] : 1.0f;
}

void FriendlyBase::onStart() {
  structures_.clear();
  for (BaseStructure* s : object().getComponentsInChildren<BaseStructure>(true)) structures_.emplace_back(s);
  if (UiText* l = label.get()) labelColor_ = l->color;
  if (UiImage* b = healthBar.get()) barColor_ = b->color;
  showHealth();
}

bool FriendlyBase::TakeHit(const std::string& roundName, BaseStructure* where) {
  if (lost_) return false;
  const damage::EnemyShot shot = damage::enemyShotOf(roundName);
  if (shot == damage::EnemyShot::None) return false;
  // Once the mission has its outcome nothing more counts, as for the helicopter.
  if (AllGUI* g = uiRoot(); g && g->missionOver()) return false;
  // At a multiplier of 1.5 a rocket's 20 becomes 30, and a full pool of 1000 drops to 970, shown
  // as 97.
  health_ -= (shot == damage::EnemyShot::Rocket ? rocketDamage : bulletDamage) * difficultyScale();
  if (health_ < 0) health_ = 0;
  if (where) ++where->hits_;
  log::debug("base: " + roundName + (where ? " struck " + where->object().name() : std::string()) + ", " +
             std::to_string(int(std::ceil(share() * 100))) + "% left");
  flashLeft_ = flashTime;
  // Runs after the hit count went up, so the building just struck already has its hit when it is
  // told the new share.
  for (const auto& s : structures_)
    if (BaseStructure* b = s.get()) b->showDamage(share(), smokeBelow_, burnBelow_);
  showHealth();
  if (health_ <= 0) lose();
  return true;
}

void FriendlyBase::showHealth() {
  const float percent = share() * 100;
  if (UiImage* f = healthFill.get()) f->setFillAmount(share());
  // Rounded up: the bar reads 0 only when the base is gone.
  if (UiText* t = healthText.get()) t->setText(std::to_string(int(std::ceil(percent))));
}

void FriendlyBase::onFrame() {
  if (flashLeft_ > 0) flashLeft_ = std::max(0.0f, flashLeft_ - time::delta());
  // A hit turns the label and the frame red, fading back over the flash time; a lost base stays red.
  const float k = lost_ ? 1.0f : flashTime > 0 ? flashLeft_ / flashTime : 0.0f;
  // Blends from the saved colours, not the current ones, so repeated hits cannot shift the resting
  // tint. With flashTime 0.6 and 0.15 s left, k is 0.25, a quarter of the way to red.
  if (UiText* l = label.get()) l->color = lerp(labelColor_, kFlash, k);
  if (UiImage* b = healthBar.get()) b->color = lerp(barColor_, kFlash, k);
}

void FriendlyBase::lose() {
  // TakeHit returns early once this is set, so the wrecking below happens once.
  lost_ = true;
  for (const auto& s : structures_)
    if (BaseStructure* b = s.get()) b->wreck();
  // The lights go out with it.
  for (MeshRenderer* r : object().getComponentsInChildren<MeshRenderer>(true)) r->material().emissive = {0, 0, 0, 1};
  for (Light* l : object().getComponentsInChildren<Light>(true)) l->setEnabled(false);
  if (UiText* t = failedText.get()) t->setText(lostText);
  // The same end as a helicopter shot down: the failed panel, nothing stored.
  if (AllGUI* g = uiRoot()) g->MissionFail();
}
