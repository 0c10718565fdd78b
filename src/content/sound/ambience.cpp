// The ambience of each place: a bed (wind, swell, waves) whose strength wanders slowly, and now and
// then a short event (a gull, a dog, a bell, a distant call). Everything follows one seeded random
// source, so a stream is the same each time it is opened, and it never repeats within a mission.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "content/sound/dsp.h"
#include "content/sound/streams.h"

namespace sf::sounds::detail {

namespace {

using namespace dsp;
constexpr float kRate = float(kStreamRate);

enum class Shot { Gull, Dog, Bell, Call };

struct Place {
  const char* name;
  uint32_t seed;
  float windCentre, windSpread, windQ, windLevel;  // band of the wind (Hz), how far it wanders, its width
  float waveLevel;                                 // breaking waves (0: none)
  float swellLevel;                                // a low, slow sea (0: none)
  struct Every {
    Shot shot;
    float minGap, maxGap;  // seconds between events
  };
  std::vector<Every> shots;
};

const std::vector<Place>& places() {
  static const std::vector<Place> p = {
      {"amb_sea", 5, 700, 300, 0.6f, 0.10f, 1.3f, 0.0f, {{Shot::Gull, 5, 13}}},
      {"amb_desert", 7, 520, 380, 0.9f, 0.45f, 0, 0, {}},
      {"amb_city", 9, 420, 220, 0.8f, 0.26f, 0, 0, {{Shot::Dog, 9, 22}, {Shot::Call, 28, 45}}},
      {"amb_snow", 13, 900, 500, 3.2f, 0.22f, 0, 0, {}},
      {"amb_night", 17, 380, 150, 0.7f, 0.07f, 0.22f, 0.22f, {{Shot::Bell, 4, 9}}},
  };
  return p;
}

// A value that drifts toward a new random target every few seconds.
struct Drift {
  float value = 0.5f, target = 0.5f;
  int64_t left = 0;
  LowPass smooth;
  float step(Noise& r, float minHold, float maxHold) {
    if (--left <= 0) {
      target = r.unit();
      left = int64_t(r.range(minHold, maxHold) * kRate);
    }
    return value = smooth.run(target);
  }
};

struct Wave {
  int64_t age = 0, rise, fall;
  float level;
  float env() const {
    float t = float(age);
    if (age < rise) {
      float u = t / float(rise);
      return u * u;
    }
    return std::exp(-(t - float(rise)) / float(fall));
  }
};

struct Voice {
  Shot shot = Shot::Gull;
  int64_t age = 0, life = 0;
  float level = 0, pitch = 0, ph = 0;
  int count = 0;  // calls or barks left after this one
  Svf f1, f2;
  LowPass lp;
  Noise noise{1};
  std::vector<float> melody;  // a call's notes
  // A bell's partials: two-sample sine oscillators and their decays, one multiplication each.
  float y1[4] = {}, y2[4] = {}, rot[4] = {}, level4[4] = {}, fall[4] = {};
};

// A bell: inharmonic partials, the high ones dying first.
void strike(Voice& v) {
  const float ratio[4] = {1, 2.0f, 2.76f, 5.4f}, amp[4] = {1, 0.5f, 0.35f, 0.12f}, tau[4] = {1.6f, 1.1f, 0.8f, 0.35f};
  for (int k = 0; k < 4; ++k) {
    float w = 2 * kPi * v.pitch * ratio[k] / kRate;
    v.rot[k] = 2 * std::cos(w);
    v.y1[k] = 0;
    v.y2[k] = -std::sin(w);  // so that the first sample is sin(0) and the next sin(w)
    v.level4[k] = amp[k];
    v.fall[k] = std::exp(-1.0f / (tau[k] * kRate));
  }
}

const Table& harmonics() {  // a rounded, voice-like tone
  static const Table t([](int h) { return 1.0f / float(h * h) + (h == 2 ? 0.3f : 0.0f); }, 8);
  return t;
}

class AmbienceStream : public ClipStream {
 public:
  explicit AmbienceStream(const Place& p) : p_(p), r_(p.seed) {
    centre_.smooth.set(0.15f, kRate);
    level_.smooth.set(0.25f, kRate);
    gust_.smooth.set(0.5f, kRate);
    sandLp_.set(2500, kRate);
    swellLp_.set(160, kRate);
    swellLp2_.set(160, kRate);
    for (const Place::Every& e : p_.shots) nextShot_.push_back(int64_t(r_.range(1.5f, e.minGap) * kRate));
    nextWave_ = int64_t(0.3f * kRate);
  }

  void read(int16_t* out, int frames) override {
    for (int i = 0; i < frames; ++i) {
      float x = 0;
      // The wind: a wandering band of noise, stronger in gusts.
      const float c = centre_.step(r_, 2, 5), l = level_.step(r_, 3, 7), g = gust_.step(r_, 1, 3);
      const float gust = std::max(0.0f, g - 0.55f) * 2.2f;
      if (p_.windLevel > 0) {
        float hz = p_.windCentre + p_.windSpread * (c - 0.5f) * 2 + gust * p_.windSpread * 0.5f;
        float n = r_.next();
        x += wind_.band(n, hz, p_.windQ, kRate) * p_.windLevel * (0.45f + 0.55f * l + gust) * 1.4f;
        if (p_.windQ > 2) x += wind2_.band(n, hz * 1.52f, p_.windQ * 1.3f, kRate) * p_.windLevel * gust * 0.8f;  // the whistle
        x += (n - sandLp_.run(n)) * gust * p_.windLevel * 0.05f;  // sand hiss in the gusts
      }
      // The swell: deep, slow, never quite still.
      if (p_.swellLevel > 0) {
        float n = r_.next();
        x += swellLp2_.run(swellLp_.run(n)) * p_.swellLevel * (0.5f + 0.5f * l) * 9.0f;
      }
      // Breaking waves: each rises as a darker rush and falls away bright.
      if (p_.waveLevel > 0) {
        if (--nextWave_ <= 0) {
          waves_.push_back({0, int64_t(r_.range(1.2f, 2.2f) * kRate), int64_t(r_.range(0.8f, 1.6f) * kRate), r_.range(0.6f, 1.0f)});
          nextWave_ = int64_t(r_.range(3.5f, 7.0f) * kRate);
        }
        float e = 0;
        for (Wave& w : waves_) {
          e += w.env() * w.level;
          ++w.age;
        }
        std::erase_if(waves_, [](const Wave& w) { return w.age > w.rise + 8 * w.fall; });
        float n = r_.next();
        x += waveSvf_.low(n, 250 + 2600 * e * e, 0.6f, kRate) * e * p_.waveLevel * 0.9f;
      }
      // Events.
      for (size_t k = 0; k < p_.shots.size(); ++k)
        if (--nextShot_[k] <= 0) {
          const Place::Every& ev = p_.shots[k];
          voices_.push_back(begin(ev.shot));
          nextShot_[k] = int64_t(r_.range(ev.minGap, ev.maxGap) * kRate);
        }
      for (size_t k = 0; k < voices_.size(); ++k) x += sample(voices_[k]);
      std::erase_if(voices_, [](const Voice& v) { return v.age >= v.life && v.count <= 0; });
      out[i] = toPcm(x);
    }
  }

 private:
  Voice begin(Shot s) {
    Voice v;
    v.shot = s;
    v.noise = Noise(r_.bits() | 1);
    v.lp.set(1400, kRate);  // distance takes the top off
    switch (s) {
      case Shot::Gull:
        v.life = int64_t(r_.range(0.28f, 0.4f) * kRate);
        v.level = r_.range(0.05f, 0.11f);
        v.pitch = r_.range(1300, 1700);
        v.count = r_.below(3);
        break;
      case Shot::Dog:
        v.life = int64_t(0.16f * kRate);
        v.level = r_.range(0.08f, 0.14f);
        v.pitch = r_.range(380, 520);
        v.count = 1 + r_.below(3);
        break;
      case Shot::Bell:
        v.life = int64_t(3.5f * kRate);
        v.level = r_.range(0.05f, 0.09f);
        v.pitch = 560;
        v.count = 0;
        if (r_.below(3) == 0) ++v.count;  // the buoy rocks back: a second stroke
        break;
      case Shot::Call: {
        v.life = int64_t(r_.range(3.5f, 5.0f) * kRate);
        v.level = 0.045f;
        v.pitch = 0;
        v.count = 0;
        const int scale[7] = {0, 1, 4, 5, 7, 8, 10};  // the same mode as the city's music
        int deg = 0;
        for (int k = 0; k < 8; ++k) {
          v.melody.push_back(midiHz(float(57 + scale[(deg % 7 + 7) % 7] + (deg >= 7 ? 12 : 0))));
          deg = std::clamp(deg + (r_.below(3) - 1), 0, 5);
        }
        v.melody.back() = v.melody.front();
        break;
      }
    }
    return v;
  }

  float sample(Voice& v) {
    if (v.age >= v.life) {  // a pause, then the next call or bark of the group
      if (v.count <= 0) return 0;
      if (++v.age < v.life + int64_t((v.shot == Shot::Bell ? 1.1f : 0.22f) * kRate)) return 0;
      --v.count;
      v.age = 0;
      v.ph = 0;
      v.pitch *= r_.range(0.95f, 1.05f);
    }
    const float t = float(v.age) / kRate, len = float(v.life) / kRate, u = t / len;
    float x = 0;
    switch (v.shot) {
      case Shot::Gull: {
        // "kee-ow": a quick rise, then a long fall, nasal and far away.
        float hz = v.pitch * (u < 0.25f ? 1 + 0.35f * u / 0.25f : 1.35f - 0.55f * (u - 0.25f) / 0.75f);
        v.ph += hz / kRate;
        v.ph -= std::floor(v.ph);
        float s = harmonics().at(v.ph);
        x = v.f1.band(s, 2600, 1.2f, kRate) * std::sin(kPi * u) * std::sin(kPi * u) * v.level * 2.5f;
        break;
      }
      case Shot::Dog: {
        float hz = v.pitch * (1.2f - 0.4f * u);
        v.ph += hz / kRate;
        v.ph -= std::floor(v.ph);
        float s = harmonics().at(v.ph) + 0.6f * v.noise.next();
        s = v.f1.band(s, 900, 1.4f, kRate) + 0.5f * v.f2.band(s, 1700, 2.0f, kRate);
        x = s * std::min(1.0f, t / 0.008f) * std::exp(-t / 0.05f) * v.level * 2.4f;
        break;
      }
      case Shot::Bell: {
        if (v.age == 0) strike(v);
        for (int k = 0; k < 4; ++k) {
          float y = v.rot[k] * v.y1[k] - v.y2[k];
          v.y2[k] = v.y1[k];
          v.y1[k] = y;
          x += v.level4[k] * y;
          v.level4[k] *= v.fall[k];
        }
        x *= std::min(1.0f, t / 0.002f) * v.level;
        break;
      }
      case Shot::Call: {
        // A long sung vowel wandering through a few notes, with vibrato; heard from afar.
        size_t n = std::min(v.melody.size() - 1, size_t(u * float(v.melody.size())));
        float target = v.melody[n];
        v.pitch = v.pitch <= 0 ? target : v.pitch + (target - v.pitch) * 0.0015f;
        float hz = v.pitch * (1 + 0.012f * std::sin(2 * kPi * 5.2f * t));
        v.ph += hz / kRate;
        v.ph -= std::floor(v.ph);
        float s = harmonics().at(v.ph);
        s = v.f1.band(s, 720, 4, kRate) + 0.6f * v.f2.band(s, 1150, 5, kRate);
        float e = std::min({1.0f, t / 0.4f, (len - t) / 0.6f});
        x = v.lp.run(s) * std::max(0.0f, e) * v.level * 3.0f;
        break;
      }
    }
    ++v.age;
    return x;
  }

  const Place& p_;
  Noise r_;
  Drift centre_, level_, gust_;
  Svf wind_, wind2_, waveSvf_;
  LowPass sandLp_, swellLp_, swellLp2_;
  std::vector<Wave> waves_;
  int64_t nextWave_ = 0;
  std::vector<int64_t> nextShot_;
  std::vector<Voice> voices_;
};

}  // namespace

std::unique_ptr<ClipStream> openAmbience(std::string_view name, int* passFrames) {
  for (const Place& p : places())
    if (name == p.name) {
      if (passFrames) *passFrames = int(60 * kRate);  // endless; a minute counts as one pass
      return std::make_unique<AmbienceStream>(p);
    }
  return nullptr;
}

}  // namespace sf::sounds::detail
