// OpenAL Soft: device, context, voices, buffers, listener; and AudioSource's operations.
#include "backends/openal/audio_module.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/io/live.h"
#include "platform/engine.h"

namespace sf {

namespace {
ALCdevice* dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* ctx(void* p) { return static_cast<ALCcontext*>(p); }

// Our axes are left-handed (+Z forward), OpenAL's right-handed (-Z forward): flip z.
void alPos(ALuint s, ALenum what, Vec3 p) { alSource3f(s, what, p.x, p.y, -p.z); }
}  // namespace

// The rate has the same floor of 8000 wherever it is used, so limiter, device, mixing and file
// header agree.
AudioModule::AudioModule(AudioConfig cfg) : cfg_(cfg), limiter_(std::max(8000, cfg.loopbackRate)) {
  LiveInstances<AudioModule>::add(this);
  // acquire hands out pointers into this vector and never grows it past maxVoices, so with the
  // room reserved here they stay valid.
  voices_.reserve(size_t(std::max(1, cfg_.maxVoices)));
  ALCdevice* d = nullptr;
  if (cfg_.loopback) {
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    renderSamples_ = alcGetProcAddress(nullptr, "alcRenderSamplesSOFT");
    // A loopback device is of use only together with the function that renders from it, so both
    // must be found.
    d = open && renderSamples_ ? open(nullptr) : nullptr;
    if (!d) {
      log::warning("audio: OpenAL has no loopback device; running silent");
      // context_ stays null on every failed path of this constructor. The playing methods test it
      // and return, so the game runs on in silence.
      return;
    }
  } else {
    d = alcOpenDevice(nullptr);
  }
  if (!d) {
    log::warning("audio: no sound device could be opened; running silent");
    return;
  }
  // No effect sends: the game plays no effects, and each of the context's voices keeps the state
  // of every send (0.75 MB for OpenAL Soft's default of two).
  // A sound device gets OpenAL Soft's own limiter, asked for, as it is off for float output. The
  // loopback mix comes out in floats, unclipped, and our limiter brings it under the ceiling.
  const ALCint rate = std::max(8000, cfg_.loopbackRate);
  auto formatOk = cfg_.loopback ? reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
                                     alcGetProcAddress(d, "alcIsRenderFormatSupportedSOFT"))
                               : nullptr;
  floatMix_ = formatOk && formatOk(d, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT);
  // Only attributes of extensions the device has: others may refuse the context (the browser's
  // OpenAL refuses any it does not know).
  std::vector<ALCint> attrs;
  if (alcIsExtensionPresent(d, "ALC_EXT_EFX")) attrs.insert(attrs.end(), {ALC_MAX_AUXILIARY_SENDS, 0});
  if (cfg_.loopback)
    attrs.insert(attrs.end(), {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                               floatMix_ ? ALC_FLOAT_SOFT : ALC_SHORT_SOFT, ALC_FREQUENCY, rate});
  if (alcIsExtensionPresent(d, "ALC_SOFT_output_limiter"))
    attrs.insert(attrs.end(), {ALC_OUTPUT_LIMITER_SOFT, floatMix_ ? ALC_FALSE : ALC_TRUE});
  // OpenAL reads the attributes as pairs up to a closing 0.
  attrs.push_back(0);
  ALCcontext* c = alcCreateContext(d, attrs.data());
  if (!c || !alcMakeContextCurrent(c)) {
    log::warning("audio: no OpenAL context; running silent");
    if (c) alcDestroyContext(c);
    alcCloseDevice(d);
    return;
  }
  device_ = d;
  context_ = c;
  loopback_ = cfg_.loopback;
  // The loopback mix has no device clock: the frames it owes are counted from this moment.
  loopbackStart_ = Engine::current() ? time::realNow() : 0;
  const ALCchar* name = alcGetString(d, ALC_DEVICE_SPECIFIER);
  deviceName_ = loopback_ ? "loopback" : name ? name : "";
  // Gain is full up to the reference distance, then falls as ref / (ref + rolloff * (d - ref)),
  // and stays level past the maximum. With reference 1 and rolloff 1, a source 4 away plays at
  // 0.25.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  // The longest sinc resampler, not the default linear one: a 22.05 kHz clip played at 44.1 or
  // 48 kHz would otherwise leave a mirror of each tone near 22 kHz (an 880 Hz tone's at 21.2 kHz,
  // 50 dB down; the 12-point sinc takes off only 4 dB more, the 24-point one 30).
  if (alIsExtensionPresent("AL_SOFT_source_resampler")) {
    auto nameOf = reinterpret_cast<LPALGETSTRINGISOFT>(alGetProcAddress("alGetStringiSOFT"));
    const ALint count = alGetInteger(AL_NUM_RESAMPLERS_SOFT);
    // If the name function is missing the loop does not run, and acquire leaves the default
    // resampler for a negative index.
    for (ALint i = 0; nameOf && i < count; ++i)
      if (const ALchar* n = nameOf(AL_RESAMPLER_NAME_SOFT, i); n && std::string_view(n).find("Sinc") != std::string_view::npos)
        resampler_ = i;  // they are listed from the shortest
  }
  log::debug("audio: device '" + deviceName_ + "'");
  if (loopback_ && !cfg_.recordPath.empty()) {
    record_ = std::fopen(cfg_.recordPath.c_str(), "wb");
    if (record_) writeRecordHeader();
    else log::error("audio: cannot write the mix to '" + cfg_.recordPath + "'");
  }
}

// A 16-bit stereo WAV header for the frames mixed so far: written first, and again at the end.
void AudioModule::writeRecordHeader() {
  // Writing byte by byte gives the little-endian order WAV needs on any host.
  auto le = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(int((v >> (8 * i)) & 0xff), record_);
  };
  // A frame is two channels of two bytes. 48000 frames make 192000 bytes of data and a RIFF size
  // of 192036, as 36 header bytes follow that field.
  const uint32_t rate = uint32_t(std::max(8000, cfg_.loopbackRate)), data = uint32_t(renderedFrames_ * 4);
  std::fseek(record_, 0, SEEK_SET);
  std::fwrite("RIFF", 1, 4, record_);
  le(36 + data, 4);
  std::fwrite("WAVEfmt ", 1, 8, record_);
  le(16, 4);
  le(1, 2);  // PCM
  le(2, 2);
  le(rate, 4);
  le(rate * 4, 4);
  le(4, 2);
  le(16, 2);
  std::fwrite("data", 1, 4, record_);
  le(data, 4);
  // Back to the end, so the samples that follow do not overwrite the header's neighbours.
  std::fseek(record_, 0, SEEK_END);
}

AudioModule::~AudioModule() {
  LiveInstances<AudioModule>::remove(this);
  if (record_) {
    // The sizes are known only now, so the header is written over the first one before the file
    // closes.
    writeRecordHeader();
    std::fclose(record_);
  }
  if (!context_) return;
  alcMakeContextCurrent(ctx(context_));
  for (Voice& v : voices_) {
    alSourceStop(v.source);
    // OpenAL refuses to delete a buffer that a source still uses, so each source lets go of its
    // buffer before any are deleted.
    alSourcei(v.source, AL_BUFFER, 0);
    alDeleteSources(1, &v.source);
    // The chunk buffers are generated all together, so the first one tells whether there are any.
    if (v.chunks[0]) alDeleteBuffers(kStreamChunks, v.chunks);
  }
  for (auto& [k, b] : buffers_) alDeleteBuffers(1, &b.name);
  // The context is made non-current before it is destroyed, and the device is closed last.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(ctx(context_));
  alcCloseDevice(dev(device_));
}

AudioModule* AudioModule::current() { return LiveInstances<AudioModule>::current(); }

unsigned AudioModule::bufferFor(const AudioClip& clip) {
  if (!clip || clip->samples.empty()) return 0;
  // A clip seen for the first time gets an entry with name 0 here, which leads to a new buffer
  // below.
  Buffer& b = buffers_[clip.get()];
  // The key is a bare address, which a new clip can get after an old one is freed. The expired
  // check keeps it from playing the dead clip's samples when the versions match.
  if (b.name && b.version == clip->version && !b.clip.expired()) return b.name;
  if (b.name) {
    // Changed samples: nothing may play the old ones while they are replaced.
    for (Voice& v : voices_)
      if (v.busy && v.clip.get() == clip.get()) freeVoice(v);
  } else {
    alGenBuffers(1, &b.name);
  }
  ALenum fmt = clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  alBufferData(b.name, fmt, clip->samples.data(), ALsizei(clip->samples.size() * sizeof(int16_t)), clip->sampleRate);
  if (ALenum err = alGetError(); err != AL_NO_ERROR)
    log::error("audio: clip '" + clip->name + "' could not be uploaded (AL error " + std::to_string(err) + ")");
  // The version is stored even if the upload failed, so a bad clip is not uploaded and logged
  // again at each play.
  b.version = clip->version;
  b.clip = clip;
  return b.name;
}

// An idle voice is reused first, then a new source is made, and only then is a playing one-shot
// cut. The result is marked busy but not yet started; null means the sound is dropped.
AudioModule::Voice* AudioModule::acquire(bool oneShot) {
  for (Voice& v : voices_)
    if (!v.busy) {
      v.busy = true;
      v.oneShot = oneShot;
      return &v;
    }
  if (int(voices_.size()) < cfg_.maxVoices) {
    Voice v;
    alGenSources(1, &v.source);
    // A device may allow fewer sources than maxVoices; then the search goes on to the one-shots.
    if (alGetError() == AL_NO_ERROR) {
      if (resampler_ >= 0) alSourcei(v.source, AL_SOURCE_RESAMPLER_SOFT, resampler_);
      v.busy = true;
      v.oneShot = oneShot;
      voices_.push_back(std::move(v));
      return &voices_.back();
    }
  }
  // Full: the oldest one-shot makes way; looping and main voices are never cut.
  Voice* oldest = nullptr;
  for (Voice& v : voices_)
    if (v.oneShot && (!oldest || v.startedAt < oldest->startedAt)) oldest = &v;
  if (!oldest) {
    if (!warnedNoVoice_) log::warning("audio: all voices busy; a sound was dropped");
    // The warning comes once, however many sounds are dropped.
    warnedNoVoice_ = true;
    return nullptr;
  }
  ++steals_;
  freeVoice(*oldest);
  oldest->busy = true;
  oldest->oneShot = oneShot;
  return oldest;
}

AudioModule::Voice* AudioModule::mainVoice(const AudioSource& s) {
  // One-shots carry their source's id too, so the oneShot flag is what tells the main voice apart.
  for (Voice& v : voices_)
    if (v.busy && !v.oneShot && v.owner == s.id()) return &v;
  return nullptr;
}

void AudioModule::freeVoice(Voice& v) {
  if (context_) {
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
  }
  // All state goes back to its defaults, which also marks the voice idle and lets go of its clip
  // and stream. The source and chunk buffers are carried over, as they cost a call to OpenAL to
  // make.
  Voice kept;
  kept.source = v.source;
  std::copy(std::begin(v.chunks), std::end(v.chunks), kept.chunks);
  v = std::move(kept);
}

void AudioModule::startStream(Voice& v, const AudioSource& s) {
  v.stream = s.clip->openStream();
  v.streamedFrames = 0;
  v.streamLoop = s.loop;
  if (!v.stream) return;
  // A voice that streamed before still has its chunk buffers.
  if (!v.chunks[0]) alGenBuffers(kStreamChunks, v.chunks);
  alSourcei(v.source, AL_LOOPING, AL_FALSE);  // the stream loops itself
  // A few chunks now, the rest over the next frames, so starting a scene's music and ambience
  // costs its first frame little.
  v.freshChunks = 0;
  while (v.freshChunks < 3 && fillChunk(v, v.chunks[v.freshChunks])) alSourceQueueBuffers(v.source, 1, &v.chunks[v.freshChunks++]);
}

bool AudioModule::fillChunk(Voice& v, unsigned buffer) {
  const ClipData& c = *v.clip;
  // A chunk lasts 1 / kStreamChunks of a second, so a full queue holds about one second of sound.
  int64_t n = std::max(1, c.sampleRate / kStreamChunks);
  // A stream that does not loop ends with a shorter chunk. After that n is 0, and the false return
  // tells callers to queue nothing.
  if (!v.streamLoop) n = std::min<int64_t>(n, c.streamFrames - v.streamedFrames);
  if (n <= 0) return false;
  // The chunk is filled with silence first, so a read that comes up short leaves no old samples in
  // it.
  chunk_.assign(size_t(n) * size_t(std::max(1, c.channels)), 0);
  v.stream->read(chunk_.data(), int(n));
  alBufferData(buffer, c.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, chunk_.data(),
               ALsizei(chunk_.size() * sizeof(int16_t)), c.sampleRate);
  v.streamedFrames += n;
  return alGetError() == AL_NO_ERROR;
}

void AudioModule::feedStream(Voice& v) {
  ALint done = 0;
  alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &done);
  for (; done > 0; --done) {
    ALuint b = 0;
    // A played chunk is refilled and goes to the back of the queue. One that cannot be filled
    // stays out, so the queue runs dry at the end of the clip.
    alSourceUnqueueBuffers(v.source, 1, &b);
    if (fillChunk(v, b)) alSourceQueueBuffers(v.source, 1, &b);
  }
  // startStream queued only the first chunks; one more joins on each call until all are in use.
  if (v.freshChunks < kStreamChunks) {
    if (fillChunk(v, v.chunks[v.freshChunks])) alSourceQueueBuffers(v.source, 1, &v.chunks[v.freshChunks++]);
    else v.freshChunks = kStreamChunks;  // a stream that does not loop has ended
  }
  // A long frame (a scene load) can outlast the queue: the device stops, and starts again here.
  ALint state = 0, queued = 0;
  alGetSourcei(v.source, AL_SOURCE_STATE, &state);
  alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
  // An empty queue means the stream has ended, so the source is not started again.
  if (!v.paused && state != AL_PLAYING && queued > 0) alSourcePlay(v.source);
}

float AudioModule::gainFor(const AudioSource* s, float volumeScale) const {
  // A sound without a source, from playAt, belongs to the effects group.
  if (!s) return volumeScale * master_ * effects_;
  // The source's own volume is held to 0..1, but the scale is not. Music at volume 0.5, scale 1,
  // master 0.8 and group 0.5 comes out at 0.2.
  float own = s->mute ? 0.0f : std::clamp(s->volume, 0.0f, 1.0f) * volumeScale;
  return own * master_ * (s->music ? music_ : effects_);
}

// This runs before a voice starts, so its first samples are already right, and again on each
// update, so moving sources and changed volumes are followed.
void AudioModule::applySettings(Voice& v, const AudioSource* s) {
  const ALuint src = v.source;
  const float gain = gainFor(s, v.volumeScale);
  float pitch = 1;
  bool spatial = true;
  float minD = 1, maxD = 500;
  Vec3 pos = v.position;
  if (s) {
    pitch = std::clamp(s->pitch, 0.01f, 8.0f);
    spatial = s->spatial;
    minD = std::max(0.01f, s->minDistance);
    // The maximum is never below the minimum, which keeps the clamped distance range valid.
    maxD = std::max(minD, s->maxDistance);
    pos = s->object().position();
  }
  // OpenAL places mono buffers only; a stereo clip always plays as 2D.
  if (v.clip && v.clip->channels != 1) spatial = false;
  alSourcef(src, AL_GAIN, gain);
  alSourcef(src, AL_PITCH, pitch);
  // A 2D sound sits at the listener: position zero relative to it, with no fall-off.
  alSourcei(src, AL_SOURCE_RELATIVE, spatial ? AL_FALSE : AL_TRUE);
  alPos(src, AL_POSITION, spatial ? pos : Vec3(0, 0, 0));
  alSourcef(src, AL_REFERENCE_DISTANCE, minD);
  alSourcef(src, AL_MAX_DISTANCE, maxD);
  alSourcef(src, AL_ROLLOFF_FACTOR, spatial ? 1.0f : 0.0f);
}

void AudioModule::play(AudioSource& s) {
  // This counts requests, so it rises even when running silent.
  ++plays_;
  if (!context_ || !s.clip) return;
  alcMakeContextCurrent(ctx(context_));
  const bool streamed = s.clip->streamed();
  // This must come before mainVoice: if the samples changed, bufferFor frees the voices playing
  // the clip, which may include this source's own.
  unsigned buf = streamed ? 0 : bufferFor(s.clip);
  if (!streamed && !buf) return;
  Voice* v = mainVoice(s);
  if (v) {
    // Playing again restarts the source's own voice, so a source has at most one main voice.
    alSourceStop(v->source);
    alSourcei(v->source, AL_BUFFER, 0);  // also lets go of a stream's queue
    v->stream.reset();
  } else {
    v = acquire(false);
  }
  if (!v) return;
  v->owner = s.id();
  v->clip = s.clip;
  v->volumeScale = 1;
  v->startedAt = time::realNow();
  v->paused = false;
  if (streamed) {
    startStream(*v, s);
  } else {
    alSourcei(v->source, AL_BUFFER, ALint(buf));
    alSourcei(v->source, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
  }
  // The settings go in before the start, so no sound is heard at the previous user's gain or
  // place.
  applySettings(*v, &s);
  alSourcePlay(v->source);
}

void AudioModule::pause(AudioSource& s) {
  if (!context_) return;
  alcMakeContextCurrent(ctx(context_));
  // This takes in the source's one-shots as well as its main voice.
  for (Voice& v : voices_)
    if (v.busy && v.owner == s.id() && !v.paused) {
      alSourcePause(v.source);
      v.paused = true;
      // With an end at 12 and a pause at 10, endsAt holds 2; resumed at 15 it becomes 17. update
      // must not compare it with the clock while paused.
      v.endsAt -= time::realNow();  // time left, until resumed
    }
}

void AudioModule::resume(AudioSource& s) {
  if (!context_) return;
  alcMakeContextCurrent(ctx(context_));
  for (Voice& v : voices_)
    if (v.busy && v.owner == s.id() && v.paused) {
      alSourcePlay(v.source);
      v.paused = false;
      v.endsAt += time::realNow();
    }
}

void AudioModule::stop(AudioSource& s) {
  if (!context_) return;
  alcMakeContextCurrent(ctx(context_));
  for (Voice& v : voices_)
    if (v.busy && v.owner == s.id()) freeVoice(v);
}

void AudioModule::release(AudioSource& s) { stop(s); }

// This prepares a voice but does not start it: the caller sets owner or position, applies the
// settings and then plays. Streamed clips are refused, as one-shots play from a whole buffer.
AudioModule::Voice* AudioModule::startOneShot(const AudioClip& clip, float volume) {
  ++oneShots_;
  if (!context_ || !clip || clip->streamed()) return nullptr;
  alcMakeContextCurrent(ctx(context_));
  unsigned buf = bufferFor(clip);
  if (!buf) return nullptr;
  Voice* v = acquire(true);
  if (!v) return nullptr;
  v->clip = clip;
  v->volumeScale = std::max(0.0f, volume);
  v->startedAt = time::realNow();
  // This is the length at normal pitch; oneShot corrects it for its source's pitch.
  v->endsAt = v->startedAt + clip->length();
  alSourcei(v->source, AL_BUFFER, ALint(buf));
  alSourcei(v->source, AL_LOOPING, AL_FALSE);
  return v;
}

void AudioModule::oneShot(AudioSource& s, const AudioClip& clip, float volumeScale) {
  Voice* v = startOneShot(clip, volumeScale);
  if (!v) return;
  v->owner = s.id();
  // The pitch is clamped just as in applySettings, so the clock matches what is heard: a 3 s clip
  // at pitch 2 ends after 1.5 s.
  v->endsAt = v->startedAt + clip->length() / std::clamp(s.pitch, 0.01f, 8.0f);
  applySettings(*v, &s);
  alSourcePlay(v->source);
}

void AudioModule::playAt(const AudioClip& clip, Vec3 position, float volume) {
  Voice* v = startOneShot(clip, volume);
  if (!v) return;
  // The owner stays unset, so the voice keeps this fixed position, and sceneUnloading ends it if
  // it is still playing.
  v->position = position;
  applySettings(*v, nullptr);
  alSourcePlay(v->source);
}

void AudioModule::updateListener() {
  Object* o = nullptr;
  float gain = 1;
  listeners_.clear();
  if (Engine::current()) findAllOfType(listeners_);
  for (AudioListener* l : listeners_)
    if (l->isActiveAndEnabled()) {
      // The first enabled listener wins. Without one, hearing is from the origin, looking forward,
      // at full gain.
      o = &l->object();
      gain = std::clamp(l->volume, 0.0f, 1.0f);
      break;
    }
  Vec3 p{0, 0, 0}, f = kForward, u = kUp;
  if (o) {
    p = o->position();
    f = o->forward();
    u = o->up();
  }
  alListener3f(AL_POSITION, p.x, p.y, -p.z);
  // OpenAL takes the forward vector and then the up vector in one array, both with z flipped like
  // the positions.
  float orient[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
  alListenerfv(AL_ORIENTATION, orient);
  alListenerf(AL_GAIN, gain);
}

void AudioModule::renderLoopback() {
  const int rate = std::max(8000, cfg_.loopbackRate);
  const double now = Engine::current() ? time::realNow() : loopbackStart_;
  // The frames owed come from the whole time since the start, so rounding never adds up. At 48000
  // Hz, 0.5 s after the start with 23200 frames rendered, 800 are due.
  const int64_t due = int64_t((now - loopbackStart_) * rate) - renderedFrames_;
  if (due <= 0) return;
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(renderSamples_);
  // In slices, so a long frame needs no bigger scratch than a short one.
  constexpr int64_t kSlice = 2048;
  // Two samples to a frame, as the mix is stereo.
  render_.resize(size_t(kSlice) * 2);
  if (floatMix_) renderFloat_.resize(size_t(kSlice) * 2);
  for (int64_t left = due; left > 0;) {
    const int64_t n = std::min(left, kSlice);
    if (floatMix_) {
      render(dev(device_), renderFloat_.data(), ALCsizei(n));
      limiter_.run(renderFloat_.data(), int(n));
      // The clamp comes before the conversion, as a value past full scale would not fit in 16
      // bits.
      for (size_t i = 0; i < size_t(n) * 2; ++i) render_[i] = int16_t(std::lround(std::clamp(renderFloat_[i], -1.0f, 1.0f) * 32767.0f));
    } else {
      render(dev(device_), render_.data(), ALCsizei(n));
    }
    // Only the n frames just rendered are kept; the rest of the scratch is left over from an
    // earlier slice.
    if (cfg_.keepMix) mixed_.insert(mixed_.end(), render_.begin(), render_.begin() + n * 2);
    if (record_) std::fwrite(render_.data(), sizeof(int16_t), size_t(n) * 2, record_);  // little-endian host
    left -= n;
  }
  renderedFrames_ += due;
}

void AudioModule::update() {
  if (!context_) return;
  alcMakeContextCurrent(ctx(context_));
  // What played through the time that passed first, as a device would have; then the refills.
  if (loopback_) renderLoopback();
  updateListener();
  const double now = time::realNow();
  for (Voice& v : voices_) {
    if (!v.busy) continue;
    const AudioSource* s = nullptr;
    if (v.owner) {
      // The voice knows its source by id only, so a destroyed source is found out here instead of
      // being followed through a dead pointer.
      s = Ref<AudioSource>::fromId(v.owner).get();
      if (!s) {  // its source is gone
        freeVoice(v);
        continue;
      }
    }
    if (!v.oneShot) {
      // play gives each main voice an owner, so s is set here. The voice goes when its source was
      // stopped or its clip has run out, but a paused one is kept.
      if (!s->playing() || (!s->isPlaying() && !s->isPaused())) {
        freeVoice(v);
        continue;
      }
    } else if (!v.paused && now >= v.endsAt) {
      // One-shots end by the clock, through the time set when they began.
      freeVoice(v);
      continue;
    }
    // This comes after the checks above, so a voice about to be freed is not refilled.
    if (v.stream) feedStream(v);
    applySettings(v, s);
  }
  // Buffers of clips nobody holds any more.
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    // A busy voice holds its clip, so an expired clip is one that no voice plays and its buffer
    // can be deleted.
    if (it->second.clip.expired()) {
      alDeleteBuffers(1, &it->second.name);
      it = buffers_.erase(it);
    } else {
      ++it;
    }
  }
}

void AudioModule::endFrame(Engine&) { update(); }

void AudioModule::sceneUnloading(Engine&) {
  if (!context_) return;
  alcMakeContextCurrent(ctx(context_));
  // Voices with an owner follow their source instead, and update frees them once it is gone.
  for (Voice& v : voices_)
    if (v.busy && !v.owner) freeVoice(v);
}

int AudioModule::activeVoices() const {
  return int(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.busy && !v.paused; }));
}

void AudioModule::dump(nlohmann::json& out) const {
  out["device"] = deviceName_;
  if (loopback_) out["mixedFrames"] = renderedFrames_;
  if (floatMix_) out["limitedFrames"] = limiter_.limitedFrames();
  out["voices"] = activeVoices();
  out["plays"] = plays_;
  out["oneShots"] = oneShots_;
  out["steals"] = steals_;
  out["masterVolume"] = master_;
  out["musicVolume"] = music_;
  out["effectsVolume"] = effects_;
}

//------------------------------------------------------------------------------------------------
// AudioSource
//------------------------------------------------------------------------------------------------
void AudioSource::play() {
  if (!clip) return;
  // The source keeps its own state and clock, so isPlaying and time work the same without a
  // device.
  playing_ = true;
  paused_ = false;
  startedAt_ = time::realNow();
  ++serial_;
  if (auto* m = AudioModule::current()) m->play(*this);
}

void AudioSource::pause() {
  if (!playing_ || paused_) return;
  paused_ = true;
  pausedAt_ = time::realNow();
  if (auto* m = AudioModule::current()) m->pause(*this);
}

void AudioSource::unPause() {
  if (!paused_) return;
  paused_ = false;
  // The start moves on by the length of the pause. Started at 10, paused at 13 and resumed at 20,
  // it becomes 17, so 3 seconds still count as played.
  startedAt_ += time::realNow() - pausedAt_;
  if (auto* m = AudioModule::current()) m->resume(*this);
}

void AudioSource::stop() {
  playing_ = paused_ = false;
  if (auto* m = AudioModule::current()) m->stop(*this);
}

void AudioSource::playOneShot(const AudioClip& c, float volumeScale) {
  if (!c) return;
  if (auto* m = AudioModule::current()) m->oneShot(*this, c, volumeScale);
}

bool AudioSource::isPlaying() const {
  if (!playing_ || paused_ || !clip) return false;
  if (loop) return true;
  // Clip time runs at the clamped pitch: 4 s at pitch 2 is 8 s into the clip, so a 10 s clip is
  // still playing.
  double elapsed = (time::realNow() - startedAt_) * double(std::clamp(pitch, 0.01f, 8.0f));
  return elapsed < double(clip->length());
}

float AudioSource::time() const {
  // A clip without length returns early, as fmod by zero would give NaN.
  if (!playing_ || !clip || clip->length() <= 0) return 0;
  double end = paused_ ? pausedAt_ : time::realNow();
  double t = (end - startedAt_) * double(std::clamp(pitch, 0.01f, 8.0f));
  // A looping clip of 5 s that has run for 12 s is at 2 s.
  if (loop) return float(std::fmod(t, double(clip->length())));
  return float(std::min(t, double(clip->length())));
}

void AudioSource::onCreate() {}

void AudioSource::onEnable() {
  if (playOnCreate || resumeOnEnable_) play();
  resumeOnEnable_ = false;
}

void AudioSource::onDisable() {
  // This must be read before stop clears the state. Only a source that was really playing starts
  // again when enabled, and then from its beginning; a paused or finished one does not.
  resumeOnEnable_ = isPlaying();
  stop();
}

void AudioSource::onDestroy() {
  playing_ = paused_ = false;
  if (auto* m = AudioModule::current()) m->release(*this);
}

namespace audio {
void playClipAtPoint(const AudioClip& clip, Vec3 position, float volume) {
  if (auto* m = AudioModule::current()) m->playAt(clip, position, volume);
}
// Without a module the setters here do nothing and the getters return 1.
void setMasterVolume(float v) {
  if (auto* m = AudioModule::current()) m->setMasterVolume(v);
}
float masterVolume() {
  auto* m = AudioModule::current();
  return m ? m->masterVolume() : 1.0f;
}
void setGroupVolumes(float music, float effects) {
  if (auto* m = AudioModule::current()) m->setGroupVolumes(music, effects);
}
float musicVolume() {
  auto* m = AudioModule::current();
  return m ? m->musicVolume() : 1.0f;
}
float effectsVolume() {
  auto* m = AudioModule::current();
  return m ? m->effectsVolume() : 1.0f;
}
}  // namespace audio

}  // namespace sf
