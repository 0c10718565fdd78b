// Clips from files, the sources' playing state by the engine's clock, voices, and the synthesised set.
#include <cmath>
#include <complex>
#include <cstring>
#include <fstream>
#include <set>

#include "backends/openal/audio.h"
#include "backends/openal/audio_module.h"
#include "content/sound/sounds.h"
#include "engine/content_cache.h"
#include "engine/scene.h"
#include "support/fixture.h"

using namespace sf;

namespace {

// A WAV file of `frames` frames, each channel a ramp, in the given encoding.
std::string wav(int format, int bits, int channels, int rate, const std::vector<double>& samples) {
  std::string data;
  for (double s : samples) {
    // Format 3 is IEEE float, so each sample goes out as its own four bytes and the integer
    // scaling below is skipped.
    if (format == 3) {
      float f = float(s);
      data.append(reinterpret_cast<const char*>(&f), 4);
    } else if (bits == 8) {
      // Eight-bit WAV samples are unsigned with silence at 128: 0.5 gives lround(191.5) = 192, and
      // -1.0 gives 1.
      data.push_back(char(uint8_t(std::lround(s * 127 + 128))));
    } else {
      // The shift is done in 64 bits so that 32-bit samples get their full scale of 2147483647
      // without overflow. At 16 bits, 0.5 becomes lround(16383.5) = 16384.
      int32_t v = int32_t(std::lround(s * double((int64_t(1) << (bits - 1)) - 1)));
      // Low byte first, as WAV stores integers; 24-bit samples drop the top byte of v. With fewer
      // than 8 bits the loop writes nothing, so the 4-bit case below gets an empty data chunk.
      for (int b = 0; b < bits / 8; ++b) data.push_back(char((v >> (8 * b)) & 0xFF));
    }
  }
  // These copy the number's bytes as they lie in memory, which matches the file's byte order on a
  // little-endian host.
  auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
  // The fields add up to 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes, the chunk size written in front of them
  // below.
  std::string fmt = u16(uint16_t(format)) + u16(uint16_t(channels)) + u32(uint32_t(rate)) +
                    u32(uint32_t(rate * channels * bits / 8)) + u16(uint16_t(channels * bits / 8)) + u16(uint16_t(bits));
  std::string body = "WAVE" + std::string("fmt ") + u32(16) + fmt + "data" + u32(uint32_t(data.size())) + data;
  // The RIFF size counts what follows it, from "WAVE" to the last sample, and not the eight bytes
  // of the tag and the size itself.
  return "RIFF" + u32(uint32_t(body.size())) + body;
}

TEST(ClipFiles, WavEncodingsReadAsSixteenBitSamples) {
  test::TempDir dir;
  const std::vector<double> s = {0.0, 0.5, -0.5, 1.0, -1.0, 0.25};
  // The same six numbers serve mono and stereo: with two channels they are three interleaved
  // frames, so the expected length halves while the sample count stays.
  struct Case {
    int format, bits, channels;
  } cases[] = {{1, 16, 1}, {1, 8, 2}, {1, 24, 1}, {1, 32, 2}, {3, 32, 1}};
  for (const Case& c : cases) {
    dir.write("c.wav", wav(c.format, c.bits, c.channels, 22050, s));
    std::string err;
    AudioClip clip = audio::loadClipFile((dir.path() / "c.wav").string(), &err);
    ASSERT_TRUE(clip) << err;
    EXPECT_EQ(clip->channels, c.channels);
    EXPECT_EQ(clip->sampleRate, 22050);
    EXPECT_EQ(clip->name, "c");
    ASSERT_EQ(clip->samples.size(), s.size());
    // One 8-bit step is about 256 units at 16 bits. Full scale is stored as 127 steps above the
    // middle, so it can come back as 127 * 256 = 32512, 255 short of 32767. The wider formats only
    // need room for rounding.
    const double tol = c.bits == 8 ? 300 : 2;
    for (size_t i = 0; i < s.size(); ++i) EXPECT_NEAR(clip->samples[i], s[i] * 32767, tol) << c.bits << " bits, sample " << i;
    EXPECT_NEAR(clip->length(), float(s.size()) / float(c.channels) / 22050.0f, 1e-6f);
  }
}

TEST(ClipFiles, BrokenFilesSayWhatIsWrong) {
  test::TempDir dir;
  struct Case {
    std::string bytes;
    const char* expect;
  } cases[] = {
      {"hello", "not a RIFF/WAVE file"},
      {wav(1, 16, 1, 22050, {0.1}).substr(0, 36), "no data chunk"},
      {wav(1, 16, 6, 22050, {0.1, 0.1, 0.1, 0.1, 0.1, 0.1}), "only mono and stereo"},
      {wav(2, 4, 1, 22050, {0.1}), "unsupported WAV encoding"},
      {"OggS and then nothing", "not a readable Ogg Vorbis file"},
  };
  // Cutting the second case at 36 bytes keeps the 12-byte RIFF header and the 24-byte fmt chunk
  // and drops everything from "data" on. The Ogg case is also written as bad.wav, so its message
  // depends on the leading bytes and not on the extension.
  for (const Case& c : cases) {
    dir.write("bad.wav", c.bytes);
    std::string err;
    EXPECT_FALSE(audio::loadClipFile((dir.path() / "bad.wav").string(), &err));
    EXPECT_NE(err.find("bad.wav: "), std::string::npos) << err;
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
  }
}

TEST(ClipFiles, OggVorbisDecodes) {
  // tests/audio/data/tone440.ogg: a 440 Hz sine at half scale, a quarter second, mono 22.05 kHz.
  std::string err;
  AudioClip clip = audio::loadClipFile(std::string(SKYFANG_TEST_DATA) + "/tone440.ogg", &err);
  ASSERT_TRUE(clip) << err;
  EXPECT_EQ(clip->name, "tone440");
  EXPECT_EQ(clip->channels, 1);
  EXPECT_EQ(clip->sampleRate, 22050);
  EXPECT_NEAR(clip->length(), 0.25f, 0.01f);
  int crossings = 0, peak = 0;
  for (size_t i = 1; i < clip->samples.size(); ++i) {
    // A change of sign adds one, with zero counted as positive. A sine changes sign twice a cycle,
    // so 440 Hz over 0.25 s gives about 2 * 110.
    crossings += (clip->samples[i - 1] < 0) != (clip->samples[i] < 0);
    peak = std::max(peak, std::abs(int(clip->samples[i])));
  }
  EXPECT_NEAR(crossings, 220, 6);  // 110 cycles
  EXPECT_NEAR(peak, 16384, 1600);
}

// The synthesised set: audible, never clipping, smooth at the seams, not harsh.
TEST(Sounds, EverySoundIsCleanAndLoopsJoinSmoothly) {
  // Names listed here are held to a smooth wrap from the last sample to the first; other sounds
  // must begin and end near silence instead. A new looping sound has to be added here or it meets
  // the wrong test.
  const std::set<std::string> loops = {"rotor_loop", "jet_loop", "alarm"};
  for (const char* name : sounds::names()) {
    AudioClip c = sounds::make(name);
    ASSERT_TRUE(c) << name;
    EXPECT_EQ(c->channels, 1);
    EXPECT_GT(c->length(), 0.03f) << name;
    EXPECT_LT(c->length(), 20.0f) << name;
    const auto& s = c->samples;
    double peak = 0, sum = 0, energy = 0, diffEnergy = 0;
    std::vector<int> steps;
    for (size_t i = 0; i < s.size(); ++i) {
      peak = std::max(peak, std::abs(double(s[i])));
      sum += s[i];
      energy += double(s[i]) * s[i];
      if (i) {
        double d = double(s[i]) - s[i - 1];
        // For a long steady sine, the root of diffEnergy / energy is 2 sin(pi f / rate), so the
        // measure rises with pitch and does not depend on loudness: 1 kHz at 44100 Hz gives about
        // 0.14.
        diffEnergy += d * d;
        steps.push_back(int(std::abs(d)));
      }
    }
    EXPECT_LT(peak, 0.9 * 32767) << name << " clips";
    EXPECT_GT(peak, 0.3 * 32767) << name << " is too quiet";
    EXPECT_LT(std::abs(sum / double(s.size())), 0.01 * 32767) << name << " has a DC offset";
    // Brightness: white noise scores 1.4, a 6 kHz tone 0.85; these stay well below.
    EXPECT_LT(std::sqrt(diffEnergy / energy), 0.75) << name << " is harsh";
    if (loops.count(name)) {
      std::sort(steps.begin(), steps.end());
      // The 99.9th percentile of the steps, so that a few extreme jumps do not loosen the limit.
      // With 22049 steps the index is 22026, which leaves the 22 largest above it. The wrap-around
      // step must be no larger than this.
      int typical = steps[steps.size() * 999 / 1000];
      EXPECT_LE(std::abs(int(s.back()) - int(s.front())), typical) << name << " clicks at its loop point";
    } else {
      // Starts and ends at silence: no jump from or to nothing.
      EXPECT_LT(std::abs(s.front()), 0.01 * 32767) << name << " starts with a click";
      EXPECT_LT(std::abs(s.back()), 0.01 * 32767) << name << " ends with a click";
    }
  }
  EXPECT_FALSE(sounds::make("kazoo"));
}

class Sources : public test::EngineFixture {
 protected:
  // Starts an engine with audio and loads a scene made of the given JSON objects. The types, the
  // module and the "tone" clip are in place before the load, because the scene's sources name the
  // clip and may start playing on creation. Files or providers a scene needs must be set up before
  // this call.
  Engine& boot(const std::string& objects) {
    Engine& e = start();
    registerAudioTypes(e.types());
    audio_ = e.addModule(std::make_unique<AudioModule>());
    auto tone = std::make_shared<ClipData>();
    tone->name = "tone";
    tone->sampleRate = 1000;
    tone->samples.assign(500, 1000);  // half a second
    tone->version = 1;
    audio::addClip(tone);
    data_.write("scenes/A.json", std::string("{\"objects\": [") + objects + "]}");
    e.loadFirstScene("A");
    return e;
  }
  void TearDown() override {
    // The base teardown goes first, so the registered clips are still there while it runs;
    // clearing them afterwards keeps "tone" from reaching the next test.
    EngineFixture::TearDown();
    audio::clearClips();
  }
  // Looks the object up anew at each call and dereferences the result, so the scene must hold an
  // object of that name with an AudioSource.
  AudioSource& src(const char* name = "s") { return *findObject(name)->getComponent<AudioSource>(); }
  AudioModule* audio_ = nullptr;
};

TEST_F(Sources, PlayingFollowsTheEngineClockThroughPauseAndMute) {
  boot(R"({"name": "s", "components": [{"type": "AudioSource", "fields": {"clip": "tone", "spatial": false}}]})");
  AudioSource& s = src();
  EXPECT_TRUE(s.isPlaying());  // playOnCreate
  frames(15, 0.02);            // 0.3 s
  EXPECT_NEAR(s.time(), 0.3f, 1e-4f);
  s.pause();
  frames(50, 0.02);  // paused for a second: no time passes for the clip
  EXPECT_FALSE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.3f, 1e-4f);
  s.unPause();
  s.mute = true;  // muted sources keep playing
  frames(5, 0.02);
  EXPECT_TRUE(s.isPlaying());
  frames(6, 0.02);  // 0.52 s of the 0.5 s clip
  EXPECT_FALSE(s.isPlaying());
  s.loop = true;
  s.play();
  // 100 frames of 0.02 s make 2 s, a whole number of passes of the 0.5 s clip, so the position
  // ends back at the start.
  frames(100, 0.02);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.0f, 1e-3f);  // two whole turns of the loop
}

TEST_F(Sources, EnablingStartsAndDisablingStops) {
  boot(R"({"name": "music", "components": [{"type": "AudioSource", "fields": {"clip": "tone", "loop": true}}]},
          {"name": "fx", "components": [{"type": "AudioSource", "fields": {"clip": "tone", "loop": true, "playOnCreate": false}}]})");
  AudioSource& music = src("music");
  AudioSource& fx = src("fx");
  EXPECT_TRUE(music.isPlaying());
  EXPECT_FALSE(fx.isPlaying());
  music.setEnabled(false);
  EXPECT_FALSE(music.isPlaying());
  music.setEnabled(true);
  EXPECT_TRUE(music.isPlaying());
  // Without playOnCreate, a source comes back only if it was playing when it went.
  fx.setEnabled(false);
  fx.setEnabled(true);
  EXPECT_FALSE(fx.isPlaying());
  fx.play();
  Object& fxObject = fx.object();
  // Deactivating the object acts on its source as disabling does. This time fx was playing when it
  // went, so it resumes, unlike in the silent case above.
  fxObject.setActive(false);
  EXPECT_FALSE(fx.isPlaying());
  fxObject.setActive(true);
  EXPECT_TRUE(fx.isPlaying());
}

TEST_F(Sources, OneShotsAndClipsAtAPointUseVoicesUntilTheyEnd) {
  boot(R"({"name": "s", "components": [{"type": "AudioSource", "fields": {"playOnCreate": false}}]})");
  ASSERT_TRUE(audio_->hasDevice()) << "the null driver gives a device";
  AudioClip tone = audio::findClip("tone");
  src().playOneShot(tone);
  audio::playClipAtPoint(tone, {10, 0, 5});
  frames(1);
  EXPECT_EQ(audio_->activeVoices(), 2);
  EXPECT_FALSE(src().isPlaying());  // a one-shot is not the source's own clip
  // 30 frames of 0.02 s are 0.6 s, past the end of the half-second clip, so both voices have run
  // out.
  frames(30, 0.02);
  EXPECT_EQ(audio_->activeVoices(), 0);
  // Destroying a source frees its voices.
  src().clip = tone;
  // A looping clip does not end by itself, so the later drop to zero voices has to come from
  // destroying the object.
  src().loop = true;
  src().play();
  frames(1);
  EXPECT_EQ(audio_->activeVoices(), 1);
  destroy(findObject("s"));
  frames(2);
  EXPECT_EQ(audio_->activeVoices(), 0);
}

TEST_F(Sources, ClipsAreNamedInDataAndUnknownNamesAreErrors) {
  // Both sources of names must exist before boot loads the scene: "beep" comes from the file
  // written next, "explosion" from the provider.
  sounds::registerProvider();
  data_.write("sounds/beep.wav", wav(1, 16, 1, 8000, {0.1, 0.2, 0.3}));
  boot(R"({"name": "a", "components": [{"type": "AudioSource", "fields": {"clip": "beep"}}]},
          {"name": "b", "components": [{"type": "AudioSource", "fields": {"clip": "explosion"}}]})");
  EXPECT_EQ(src("a").clip->frames(), 3);
  EXPECT_EQ(src("b").clip->name, "explosion");
  data_.write("scenes/B.json", R"({"objects": [{"name": "c", "components": [{"type": "AudioSource", "fields": {"clip": "kazoo"}}]}]})");
  try {
    engine_->scenes().loadNow("B");
    // Reached only if the load did not throw; without it the test would pass when the unknown name
    // is accepted.
    ADD_FAILURE() << "loaded";
  } catch (const LoadError& e) {
    EXPECT_NE(std::string(e.what()).find("unknown sound clip 'kazoo'"), std::string::npos) << e.what();
  }
}


TEST_F(Sources, SynthesisedClipsAreMadeOncePerBuildThenReadFromTheCache) {
  boot(R"({"name": "listener"})");
  test::TempDir cacheDir;
  ContentCache::setShared(std::make_shared<ContentCache>(cacheDir.path(), "feedbeef"));
  // Static, so the provider can count without capturing a local that it might outlive.
  static int made = 0;
  // The provider survives clearClips, as the later lookups show, so it answers to its own name
  // alone and returns null for others.
  audio::addClipProvider([](std::string_view name) -> AudioClip {
    if (name != "cache_tone") return nullptr;
    ++made;
    auto c = std::make_shared<ClipData>();
    c->sampleRate = 22050;
    c->channels = 2;
    // The ramp passes 32767 near its end and wraps: i = 1697 gives 32789, stored as -32747. That
    // does no harm, since the samples are only compared with each other.
    for (int i = 0; i < 2000; ++i) c->samples.push_back(int16_t(i * 37 - 30000));
    return c;
  });
  AudioClip first = audio::findClip("cache_tone");
  ASSERT_TRUE(first);
  EXPECT_EQ(made, 1);
  // The provider leaves the name empty, so the name check shows that the lookup fills it in.
  // `first` keeps its samples through clearClips and serves as the reference.
  auto check = [&](const AudioClip& c) {
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name, "cache_tone");
    EXPECT_EQ(c->sampleRate, 22050);
    EXPECT_EQ(c->channels, 2);
    EXPECT_TRUE(c->samples == first->samples);
  };
  audio::clearClips();  // as the next launch starts
  check(audio::findClip("cache_tone"));
  EXPECT_EQ(made, 1);

  // A damaged entry is one warning naming it; the clip is made again and the entry mended.
  const auto file = ContentCache::shared()->pathOf("clip-cache_tone");
  {
    // Opening for both reading and writing keeps the existing contents. One byte is overwritten in
    // place, so the entry's length stays the same and the checksum has to catch the change.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(-7, std::ios::end);
    f.put('\x5a');
  }
  audio::clearClips();
  check(audio::findClip("cache_tone"));
  EXPECT_EQ(made, 2);
  EXPECT_EQ(logCount("content cache " + file.string() + ": checksum mismatch"), 1);
  audio::clearClips();
  check(audio::findClip("cache_tone"));
  // Still two: the entry stored by the second making is read back.
  EXPECT_EQ(made, 2);

  // A streamed clip is made as it plays and keeps nothing to store.
  audio::addClipProvider([](std::string_view name) -> AudioClip {
    if (name != "cache_stream") return nullptr;
    auto c = std::make_shared<ClipData>();
    c->openStream = [] { return std::unique_ptr<ClipStream>(); };
    c->streamFrames = 100;
    return c;
  });
  AudioClip streamed = audio::findClip("cache_stream");
  ASSERT_TRUE(streamed && streamed->streamed());
  EXPECT_FALSE(std::filesystem::exists(ContentCache::shared()->pathOf("clip-cache_stream")));
  // The cache is shared beyond this test, so it is taken away before cacheDir goes out of scope.
  ContentCache::setShared(nullptr);
}

}  // namespace

namespace {
// Power spectrum (bins 0..n/2) of `n` samples from `at`, Hann-windowed.
std::vector<double> spectrum(const std::vector<int16_t>& s, size_t at, size_t n) {
  std::vector<std::complex<double>> x(n);
  for (size_t i = 0; i < n; ++i)
    x[i] = (at + i < s.size() ? s[at + i] : 0) * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n)));
  // Puts the samples in bit-reversed order, which the in-place passes below need; n must be a
  // power of two. With n = 8, index 1 swaps with 4 and 3 with 6. The test i < j keeps a pair from
  // being swapped back.
  for (size_t i = 1, j = 0; i < n; ++i) {  // iterative radix-2
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  // Each pass joins neighbouring transforms of len / 2 points into one of len, with u stepping
  // through the powers of the root w. Both inputs are read into a and b before either slot is
  // overwritten.
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -2 * M_PI / double(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> u = 1;
      for (size_t k = 0; k < len / 2; ++k, u *= w) {
        auto a = x[i + k], b = x[i + k + len / 2] * u;
        x[i + k] = a + b;
        x[i + k + len / 2] = a - b;
      }
    }
  }
  // The input is real, so the bins above n / 2 mirror those below and are left out.
  std::vector<double> p(n / 2 + 1);
  for (size_t k = 0; k <= n / 2; ++k) p[k] = std::norm(x[k]);
  return p;
}
}  // namespace

// Above 16 kHz nothing but the air of the noisy sounds: no tone there, and little energy at all.
TEST(Sounds, NothingStandsOutAbove16kHz) {
  for (const char* name : sounds::names()) {
    AudioClip c = sounds::make(name);
    // Bin k lies at k * rate / n Hz: at 44100 Hz the cut is bin 1486 of 0..2048. The rate must be
    // at least 32 kHz for the band to hold any bin.
    const size_t n = 4096, cut = size_t(16000.0 * n / c->sampleRate);
    std::vector<double> sum(n / 2 + 1, 0.0);
    // Windows overlap by half, so samples faded by one Hann window are near the middle of the
    // next. The last one may run past the end, where spectrum reads zeros.
    for (size_t at = 0; at + n / 2 < c->samples.size(); at += n / 2) {
      auto p = spectrum(c->samples, at, n);
      for (size_t k = 0; k < p.size(); ++k) sum[k] += p[k];
    }
    double total = 0, high = 0, line = 0;
    // Bin 0 is skipped so that a constant offset does not count as energy.
    for (size_t k = 1; k < sum.size(); ++k) {
      total += sum[k];
      if (k >= cut) high += sum[k], line = std::max(line, sum[k]);
    }
    const double share = 10 * std::log10(high / total + 1e-30), mean = high / double(sum.size() - cut);
    // A bright noise burst had 2% of its energy up there (-18 dB); a tone there would stand ~25 dB over
    // the band's mean, the noise's own ripple stays under 16.
    EXPECT_LT(share, -45) << name << ": energy above 16 kHz, dB";
    EXPECT_LT(10 * std::log10(line / (mean + 1e-30) + 1e-30), 20) << name << ": a line above 16 kHz";
  }
}
