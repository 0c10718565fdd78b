// Combat cues on the mission's "UI Root": the lock-on tones of the guided missile, the warning of
// an enemy missile homing on the helicopter, a marker of where the last hit came from, arrows at
// the screen edge toward enemies off screen, and the banner and chime of a kill. Each but the
// kill's can be switched off in the settings.
#pragma once

#include <utility>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/gui.h"

class MoverGuideMissile;
class RadarSystem;

class CombatCues : public sf::Component {
 public:
  enum class Lock { None, Locking, Locked };
  static constexpr int kMaxArrows = 4;
  static constexpr float kHitMarkerSeconds = 1.5f;
  static constexpr float kKillBannerSeconds = 1.5f;
  /// Beyond this, metres, an enemy gets no arrow unless it is one of the last few.
  static constexpr float kArrowRange = 1500;
  /// Seconds between lock chirps: as the seeker starts, as its lock time runs out, once locked.
  static constexpr double kChirpSlowest = 0.42, kChirpFastest = 0.14, kChirpLocked = 0.09;
  /// Seconds of silence after a launch while the lock stays on the same target (a missile's flight).
  static constexpr double kSilentAfterLaunch = 3;

  struct Arrow {
    sf::Vec2 at;      // GUI pixels (top-left origin)
    float degrees;    // clockwise from up
    float distance;   // metres to the enemy
    sf::Rect box;     // the arrow's square, GUI pixels
    sf::Rect label;   // its distance label's text, GUI pixels
  };
  /// The size the cues are drawn at: the screen's layout scale (never under 0.6) times the HUD size.
  static float drawScale();

  void onCreate() override;
  void onFrame() override;
  void onGuiPass() override;
  void onDisable() override;

  /// A hit on the helicopter by something at `from` (world position); the player's controller sends it.
  void PlayerHitFrom(sf::Vec3 from);

  // What the cues show now (after this frame's onFrame).
  /// The guided missile's lock, whether or not its tones are on.
  Lock lock() const { return lock_; }
  /// An enemy missile homes on the helicopter and the warning is on.
  bool missileWarning() const;
  bool hitMarkerShown() const;
  /// Clockwise from straight ahead, degrees, of the last hit as seen from above.
  float hitBearing() const { return hitBearing_; }
  const std::vector<Arrow>& arrows() const { return arrows_; }
  /// The lock chirps sound (whether or not the setting lets them be heard): while locking and locked,
  /// not after the launch.
  bool lockTonePlaying() const;
  /// Seconds from one lock chirp to the next: shortening as the lock firms, 0 when silent.
  double chirpInterval() const { return chirpInterval_; }
  /// Lock chirps played so far.
  int lockChirps() const { return chirps_; }
  bool warningTonePlaying() const;
  /// The kill banner is up (for a while after each kill the gameplay manager counts).
  bool killBannerShown() const;
  /// Kills seen since the mission opened, and how many of them fell while the banner was up.
  int killCount() const { return seenKills_; }
  int killStreak() const { return streak_; }
  /// Times the kill chime has been played.
  int killChimes() const { return chimes_; }

 private:
  void updateLock(sf::Object* player);
  void updateWarning(sf::Object* player);
  void updateArrows(sf::Object* player);
  void updateKills();
  /// Where a point off screen meets the screen's edge, and the direction to it.
  bool edgePoint(sf::Vec3 world, sf::Vec2& at, float& degrees) const;
  /// What an edge arrow must not cover: the HUD's widgets and radar, and the arrows placed so far.
  void gatherBlocked();
  /// Slides an arrow along the screen edge it lies on until its square and label are clear of what
  /// is blocked; false when no place on that edge is.
  bool clearOfHud(Arrow& a) const;
  /// The arrow's square and label for its point and direction.
  void layOut(Arrow& a) const;

  Lock lock_ = Lock::None;
  bool warning_ = false;
  sf::Vec3 warnFrom_{};
  double hitAt_ = -1e9;  // game time
  sf::Vec3 hitFrom_{};
  float hitBearing_ = 0;
  std::vector<Arrow> arrows_;
  std::vector<sf::Rect> blocked_;          // GUI pixels, grown by a little air
  std::vector<sf::UiElement*> widgets_;    // reused by each frame's search
  std::vector<RadarSystem*> radars_;       // likewise
  std::vector<sf::ScreenTexture*> icons_;  // likewise
  // Kept between frames so the per-frame searches allocate nothing.
  std::vector<MoverGuideMissile*> missiles_;
  std::vector<sf::Object*> tagged_, enemies_;
  std::vector<std::pair<float, sf::Object*>> byDistance_;
  double nextChirp_ = 0;      // game time of the next lock chirp
  double chirpInterval_ = 0;  // seconds, 0 when silent
  double lockingSince_ = -1;  // game time the lock (locking or locked) began, -1 without one
  double lastShot_ = -1;      // the guided launcher's last shot time, as seen last frame
  bool launched_ = false;     // a missile left on the present lock
  double launchTime_ = 0;     // game time
  sf::Ref<sf::Object> launchedAt_, lockedOn_;
  int chirps_ = 0;
  sf::Ref<sf::AudioSource> lockSource_, warnSource_, killSource_;
  int seenKills_ = -1;  // -1 until the first look at the manager
  int streak_ = 0;
  int chimes_ = 0;
  double killAt_ = -1e9;  // game time
};
