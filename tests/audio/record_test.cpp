// What OpenAL actually mixes, read from its loopback device on the engine's clock: sound while a
// source plays, silence while it is muted or paused, fall-off with distance, and streamed clips.
#include <cmath>
#include <cstdio>
#include <string>

#include "backends/openal/audio.h"
#include "backends/openal/audio_module.h"
#include "backends/openal/limiter.h"
#include "support/fixture.h"

using namespace sf;

namespace {

TEST(Recording, SoundWhilePlayingAndSilenceWhenMutedOrPaused) {
  struct Phase {
    const char* name;
    double from, to;  // seconds since the device opened
    bool loud;
  };
  std::vector<Phase> phases;
  std::vector<int16_t> mixed;
  const int rate = 22050;
  {
    EngineConfig cfg;
    cfg.logToStderr = false;
    Engine e(cfg);
    registerAudioTypes(e.types());
    AudioConfig ac;
    ac.loopback = true;
    ac.loopbackRate = rate;
    ac.keepMix = true;
    AudioModule* a = e.addModule(std::make_unique<AudioModule>(ac));
    ASSERT_TRUE(a->hasDevice());
    ASSERT_TRUE(a->isLoopback());
    auto now = [&] { return e.clock().realTime; };
    auto run = [&](double seconds) {  // frames of 10 ms of run time; the mixer keeps to it exactly
      for (int i = 0; i < int(std::lround(seconds / 0.01)); ++i) e.runFrame(0.01);
    };
    auto tone = std::make_shared<ClipData>();
    tone->name = "tone";
    tone->sampleRate = 44100;
    for (int i = 0; i < 44100; ++i) tone->samples.push_back(int16_t(12000 * std::sin(2 * 3.14159265 * 440 * i / 44100.0)));
    tone->version = 1;
    Object* o = createObject("speaker");
    auto* s = o->addComponent<AudioSource>();
    s->clip = tone;
    s->loop = true;
    s->spatial = false;
    auto phase = [&](const char* name, bool loud, double seconds) {
      double t0 = now();
      run(seconds);
      phases.push_back({name, t0, now(), loud});
    };
    run(0.2);
    s->play();
    phase("playing", true, 0.5);
    s->mute = true;
    phase("muted", false, 0.5);
    s->mute = false;
    phase("unmuted", true, 0.5);
    s->pause();
    phase("paused", false, 0.5);
    s->spatial = true;
    o->setPosition({0, 0, 2});
    s->unPause();
    phase("near", true, 0.5);
    o->setPosition({0, 0, 450});
    phase("far", false, 0.5);
    s->stop();

    // A streamed clip: a tone made as it plays, its pass (0.3 s) shorter than the run, so a loop
    // goes on past it and a source that does not loop stops after one pass.
    struct Tone : ClipStream {
      int64_t at = 0;
      void read(int16_t* out, int frames) override {
        for (int i = 0; i < frames; ++i, ++at) out[i] = int16_t(12000 * std::sin(2 * 3.14159265 * 330 * double(at) / 22050.0));
      }
    };
    auto streamed = std::make_shared<ClipData>();
    streamed->name = "streamed";
    streamed->sampleRate = 22050;
    streamed->streamFrames = 6615;
    streamed->openStream = [] { return std::make_unique<Tone>(); };
    auto* t = createObject("stream speaker")->addComponent<AudioSource>();
    t->clip = streamed;
    t->loop = true;
    t->spatial = false;
    t->play();
    phase("stream", true, 0.6);
    {  // a long frame (a scene load): the queued second carries the sound through it
      double t0 = now();
      e.runFrame(0.45);
      phases.push_back({"long frame", t0, now(), true});
    }
    phase("stream on", true, 0.5);
    t->loop = false;
    t->play();
    run(0.4);
    phase("one pass", false, 0.4);
    mixed = a->mixed();
    EXPECT_EQ(a->mixedFrames(), std::lround(now() * rate)) << "the mix keeps to the run time";
  }

  auto rms = [&](double from, double to) {  // stereo frames, interleaved
    int a = int(from * rate) * 2, b = std::min(int(to * rate) * 2, int(mixed.size()));
    double sum = 0;
    for (int i = a; i < b; ++i) sum += double(mixed[size_t(i)]) * mixed[size_t(i)];
    return b > a ? std::sqrt(sum / (b - a)) / 32768.0 : -1.0;
  };
  ASSERT_GE(double(mixed.size()) / 2 / rate, phases.back().to - 0.02) << "the mix is shorter than the run";
  double near = 0, far = 0, playing = 0;
  for (const Phase& p : phases) {
    // Leave the mixer's latency out at both ends.
    double level = rms(p.from + 0.12, p.to - 0.05);
    std::printf("  %-8s %.2f..%.2f s  rms %.5f\n", p.name, p.from, p.to, level);
    if (std::string(p.name) == "playing") playing = level;
    // The streamed tone is as loud as the clip's throughout: a gap in its queue would show here.
    if (std::string(p.name).starts_with("stream") || std::string(p.name) == "long frame") {
      EXPECT_GT(level, 0.95 * playing) << p.name;
    }
    if (std::string(p.name) == "near") near = level;
    if (std::string(p.name) == "far") far = level;
    if (std::string(p.name) == "far") continue;
    if (p.loud) EXPECT_GT(level, 0.03) << p.name;
    else EXPECT_LT(level, 0.001) << p.name;
  }
  EXPECT_LT(far, near * 0.05) << "450 m away should be far quieter than 2 m";
  EXPECT_GT(far, 0.0) << "yet still audible below 500 m";
}

}  // namespace

namespace {

// The master bus: a quiet signal passes untouched (only delayed), a sudden loud one never goes past
// the ceiling, and the gain comes back once it is over.
TEST(Limiter, HoldsTheCeilingAndLeavesQuietSoundAlone) {
  const int rate = 22050;
  Limiter lim(rate);
  std::vector<float> lr;
  auto tone = [&](float amp, double seconds) {
    for (int i = 0; i < int(seconds * rate); ++i) {
      const float x = amp * float(std::sin(2 * 3.14159265 * 220 * double(lr.size() / 2) / rate));
      lr.push_back(x);
      lr.push_back(-x);
    }
  };
  tone(0.3f, 0.5);  // quiet
  tone(4.0f, 0.5);  // twelve dB over full scale, at once
  tone(0.3f, 1.5);  // quiet again
  const std::vector<float> in = lr;
  lim.run(lr.data(), int(lr.size() / 2));
  const int delay = int(std::lround(0.002 * rate));
  float peak = 0;
  for (float x : lr) peak = std::max(peak, std::fabs(x));
  EXPECT_LE(peak, 0.891f + 1e-6f);
  EXPECT_GT(peak, 0.8f) << "the loud part is turned down, not away";
  for (int i = delay; i < int(0.45 * rate); ++i) ASSERT_FLOAT_EQ(lr[size_t(2 * i)], in[size_t(2 * (i - delay))]) << "frame " << i;
  double tail = 0, tailIn = 0;  // the last half second: recovered
  for (size_t i = lr.size() - size_t(rate); i < lr.size(); ++i) tail += lr[i] * lr[i], tailIn += in[i - 2 * size_t(delay)] * in[i - 2 * size_t(delay)];
  EXPECT_NEAR(std::sqrt(tail / tailIn), 1.0, 0.01);
  EXPECT_GT(lim.limitedFrames(), int64_t(0.5 * rate) - delay);
}

// Many loud voices at once through the real mixer: what comes out has no sample at full scale.
TEST(Recording, ALoudMixDoesNotClip) {
  EngineConfig cfg;
  cfg.logToStderr = false;
  Engine e(cfg);
  registerAudioTypes(e.types());
  AudioConfig ac;
  ac.loopback = true;
  ac.keepMix = true;
  AudioModule* a = e.addModule(std::make_unique<AudioModule>(ac));
  ASSERT_TRUE(a->hasDevice());
  auto tone = std::make_shared<ClipData>();
  tone->name = "loud";
  tone->sampleRate = 44100;
  for (int i = 0; i < 44100; ++i) tone->samples.push_back(i % 100 < 50 ? 30000 : -30000);  // a 441 Hz square
  tone->version = 1;
  for (int k = 0; k < 6; ++k) {
    auto* s = createObject("speaker " + std::to_string(k))->addComponent<AudioSource>();
    s->clip = tone;
    s->loop = true;
    s->spatial = false;
    s->play();
  }
  for (int i = 0; i < 100; ++i) e.runFrame(0.01);
  const auto& m = a->mixed();
  ASSERT_GT(m.size(), 22050u);
  int clipped = 0, peak = 0;
  double energy = 0;
  for (size_t i = m.size() / 2; i < m.size(); ++i) {
    clipped += std::abs(int(m[i])) >= 32767;
    peak = std::max(peak, std::abs(int(m[i])));
    energy += double(m[i]) * m[i];
  }
  EXPECT_EQ(clipped, 0);
  EXPECT_GT(peak, 26000) << "still loud";
  EXPECT_GT(std::sqrt(energy / double(m.size() / 2)), 15000);
  EXPECT_GT(a->limitedFrames(), 0);
}

}  // namespace
