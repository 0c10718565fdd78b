// A headless world for the damage components: a camera, a "GameController" whose tally counts the
// enemy registrations, and small effect templates tagged by kind so a test can count their copies.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/types.h"
#include "support/game_fixture.h"

namespace sf::test {

/// Stands in for the gameplay manager: counts the relays' registrations.
class EnemyTally : public Component {
 public:
  static inline int enemies = 0;
  static inline int registrations = 0;
  void RegisteredEnemies() { ++enemies; ++registrations; }
  void UnRegisterEnemies() { --enemies; }
};

/// Records the damage a relay forwards.
class HitLog : public Component {
 public:
  int total = 0;
  int calls = 0;
  void SetDamage(int d) { total += d; ++calls; }
};

class DamageWorld : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    EnemyTally::enemies = EnemyTally::registrations = 0;
    for (const char* kind : {"Boom", "Smoke", "Spark", "Splash", "Wreck", "Corpse", "Piece"})
      data_.write(std::string("templates/") + lower(kind) + ".json",
                  std::string(R"({"root": {"name": ")") + lower(kind) + R"(", "tag": ")" + kind + R"("}})");
    data_.write("templates/wreck_body.json", R"({"root": {"name": "wreck_body", "tag": "Wreck", "components": [
      {"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "SphereCollider", "fields": {"radius": 0.5}}]}})");
  }
  /// Starts a scene made of the base objects and `objects` (a JSON list body, may be empty).
  void boot(const std::string& objects, const std::string& physics = "") {
    if (!physics.empty()) data_.write("physics.json", physics);
    data_.write("scenes/A.json", std::string(R"({"objects": [
      {"name": "Main Camera", "components": [{"type": "Camera", "fields": {"isMain": true}}]},
      {"name": "GameController", "tag": "GameController", "components": [{"type": "EnemyTally"}]})") +
                                     (objects.empty() ? "" : ",\n" + objects) + "]}");
    startGame();
    engine_->types().add<EnemyTally>("EnemyTally").method("RegisteredEnemies", &EnemyTally::RegisteredEnemies)
        .method("UnRegisterEnemies", &EnemyTally::UnRegisterEnemies);
    engine_->types().add<HitLog>("HitLog").method("SetDamage", &HitLog::SetDamage);
    engine_->loadFirstScene("A");
  }
  static int copies(const char* tag) { return int(findAllWithTag(tag).size()); }
  template <class T>
  static T* on(const std::string& path) {
    Object* o = findObject(path);
    return o ? o->getComponent<T>() : nullptr;
  }

 private:
  static std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }
};

}  // namespace sf::test
