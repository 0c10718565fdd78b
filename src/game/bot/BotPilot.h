// The autopilot: each frame it looks at what a player sees (its own helicopter, the enemies the
// radar and the screen show with their health bars, the crosshair, the HUD's cues and counters)
// and decides the inputs a player would give: tilt, thrust and climb, the three triggers, and the
// key that closes the objective panel. It never moves or damages anything itself.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

class CombatCues;
class RadarSystem;

/// What the autopilot holds for the coming frame.
struct BotInputs {
  sf::Vec2 tilt{};  // accelerometer offset from level, in g: x > 0 turns right, y > 0 lowers the nose
  bool forward = false, backward = false, climb = false;
  bool gun = false, rockets = false, guided = false;
  bool start = false;  // Return held: START MISSION has the focus on the objective panel
  bool flying = false;  // a mission is being flown (the tilt counts only then)
  // The keyboard's steering, for the pilot with a person's limits: the arrow keys held.
  bool turnLeft = false, turnRight = false, noseDown = false, noseUp = false;
  bool descend = false;
};

class BotPilot {
 public:
  enum class Mode { Idle, Approach, Attack, Extend, Evade };
  enum class Kind { Soldier, Vehicle, Aircraft };
  /// A person's limits: steering by the arrow keys (no analogue tilt), a reaction time, an aim that
  /// wanders, and only the enemies the screen shows (in view and not hidden, on the radar, or behind
  /// an edge arrow).
  struct Limits {
    bool human = false;
    float reactionSeconds = 0.25f;  // from seeing to the hands moving
    float aimJitterDegrees = 0.6f;  // how far the aim wanders either way
  };

  BotPilot() = default;
  explicit BotPilot(Limits limits) : limits_(limits) {}

  /// Decides this frame's inputs from the scene in play.
  BotInputs think();

 private:
  struct Aim {
    float yawError = 0;    // degrees from the crosshair to the target, right positive
    float pitchError = 0;  // degrees, target below the crosshair positive
    bool onScreen = false;
  };
  struct Looks {
    sf::Vec3 centre;
    float size = 0;  // half the diagonal of what is drawn
  };
  static Looks looksOf(sf::Object& enemy);
  void seenEnemies(sf::Object& self, std::vector<sf::Object*>& out);
  sf::Object* pickTarget(sf::Object& self);
  static bool looksDead(sf::Object& enemy);
  /// What the enemy's health bar holds (its fill), or -1 without one.
  static float barHealth(sf::Object& enemy);
  bool givenUp(sf::Object& enemy, double now) const;
  bool sinking(sf::Object& enemy) const;
  /// Notes the time of each round a HUD counter's drop shows, keeping the last few seconds.
  static void countShots(int count, int& last, std::vector<double>& times, double now);
  /// Rounds fired less than `flightTime` seconds ago.
  static int inFlight(const std::vector<double>& times, double now, float flightTime);
  static Kind kindOf(sf::Object& enemy);
  Aim aimAt(sf::Vec3 point) const;
  BotInputs fly(sf::Object& self, float dt);
  /// Eases the tilt toward what is wanted, so the helicopter never twitches.
  sf::Vec2 smooth(sf::Vec2 want, float dt);
  /// The arrow keys a person would hold for a turn rate and a nose angle (degrees, down positive);
  /// on an attack run the turn is aimed at `aimYaw` degrees to the right instead (NaN: not aiming).
  void steerByKeys(BotInputs& in, float wantRate, float wantPitch, float pitchNow, float aimYaw, double now);
  /// The same inputs a reaction time later.
  BotInputs afterReaction(const BotInputs& decided, double now);
  /// Where the aim has wandered to now, in degrees (yaw, pitch).
  sf::Vec2 jitter(double now, float dt);
  /// In view and not hidden behind anything, as the screen shows it.
  static bool inPlainSight(sf::Object& enemy);

  Limits limits_;
  sf::Ref<sf::Object> player_;  // the helicopter being flown
  sf::Ref<sf::Object> target_;
  Kind kind_ = Kind::Vehicle;
  Mode mode_ = Mode::Idle;
  double modeSince_ = 0;
  double retargetAt_ = 0;
  float evadeSide_ = 1;
  sf::Vec2 tilt_{};
  sf::Vec3 lastTargetPos_{};
  sf::Vec3 targetVel_{};
  bool haveLast_ = false;
  uint64_t panelFrames_ = 0;
  float lastHealth_ = -1;
  double hitAt_ = -100;
  double traceAt_ = 0;
  double evadedAt_ = -100;
  Aim lastAim_;
  // This frame's lists, kept to spare an allocation each frame.
  std::vector<sf::Object*> seen_, tagged_;
  std::vector<CombatCues*> cues_;
  std::vector<RadarSystem*> radars_;
  std::vector<std::pair<float, sf::Object*>> offScreen_;
  // Enemies the pilot could not hurt for a long while, and until when it leaves them be.
  std::vector<std::pair<sf::ObjectId, double>> givenUp_;
  float targetHealth_ = -1;
  double progressAt_ = 0;  // when the target last lost health
  float firstHeight_ = 0;  // of the target's middle when it was picked
  int lastRocketCount_ = -1, lastGuidedCount_ = -1;
  std::vector<double> rocketTimes_, guidedTimes_;  // game time of each round fired in the last seconds
  // The human-model pilot's hands and eyes.
  std::vector<std::pair<double, BotInputs>> decided_;  // waiting out the reaction time
  BotInputs acting_;
  int turnHeld_ = 0, pitchHeld_ = 0;  // -1, 0, 1: the arrow held
  double turnUntil_ = 0, pitchUntil_ = 0;  // when the press under way ends
  float turnOwed_ = 0;  // seconds of turning asked for and not yet held
  // How fast a held key moves the nose, degrees a second, as learnt from the presses so far.
  float pitchRate_ = 20, pitchAtPress_ = 0, pressPitch_ = 0;
  sf::Vec2 jitter_{}, jitterGoal_{};
  double jitterAt_ = 0;
};
