// The OpenAL Soft audio module: one device and context, a pool of voices (AL sources) shared by the
// audio sources, their one-shots and clips played at a point, buffers uploaded per clip on first use.
// Without a device it runs silent and only keeps the sources' logical state. With `loopback` it opens
// no sound device at all: OpenAL Soft's loopback device mixes into memory as the run time advances.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backends/openal/limiter.h"
#include "platform/audio.h"
#include "platform/module.h"

namespace sf {

struct AudioConfig {
  int maxVoices = 48;  // AL sources kept; OpenAL Soft allows 256 by default
  // Mix without a sound device (headless runs, tests): each frame mixes the run time it advanced,
  // in the calling thread, so what is mixed follows the engine's clock exactly.
  bool loopback = false;
  int loopbackRate = 22050;  // Hz, stereo 16-bit
  bool keepMix = false;      // keep every mixed frame for mixed() (tests)
  std::string recordPath;    // loopback: also write the mix to this WAV file as it is made (measuring)
};

class AudioModule : public EngineModule {
 public:
  explicit AudioModule(AudioConfig cfg = {});
  ~AudioModule() override;
  AudioModule(const AudioModule&) = delete;
  AudioModule& operator=(const AudioModule&) = delete;
  static AudioModule* current();

  const char* moduleName() const override { return "audio"; }
  /// Follows listener and sources, frees finished voices (after the frame's hooks).
  void endFrame(Engine& e) override;
  void sceneUnloading(Engine& e) override;
  void dump(nlohmann::json& out) const override;

  /// True when a device is open (even the null or wave one).
  bool hasDevice() const { return device_ != nullptr; }
  /// Name of the open device, empty without one.
  const std::string& deviceName() const { return deviceName_; }
  /// True when mixing into memory instead of to a sound device.
  bool isLoopback() const { return loopback_; }
  /// With keepMix: every stereo frame mixed so far, interleaved left, right.
  const std::vector<int16_t>& mixed() const { return mixed_; }
  /// Loopback frames our limiter turned down (the mix is made in floats when OpenAL allows it).
  int64_t limitedFrames() const { return floatMix_ ? limiter_.limitedFrames() : 0; }
  /// Stereo frames mixed so far on the loopback device.
  int64_t mixedFrames() const { return renderedFrames_; }
  /// Runs the frame's updates without an engine frame (tests).
  void update();

  // --- for AudioSource ---
  void play(AudioSource& s);
  void pause(AudioSource& s);
  void resume(AudioSource& s);
  void stop(AudioSource& s);
  void release(AudioSource& s);
  void oneShot(AudioSource& s, const AudioClip& clip, float volumeScale);
  void playAt(const AudioClip& clip, Vec3 position, float volume);
  float masterVolume() const { return master_; }
  void setMasterVolume(float v) { master_ = std::clamp(v, 0.0f, 1.0f); }
  void setGroupVolumes(float music, float effects) {
    music_ = std::clamp(music, 0.0f, 1.0f);
    effects_ = std::clamp(effects, 0.0f, 1.0f);
  }
  float musicVolume() const { return music_; }
  float effectsVolume() const { return effects_; }
  /// The gain handed to OpenAL for a voice of `s` (null: a clip played at a point) at volumeScale.
  float gainFor(const AudioSource* s, float volumeScale) const;
  /// Voices that are sounding now (tests, dumps).
  int activeVoices() const;

 private:
  std::vector<AudioListener*> listeners_;  // reused by each frame's listener lookup
  static constexpr int kStreamChunks = 16;  // queued buffers of a streamed clip, 1/16 s each: 1 s ahead
  struct Voice {
    unsigned source = 0;        // AL name
    unsigned chunks[kStreamChunks] = {};  // a streamed clip's buffers, kept with the voice
    std::unique_ptr<ClipStream> stream;   // set while it plays a streamed clip
    int64_t streamedFrames = 0;
    int freshChunks = 0;  // chunks[freshChunks...] are not queued yet: the queue grows a chunk a frame
    bool streamLoop = false;
    bool busy = false;
    bool oneShot = false;       // a one-shot or a clip at a point, freed when it ends
    ComponentId owner{};        // the audio source it belongs to (null for a clip at a point)
    AudioClip clip;
    float volumeScale = 1;
    Vec3 position{};            // for a clip at a point
    double startedAt = 0;       // run time, for stealing the oldest
    double endsAt = 0;          // run time a one-shot ends (pitch taken into account)
    bool paused = false;
  };
  Voice* acquire(bool oneShot);
  /// A voice for a clip played once, its buffer attached and its clock started; null when silent.
  Voice* startOneShot(const AudioClip& clip, float volume);
  Voice* mainVoice(const AudioSource& s);
  unsigned bufferFor(const AudioClip& clip);
  void applySettings(Voice& v, const AudioSource* s);
  void freeVoice(Voice& v);
  /// Starts a streamed clip on `v`, its first chunks queued.
  void startStream(Voice& v, const AudioSource& s);
  /// Fills one chunk with the stream's next frames; false when a stream that does not loop is done.
  bool fillChunk(Voice& v, unsigned buffer);
  /// Refills the chunks the device has played, queues one more until a second is queued, and
  /// restarts a voice that ran dry.
  void feedStream(Voice& v);
  void updateListener();
  /// Loopback: mixes the run time that passed since the last call.
  void renderLoopback();

  AudioConfig cfg_;
  void* device_ = nullptr;   // ALCdevice*
  void* context_ = nullptr;  // ALCcontext*
  std::string deviceName_;
  bool loopback_ = false;
  void* renderSamples_ = nullptr;  // alcRenderSamplesSOFT
  int64_t renderedFrames_ = 0;
  double loopbackStart_ = 0;        // run time the loopback device opened
  std::vector<int16_t> render_;      // scratch for one frame's mix
  std::vector<float> renderFloat_;   // the same before the limiter, when the mix is made in floats
  bool floatMix_ = false;
  int resampler_ = -1;  // AL_SOFT_source_resampler's index of the one each voice uses
  Limiter limiter_;
  std::vector<int16_t> mixed_;       // with keepMix
  std::FILE* record_ = nullptr;      // with recordPath
  void writeRecordHeader();
  std::vector<Voice> voices_;
  std::vector<int16_t> chunk_;  // scratch for one streamed chunk
  struct Buffer {
    unsigned name = 0;
    uint32_t version = 0;
    std::weak_ptr<ClipData> clip;
  };
  std::map<const ClipData*, Buffer> buffers_;
  float master_ = 1;
  float music_ = 1, effects_ = 1;
  uint64_t plays_ = 0, oneShots_ = 0, steals_ = 0;
  bool warnedNoVoice_ = false;
};

}  // namespace sf
