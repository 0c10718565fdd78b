// Sound synthesis: filtered noise, swept tones and envelopes. Loops are rendered onto a ring (tails
// wrap to the start) so their seam is as smooth as any other point; one-off sounds fade in and out
// over a few milliseconds so they never click.
#include "content/sound/sounds.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "content/sound/dsp.h"
#include "content/sound/streams.h"

namespace sf::sounds {

namespace {

// Turns a name into a mono clip. For a name in kMakers, make() runs the matching maker, which
// fills a float Buf at this rate, shapes it with the helpers above toClip and ends in toClip as
// 16-bit samples. Other names go to makeStreamed, which stores no samples but a function that
// opens the music or ambience stream, at kStreamRate instead. Each maker that uses noise seeds it
// with fixed numbers and keeps its filters local, so makers share no state. registerProvider hooks
// make() into the audio system.
constexpr int kRate = 44100;
using dsp::kPi;
using Buf = std::vector<float>;

int samples(double seconds) { return int(std::lround(seconds * kRate)); }

// The shared noise and filters, at this file's rate.
using dsp::Noise;
// Hides the base set() so that callers here cannot pass a different rate from the one the buffers
// are rendered at.
struct LowPass : dsp::LowPass {
  void set(float hz) { dsp::LowPass::set(hz, kRate); }
};
// What the low pass removes is the high part, so the input minus the low-passed input is the high
// pass.
struct HighPass {
  LowPass lp;
  void set(float hz) { lp.set(hz); }
  float run(float x) { return x - lp.run(x); }
};
struct Svf : dsp::Svf {
  float band(float x, float hz, float q) { return dsp::Svf::band(x, hz, q, kRate); }
};

// Attack ramp then exponential decay.
float env(float t, float attack, float tau) {
  // Rises linearly to 1 at `attack`, then falls to 37% after each further `tau`. An attack of 0
  // skips the ramp, so nothing is divided by zero.
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / tau);
}

// The double modulo keeps the index in range for a negative `at` too: with n = 1000, position -3
// lands on 997. `out` must not be empty, as n is the divisor.
void addWrapped(Buf& out, int at, const Buf& src, float gain = 1) {
  const int n = int(out.size());
  for (size_t i = 0; i < src.size(); ++i) out[size_t(((at + int(i)) % n + n) % n)] += src[i] * gain;
}

// Unlike addWrapped, samples that fall before the start or past the end of `out` are dropped.
void addAt(Buf& out, int at, const Buf& src, float gain = 1) {
  for (size_t i = 0; i < src.size(); ++i)
    if (at + int(i) >= 0 && at + int(i) < int(out.size())) out[size_t(at) + i] += src[i] * gain;
}

// Scales quiet sounds up as well as loud ones down. Makers call it after the filters and clipping,
// which change the peak. A silent buffer is left as it is, which avoids dividing by zero.
void normalize(Buf& b, float peak) {
  float m = 0;
  for (float x : b) m = std::max(m, std::fabs(x));
  if (m > 0)
    for (float& x : b) x *= peak / m;
}

void softClip(Buf& b, float drive) {
  for (float& x : b) x = std::tanh(x * drive);
}

void removeDc(Buf& b) {
  HighPass hp;
  hp.set(25);
  for (float& x : b) x = hp.run(x);
}

// Short fades at both ends of a one-off sound.
void fadeEdges(Buf& b, double inSeconds = 0.002, double outSeconds = 0.012) {
  // Each fade is held to half the buffer so the two cannot overlap in a very short sound. The
  // first and last samples become exactly 0.
  int fi = std::min(samples(inSeconds), int(b.size()) / 2), fo = std::min(samples(outSeconds), int(b.size()) / 2);
  for (int i = 0; i < fi; ++i) b[size_t(i)] *= float(i) / float(fi);
  for (int i = 0; i < fo; ++i) b[b.size() - 1 - size_t(i)] *= float(i) / float(fo);
}

// The air above the band a listener expects: a 4th-order Butterworth low pass at 12 kHz, so the
// noisy sounds' hiss stops short of 16 kHz. A loop is run through twice and kept from the second
// pass, whose filter state carries on from its own end: the seam stays seamless.
void tameTop(Buf& b, bool loop = false) {
  // One second-order section, with its coefficients already divided by a0 and its memory in z1 and
  // z2. Two in series make the fourth order; their differing q values are what make the pair a
  // Butterworth response rather than two equal filters.
  struct Biquad {
    float b0, b1, b2, a1, a2, z1 = 0, z2 = 0;
    Biquad(float hz, float q) {
      const float w = 2 * kPi * hz / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
      b0 = b2 = (1 - c) / 2 / a0;
      b1 = (1 - c) / a0;
      a1 = -2 * c / a0;
      a2 = (1 - alpha) / a0;
    }
    float run(float x) {
      const float y = b0 * x + z1;
      z1 = b1 * x - a1 * y + z2;
      z2 = b2 * x - a2 * y;
      return y;
    }
  } s1(12000, 0.5412f), s2(12000, 1.3066f);
  // The output of this pass is thrown away; only the filter state it leaves behind matters.
  if (loop)
    for (float x : b) s2.run(s1.run(x));
  for (float& x : b) x = s2.run(s1.run(x));
}

AudioClip toClip(const Buf& b) {
  auto c = std::make_shared<ClipData>();
  c->sampleRate = kRate;
  c->channels = 1;
  c->samples.resize(b.size());
  // Clamping first keeps the conversion from overflowing. The scale is symmetric: 1.0 gives 32767
  // and -1.0 gives -32767.
  for (size_t i = 0; i < b.size(); ++i) c->samples[i] = int16_t(std::lround(std::clamp(b[i], -1.0f, 1.0f) * 32767.0f));
  c->version = 1;
  return c;
}

// One gunshot: a bright crack, a bark of band-passed noise and a falling thump.
Buf shot(uint32_t seed, float pitch) {
  Buf b(static_cast<size_t>(samples(0.18)));
  Noise n(seed);
  HighPass hp;
  hp.set(1200);
  Svf body;
  float phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    float t = float(i) / kRate, w = n.next();
    float crack = hp.run(w) * env(t, 0.0004f, 0.010f);
    float bark = body.band(w, 800 * pitch, 1.1f) * env(t, 0.0008f, 0.035f) * 2.2f;
    float f = (55 + 95 * std::exp(-t / 0.02f)) * pitch;
    // Phase is summed sample by sample because the frequency moves; sin(2 * pi * f * t) with a
    // changing f would give the wrong pitch. At pitch 1 the thump falls from 150 Hz towards 55 Hz
    // and passes 90 Hz at 20 ms.
    phase += 2 * kPi * f / kRate;
    float thump = std::sin(phase) * env(t, 0.001f, 0.045f);
    b[i] = 0.9f * crack + 0.8f * bark + 0.9f * thump;
  }
  softClip(b, 1.4f);
  return b;
}

AudioClip makeGunShot() {
  Buf b = shot(7, 1.0f);
  removeDc(b);
  tameTop(b);
  normalize(b, 0.8f);
  fadeEdges(b, 0.0005, 0.02);
  return toClip(b);
}

AudioClip makeGunBurst() {
  Buf b(static_cast<size_t>(samples(0.42)));
  const float pitches[3] = {1.0f, 0.96f, 1.03f}, gains[3] = {1.0f, 0.92f, 0.85f};
  // Shots start 85 ms apart, each with its own seed (11, 18, 25) so they are not copies. Each
  // lasts 180 ms, so its tail overlaps the next; the last ends at 0.35 s, inside the 0.42 s
  // buffer.
  for (int k = 0; k < 3; ++k) addAt(b, samples(0.085 * k), shot(uint32_t(11 + k * 7), pitches[k]), gains[k]);
  removeDc(b);
  tameTop(b);
  normalize(b, 0.8f);
  fadeEdges(b, 0.0005, 0.03);
  return toClip(b);
}

// A rush of band-passed noise whose centre follows `centre(t)`, shaped by `level(t)`.
Buf rush(double seconds, uint32_t seed, const std::function<float(float)>& centre,
         const std::function<float(float)>& level, float q) {
  Buf b(static_cast<size_t>(samples(seconds)));
  Noise n(seed);
  Svf f1, f2;
  for (size_t i = 0; i < b.size(); ++i) {
    float t = float(i) / kRate, w = n.next(), c = centre(t);
    // Two band passes in series at the same centre cut the noise on either side more steeply than
    // one would.
    b[i] = f2.band(f1.band(w, c, q), c, q) * level(t);
  }
  return b;
}

AudioClip makeRocketLaunch() {
  const double len = 1.1;
  // The centre climbs from 500 to 2200 Hz in the first quarter second, then falls towards 900.
  // Both branches give 2200 at 0.25 s, so the sweep has no jump.
  Buf b = rush(len, 21,
               [](float t) { return t < 0.25f ? 500 + 1700 * (t / 0.25f) : 900 + 1300 * std::exp(-(t - 0.25f) / 0.3f); },
               [](float t) { return env(t, 0.04f, 0.45f) * 3.0f; }, 0.9f);
  Noise n(22);
  LowPass lp1, lp2, pop;
  lp1.set(160);
  lp2.set(160);
  pop.set(3000);
  for (size_t i = 0; i < b.size(); ++i) {
    float t = float(i) / kRate, w = n.next();
    b[i] += lp2.run(lp1.run(w)) * env(t, 0.01f, 0.3f) * 4.0f;  // low roar
    b[i] += pop.run(w) * env(t, 0.0005f, 0.008f) * 0.8f;        // ignition
  }
  removeDc(b);
  tameTop(b);
  normalize(b, 0.75f);
  fadeEdges(b, 0.0005, 0.08);
  return toClip(b);
}

AudioClip makeMissile() {
  const double len = 1.8;
  Buf b = rush(len, 31, [](float t) { return 1300 + 160 * std::sin(2 * kPi * 4 * t) + 300 * std::exp(-t / 0.2f); },
               [](float t) { return (t < 0.08f ? t / 0.08f : 1.0f) * (t > 1.0f ? std::exp(-(t - 1.0f) / 0.28f) : 1.0f) * 2.5f; },
               1.2f);
  float phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    float t = float(i) / kRate;
    phase += 2 * kPi * 210 / kRate;
    // The arcsine of a sine is a triangle wave between -pi/2 and pi/2; the factor 2/pi brings it
    // to -1..1.
    float tri = 2.0f / kPi * std::asin(std::sin(phase));
    // Uses the same rise, hold and fall times as the level of the noise above, so the drone and
    // the rush fade together.
    b[i] += tri * 0.06f * (t > 1.0f ? std::exp(-(t - 1.0f) / 0.28f) : std::min(1.0f, t / 0.08f));
  }
  removeDc(b);
  tameTop(b);
  normalize(b, 0.7f);
  fadeEdges(b, 0.002, 0.1);
  return toClip(b);
}

AudioClip makeExplosion() {
  const double len = 2.6;
  Buf b(static_cast<size_t>(samples(len)));
  Noise n(41);
  HighPass crackHp;
  crackHp.set(900);
  LowPass lp1, lp2;
  float phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    float t = float(i) / kRate, w = n.next();
    // The cutoff is recomputed for every sample: 3020 Hz at the start, about 1190 at 0.25 s, then
    // down towards 120, so the blast grows duller as it fades.
    float cut = 120 + 2900 * std::exp(-t / 0.25f);
    lp1.set(cut);
    lp2.set(cut);
    float boom = lp2.run(lp1.run(w)) * env(t, 0.003f, 0.7f) * 3.5f;
    float crack = crackHp.run(w) * env(t, 0.0003f, 0.006f) * 0.7f;
    phase += 2 * kPi * (32 + 28 * std::exp(-t / 0.3f)) / kRate;
    float sub = std::sin(phase) * env(t, 0.004f, 0.45f) * 0.9f;
    b[i] = boom + crack + sub;
  }
  // Crackle: short grains of bright noise, thinning out in the tail.
  Noise r(43);
  // Grain settings and grain noise all come from `r` in sequence, so changing the length of one
  // grain, or the order of the draws, alters all the later ones.
  for (int k = 0; k < 40; ++k) {
    // The power above 1 crowds grains towards the start: a draw of 0 becomes 0.5, then 0.33, and
    // lands at about 0.73 s instead of 1.05 s.
    float at = 0.1f + 1.9f * std::pow((r.next() + 1) * 0.5f, 1.6f);
    float dur = 0.003f + 0.005f * (r.next() + 1) * 0.5f, fc = 1000 + 2000 * (r.next() + 1) * 0.5f;
    Buf g(static_cast<size_t>(samples(dur)));
    Svf f;
    for (size_t i = 0; i < g.size(); ++i) {
      float t = float(i) / kRate;
      g[i] = f.band(r.next(), fc, 1.5f) * env(t, 0.0005f, dur / 3);
    }
    // Later grains are also quieter: one at 0.73 s gets a gain of about 0.2.
    addAt(b, samples(at), g, 0.5f * std::exp(-at / 0.8f));
  }
  softClip(b, 1.2f);
  removeDc(b);
  tameTop(b);
  normalize(b, 0.85f);
  fadeEdges(b, 0.0005, 0.2);
  return toClip(b);
}

AudioClip makeHit() {
  Buf b(static_cast<size_t>(samples(0.3)));
  Noise n(51);
  Svf f;
  // The partials are not multiples of one another, which gives a metallic ring, and the higher
  // ones are weaker and die sooner.
  const float freqs[4] = {420, 1130, 2010, 3170}, amps[4] = {0.5f, 0.35f, 0.2f, 0.1f}, taus[4] = {0.09f, 0.06f, 0.04f, 0.025f};
  for (size_t i = 0; i < b.size(); ++i) {
    float t = float(i) / kRate;
    float x = f.band(n.next(), 2000, 1.0f) * env(t, 0.0003f, 0.006f) * 1.6f;
    for (int k = 0; k < 4; ++k) x += amps[k] * std::sin(2 * kPi * freqs[k] * t) * env(t, 0.0005f, taus[k]);
    x += 0.5f * std::sin(2 * kPi * 120 * t) * env(t, 0.001f, 0.03f);
    b[i] = x;
  }
  removeDc(b);
  tameTop(b);
  normalize(b, 0.7f);
  fadeEdges(b, 0.0003, 0.03);
  return toClip(b);
}

AudioClip makeClick() {
  Buf b(static_cast<size_t>(samples(0.05)));
  for (size_t i = 0; i < b.size(); ++i) {
    float t = float(i) / kRate;
    b[i] = (std::sin(2 * kPi * 1600 * t) + 0.3f * std::sin(2 * kPi * 3200 * t)) * env(t, 0.001f, 0.008f);
  }
  normalize(b, 0.5f);
  fadeEdges(b, 0.0005, 0.01);
  return toClip(b);
}

// An empty weapon's trigger: a dull mechanical tick, lower and drier than the menu click.
AudioClip makeDryClick() {
  Buf b(static_cast<size_t>(samples(0.07)));
  Noise n(83);
  LowPass lp;
  lp.set(2500);
  for (size_t i = 0; i < b.size(); ++i) {
    float t = float(i) / kRate;
    b[i] = lp.run(n.next()) * env(t, 0.0003f, 0.006f) * 2.0f + std::sin(2 * kPi * 420 * t) * env(t, 0.001f, 0.02f) * 0.6f;
  }
  tameTop(b);
  normalize(b, 0.7f);
  fadeEdges(b, 0.0003, 0.01);
  return toClip(b);
}

// A soft tone: a few harmonics, smooth attack and release.
Buf tone(float hz, double seconds, float attack, float release) {
  Buf b(static_cast<size_t>(samples(seconds)));
  for (size_t i = 0; i < b.size(); ++i) {
    float t = float(i) / kRate, p = 2 * kPi * hz * t;
    // The smallest of full level, attack ramp and release ramp wins. For 0.35 s with attack 0.015
    // and release 0.03 the level is flat from 0.015 to 0.32 s and back to one half at 0.335 s.
    float e = std::min({1.0f, t / attack, (float(seconds) - t) / release});
    b[i] = (std::sin(p) + 0.25f * std::sin(2 * p) + 0.1f * std::sin(3 * p)) * std::max(e, 0.0f);
  }
  return b;
}

AudioClip makeAlarm() {
  Buf b(static_cast<size_t>(samples(1.2)));
  // Each tone carries its own ramps, so the clip needs no fadeEdges. The second tone ends at 0.95
  // s, leaving 0.25 s of silence before a repeat.
  addWrapped(b, 0, tone(880, 0.35, 0.015f, 0.03f));
  addWrapped(b, samples(0.6), tone(660, 0.35, 0.015f, 0.03f));
  normalize(b, 0.6f);
  return toClip(b);
}

AudioClip makeRotorLoop() {
  const double len = 2.0;  // 22 blade passes of 11 Hz, and whole cycles of every tone below
  const int L = samples(len);
  Buf b(static_cast<size_t>(L));
  Noise n(61);
  // The blades: a thump of low noise and a 55 Hz "whup" per pass.
  for (int k = 0; k < 22; ++k) {
    Buf p(static_cast<size_t>(samples(0.25)));
    LowPass lp1, lp2;
    lp1.set(420);
    lp2.set(420);
    float gain = 0.9f + 0.2f * (n.next() + 1) * 0.5f;
    for (size_t i = 0; i < p.size(); ++i) {
      float t = float(i) / kRate, e = env(t, 0.015f, 0.035f);
      p[i] = (lp2.run(lp1.run(n.next())) * 6.0f + std::sin(2 * kPi * 55 * t) * 0.8f) * e * gain;
    }
    // Multiplying before dividing keeps the rounding from adding up, as L / 22 is not whole. The
    // last pass starts at sample 84190 and is 11025 long, so its final 7015 samples wrap to the
    // start.
    addWrapped(b, k * L / 22, p);
  }
  // A bed of low rumble, cross-faded over its seam.
  const int fade = samples(0.1), pre = samples(0.2);
  // The extra `fade` samples at the end are the natural continuation of the loop, to be blended
  // into its start.
  Buf bed(static_cast<size_t>(L + fade));
  LowPass b1, b2;
  b1.set(250);
  b2.set(250);
  // Runs the filters in before recording, so the bed does not begin with their build-up from rest.
  for (int i = 0; i < pre; ++i) b2.run(b1.run(n.next()));
  for (float& x : bed) x = b2.run(b1.run(n.next())) * 2.5f;
  for (int i = 0; i < L; ++i) {
    float x = bed[size_t(i)];
    if (i < fade) {
      // At i = 0 only bed[L] is heard, which directly follows the loop's last sample bed[L - 1],
      // so the seam is continuous. The squares of the sine and cosine weights sum to 1, which
      // keeps the loudness of the noise steady through the blend.
      float w = float(i) / float(fade) * kPi / 2;
      x = bed[size_t(i)] * std::sin(w) + bed[size_t(L + i)] * std::cos(w);
    }
    b[size_t(i)] += x * 0.35f;
  }
  // Turbine whine and tail-rotor buzz, whole cycles in the loop.
  for (int i = 0; i < L; ++i) {
    float t = float(i) / kRate;
    float buzz = 0;
    // Any tone added here must be a multiple of 0.5 Hz to close over the 2 s loop; 66 Hz gives 132
    // cycles.
    for (int h = 1; h <= 5; ++h) buzz += std::sin(2 * kPi * 66 * h * t) / float(h);
    b[size_t(i)] += 0.03f * std::sin(2 * kPi * 1500 * t) + 0.01f * std::sin(2 * kPi * 3000 * t) + 0.05f * buzz;
  }
  normalize(b, 0.75f);
  return toClip(b);
}

// A jet going over: a roar of low noise under a band of hiss, and a turbine whine of whole cycles.
AudioClip makeJetLoop() {
  const double len = 2.0;
  const int L = samples(len), fade = samples(0.15);
  Buf bed(static_cast<size_t>(L + fade));
  Noise n(71);
  LowPass r1, r2;
  r1.set(180);
  r2.set(180);
  Svf h1;
  for (int i = 0; i < fade; ++i) r2.run(r1.run(n.next()));
  for (float& x : bed) {
    float w = n.next();
    x = r2.run(r1.run(w)) * 5.0f + h1.band(w, 2400, 0.7f) * 0.5f;
  }
  Buf b(static_cast<size_t>(L));
  for (int i = 0; i < L; ++i) {
    float x = bed[size_t(i)];
    // Same seam blend as in makeRotorLoop: the samples past L lead into the start. No fadeEdges
    // follows, since it would put a dip in each repeat.
    if (i < fade) {
      float w = float(i) / float(fade) * kPi / 2;
      x = bed[size_t(i)] * std::sin(w) + bed[size_t(L + i)] * std::cos(w);
    }
    float t = float(i) / kRate;
    b[size_t(i)] = x + 0.04f * std::sin(2 * kPi * 2200 * t) + 0.02f * std::sin(2 * kPi * 4400 * t);
  }
  removeDc(b);
  tameTop(b, true);
  normalize(b, 0.7f);
  return toClip(b);
}

struct Maker {
  const char* name;
  AudioClip (*make)();
};
// Both names() and make() read this table, so a sound added here is listed and playable at once.
constexpr Maker kMakers[] = {{"rotor_loop", makeRotorLoop}, {"gun_shot", makeGunShot},     {"gun_burst", makeGunBurst},
                             {"rocket_launch", makeRocketLaunch}, {"missile", makeMissile}, {"explosion", makeExplosion},
                             {"hit", makeHit},                  {"click", makeClick},       {"alarm", makeAlarm},
                             {"dry_click", makeDryClick},      {"jet_loop", makeJetLoop}};

}  // namespace

const std::vector<const char*>& names() {
  static const std::vector<const char*> n = [] {
    std::vector<const char*> v;
    for (const Maker& m : kMakers) v.push_back(m.name);
    return v;
  }();
  return n;
}

// Renders afresh on each call, with no cache here. A name found neither in the table nor among the
// streams gives null.
AudioClip make(std::string_view name) {
  for (const Maker& m : kMakers)
    if (name == m.name) {
      AudioClip c = m.make();
      c->name = m.name;
      return c;
    }
  return makeStreamed(name);
}

// A hand-kept list that makeStreamed does not consult, so it has to be kept in step with what the
// stream openers accept. "music_loop" is another name for "music_combat".
const std::vector<const char*>& streamNames() {
  static const std::vector<const char*> n = {"music_menu", "music_combat", "music_night", "music_desert", "music_loop",
                                             "amb_sea", "amb_desert", "amb_city", "amb_snow", "amb_night"};
  return n;
}

namespace {
std::unique_ptr<ClipStream> openByName(std::string_view name, int* passFrames) {
  if (auto s = detail::openMusic(name, passFrames)) return s;
  return detail::openAmbience(name, passFrames);
}
}  // namespace

AudioClip makeStreamed(std::string_view name) {
  int frames = 0;
  // This stream is opened only to check the name and learn the pass length, then dropped.
  if (!openByName(name, &frames)) return nullptr;
  auto c = std::make_shared<ClipData>();
  c->name = std::string(name);
  c->sampleRate = kStreamRate;
  c->channels = 1;
  c->streamFrames = frames;
  // The lambda holds its own copy of the name, because the string_view may not outlive this call,
  // and holding `c` instead would make the clip own itself and never be freed. Each call opens a
  // new stream with its own position.
  c->openStream = [n = c->name] { return openByName(n, nullptr); };
  c->version = 1;
  return c;
}

// The result always has the requested length: an unknown name gives silence and a negative count
// an empty vector. `startFrame` applies to music only; ambience is read from its beginning.
std::vector<int16_t> renderStream(std::string_view name, int frames, int64_t startFrame) {
  std::vector<int16_t> out(size_t(std::max(0, frames)));
  auto s = detail::openMusic(name, nullptr, startFrame);
  if (!s) s = detail::openAmbience(name, nullptr);
  if (s) s->read(out.data(), int(out.size()));
  return out;
}

void registerProvider() {
  static bool done = false;
  // Later calls do nothing, so the provider is not added twice.
  if (done) return;
  done = true;
  audio::addClipProvider([](std::string_view name) { return make(name); });
}

}  // namespace sf::sounds
