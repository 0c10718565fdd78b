// Sound: clips (from WAV or OGG files, or made in code), audio sources on objects, the listener,
// and clips played at a point. With no sound device everything runs silent; the playing state of
// a source is kept by the engine's own clock, so headless runs repeat exactly.
//
// Sections:  [Clips]  [Sources]  [Listener]
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codec.h"
#include "platform/math.h"
#include "platform/object.h"

namespace sf {

//------------------------------------------------------------------------------------------------
// [Clips]
//------------------------------------------------------------------------------------------------
/// The samples of a streamed clip, made as they are played: each call writes the next `frames`
/// frames (interleaved). One stream per playing voice, read on the main thread.
class ClipStream {
 public:
  virtual ~ClipStream() = default;
  virtual void read(int16_t* out, int frames) = 0;
};

struct ClipData {
  std::string name;
  int sampleRate = 44100;
  int channels = 1;              // 1 or 2; only mono clips are placed in 3D
  std::vector<int16_t> samples;  // interleaved
  uint32_t version = 0;          // bump after changing samples
  // A streamed clip (long music, ambience) keeps no samples: a source that plays it opens its own
  // stream, which goes on past streamFrames when the source loops. Not for one-shots.
  std::function<std::unique_ptr<ClipStream>()> openStream;
  int streamFrames = 0;          // the length of one pass of the stream
  bool streamed() const { return bool(openStream); }
  int frames() const {
    if (streamed()) return streamFrames;
    return channels > 0 ? int(samples.size()) / channels : 0;
  }
  float length() const { return sampleRate > 0 ? float(frames()) / float(sampleRate) : 0.0f; }
};
using AudioClip = std::shared_ptr<ClipData>;  // null: none

namespace audio {
/// Registers (or replaces) a clip under its name.
void addClip(AudioClip clip);
/// A registered clip by name; also loads "<data>/sounds/<name>.wav" or ".ogg" on first use.
/// Null when absent.
AudioClip findClip(std::string_view name);
/// Reads a 8/16-bit PCM or float WAV file, or an Ogg Vorbis file. Null and `error` set on failure.
AudioClip loadClipFile(const std::string& path, std::string* error = nullptr);
/// Forgets every registered clip (tests).
void clearClips();
/// Adds a maker of clips by name (clips synthesised in code), asked when no clip or file has the name.
void addClipProvider(std::function<AudioClip(std::string_view name)> provider);

/// Plays a clip once at a world position at full 3D fall-off, then frees its voice.
void playClipAtPoint(const AudioClip& clip, Vec3 position, float volume = 1);
/// Overall gain, 0..1 (default 1).
void setMasterVolume(float v);
float masterVolume();
/// Gain of the music sources (AudioSource::music) and of every other sound, 0..1 (default 1 each),
/// on top of the master volume: the player's two volume settings.
void setGroupVolumes(float music, float effects);
float musicVolume();
float effectsVolume();
}  // namespace audio

/// Clips are written by name; an unknown name is an error.
template <>
struct Codec<AudioClip> {
  static void read(AudioClip& v, const Json& j, const CodecContext&);
  static void write(const AudioClip& v, Json& j, const CodecContext&) { detail::writeName(v ? &v->name : nullptr, j); }
};

//------------------------------------------------------------------------------------------------
// [Sources] A sound emitter on an object. 3D sources follow their object and fade with distance
// (inverse distance, clamped between minDistance and maxDistance); 2D sources are always heard at
// their volume. Enabling a source starts it when playOnCreate is set or it was playing when it was
// disabled; disabling stops it. play() always starts the clip from its beginning.
//------------------------------------------------------------------------------------------------
class AudioSource : public Component {
 public:
  AudioClip clip;
  float volume = 1;       // 0..1
  float pitch = 1;        // playback speed factor
  bool loop = false;
  bool mute = false;      // keeps playing, silently
  bool playOnCreate = true;
  bool spatial = true;    // false: 2D
  float minDistance = 1;  // full volume up to here
  float maxDistance = 500;
  bool music = false;     // a music track: the music volume applies to it, not the effects volume

  void play();
  void pause();
  /// Continues a paused source where it stopped.
  void unPause();
  void stop();
  /// Plays `clip` once beside the source's own clip, at the source's settings times volumeScale.
  void playOneShot(const AudioClip& clip, float volumeScale = 1);
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  /// Seconds into the clip.
  float time() const;
  void setMute(bool m) { mute = m; }

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  // --- for the audio module ---
  uint64_t playSerial() const { return serial_; }  // bumps on each play()
  double startedAt() const { return startedAt_; }
  bool playing() const { return playing_; }

 private:
  bool playing_ = false;
  bool paused_ = false;
  bool resumeOnEnable_ = false;
  double startedAt_ = 0;   // unscaled run time the clip (re)started, minus any paused span
  double pausedAt_ = 0;
  uint64_t serial_ = 0;
};

//------------------------------------------------------------------------------------------------
// [Listener] The ears of the scene: the first active listener's object gives the position and
// orientation. With none, the listener stays at the origin looking along +Z.
//------------------------------------------------------------------------------------------------
class AudioListener : public Component {
 public:
  float volume = 1;
};

}  // namespace sf
