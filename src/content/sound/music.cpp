// The music: each track is a score of sections (chords per bar and the parts that play) turned into
// note events once, then played by a small synthesiser as the stream is read. The score loops; notes
// started before the end ring on into the start, so the join sounds like any other bar line.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "content/sound/dsp.h"
#include "content/sound/streams.h"

namespace sf::sounds::detail {

namespace {

using namespace dsp;
constexpr float kRate = float(kStreamRate);

enum class Inst { Pad, Bass, Pluck, Lead, Kick, Snare, Hat, Tom, Doum, Tek };
enum class Style { Calm, Drive, Night, Desert };
enum Part : unsigned { kPad = 1, kBass = 2, kArp = 4, kDrums = 8, kLead = 16, kHats = 32 };

struct Section {
  std::vector<int> chords;  // one per bar: a scale degree 0..6, or 7 for a dominant with a raised third
  unsigned parts;
  int motif = 0;  // which of the track's two melodies the lead plays
};

struct Track {
  const char* name;
  float bpm;
  int tonic;  // MIDI note
  int scale[7];
  Style style;
  uint32_t seed;
  float gain;  // of the mix, for a similar loudness across tracks
  std::vector<Section> sections;
};

const std::vector<Track>& tracks() {
  static const std::vector<Track> t = {
      {"music_menu", 92, 50, {0, 2, 3, 5, 7, 8, 10}, Style::Calm, 11, 1.2f,
       {{{0, 5, 2, 6}, kPad | kArp | kDrums | kLead, 0},  // drums and the tune from the start: the menu is first heard here
        {{0, 5, 2, 6, 0, 5, 6, 7}, kPad | kBass | kArp | kHats},
        {{0, 5, 2, 6, 0, 5, 6, 7}, kPad | kBass | kArp | kDrums | kLead, 0},
        {{3, 0, 5, 2, 3, 5, 6, 7}, kPad | kBass | kDrums | kLead, 1},
        {{5, 6, 0, 0}, kPad | kArp | kHats}}},
      {"music_combat", 140, 52, {0, 2, 3, 5, 7, 8, 10}, Style::Drive, 23, 0.62f,
       {{{0, 0, 5, 6}, kBass | kDrums},
        {{0, 5, 2, 6, 0, 5, 6, 7}, kPad | kBass | kArp | kDrums},
        {{0, 5, 2, 6, 0, 5, 6, 7}, kPad | kBass | kDrums | kLead, 0},
        {{3, 3, 0, 0, 5, 5, 6, 7}, kPad | kBass | kArp | kDrums | kLead, 1},
        {{5, 6, 0, 7}, kPad | kArp | kHats},
        {{0, 5, 2, 6, 0, 5, 6, 7}, kPad | kBass | kArp | kDrums | kLead, 0}}},
      {"music_night", 84, 48, {0, 2, 3, 5, 7, 8, 10}, Style::Night, 37, 0.85f,
       {{{0, 0, 5, 5}, kPad | kBass},
        {{0, 5, 3, 7, 0, 5, 3, 7}, kPad | kBass | kArp | kHats},
        {{0, 5, 3, 7, 0, 5, 3, 7}, kPad | kBass | kArp | kLead | kHats, 0},
        {{5, 3, 0, 7, 5, 3, 6, 7}, kPad | kBass | kDrums | kLead, 1}}},
      {"music_desert", 112, 50, {0, 1, 4, 5, 7, 8, 10}, Style::Desert, 41, 0.85f,
       {{{0, 0, 1, 0}, kPad | kDrums},
        {{0, 1, 0, 1, 3, 6, 1, 0}, kPad | kBass | kArp | kDrums},
        {{0, 1, 0, 1, 3, 6, 1, 0}, kPad | kBass | kDrums | kLead, 0},
        {{3, 3, 0, 0, 6, 6, 1, 0}, kPad | kBass | kArp | kDrums | kLead, 1},
        {{0, 1, 0, 0}, kPad | kLead | kHats, 0}}},
  };
  return t;
}

struct Event {
  int64_t at;    // frame in the pass
  int64_t gate;  // frames held
  Inst inst;
  float note;  // MIDI note (drums: a tuning)
  float vel;
};

struct Score {
  std::vector<Event> events;  // by time
  int64_t frames = 0;
};

// Melody rhythms of two bars, in sixteenths: 'x' starts a note, '-' holds it, '.' rests.
const char* rhythm(Style s, int motif) {
  static const char* calm[2] = {"x-------x---x---x-----------....", "x-----x-----x---x-------x-------"};
  static const char* drive[2] = {"x-x-x---x-x-x---x---x-x-x-------", "x---x-x-x---x---x-x-x-x-x-------"};
  static const char* night[2] = {"x---------------x-------x-------", "x-----------x---x---------------"};
  static const char* desert[2] = {"x-xxx---x-x-x---x-xxx---x-------", "x---x-x-x-x-x---x-------x-x-x-x-"};
  const char** t = s == Style::Calm ? calm : s == Style::Drive ? drive : s == Style::Night ? night : desert;
  return t[motif & 1];
}

struct MotifNote {
  int step, len, degree;  // degree: scale steps above the chord's root
};

// A two-bar melody: chord tones on the beats, steps between them, kept in an octave and a half.
std::vector<MotifNote> makeMotif(Style s, int motif, uint32_t seed) {
  Noise r(seed * 7919u + uint32_t(motif) * 104729u + 1);
  const char* rh = rhythm(s, motif);
  std::vector<MotifNote> m;
  int deg = 2 + 2 * r.below(2);  // start on the third or the fifth
  for (int i = 0; i < 32; ++i) {
    if (rh[i] != 'x') continue;
    int len = 1;
    while (i + len < 32 && rh[i + len] == '-') ++len;
    if (!m.empty()) {
      if (i % 4 == 0) {  // on a beat: the nearest chord tone up or down
        int up = ((deg / 2) + 1) * 2, down = ((deg + 1) / 2 - 1) * 2;
        deg = r.below(2) ? up : down;
      } else {
        deg += r.below(2) ? 1 : -1;
      }
      if (deg > 9) deg -= 4;
      if (deg < -2) deg += 4;
    }
    m.push_back({i, len, deg});
  }
  return m;
}

int noteOf(const Track& t, int degree) {
  int oct = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
  return t.tonic + t.scale[((degree % 7) + 7) % 7] + 12 * oct;
}

// Scale degree of the chord's root, and whether its third is raised (a dominant in minor).
int chordRoot(int chord) { return chord == 7 ? 4 : chord; }
int chordNote(const Track& t, int chord, int tone) {  // tone: scale steps above the root
  int n = noteOf(t, chordRoot(chord) + tone);
  if (chord == 7 && ((tone % 7) + 7) % 7 == 2) n += 1;
  return n;
}
// Moves a note by octaves into [lo, lo + 12).
int into(int n, int lo) {
  while (n < lo) n += 12;
  while (n >= lo + 12) n -= 12;
  return n;
}

Score build(const Track& t) {
  Score sc;
  const double step = 60.0 / t.bpm / 4.0 * kRate;  // frames per sixteenth
  auto at = [&](int64_t s16) { return int64_t(std::llround(double(s16) * step)); };
  auto add = [&](int64_t s16, double len16, Inst inst, float note, float vel) {
    sc.events.push_back({at(s16), std::max<int64_t>(1, int64_t(len16 * step)), inst, note, vel});
  };
  std::vector<MotifNote> motifs[2] = {makeMotif(t.style, 0, t.seed), makeMotif(t.style, 1, t.seed)};
  Noise hum(t.seed);
  int64_t bar0 = 0;
  for (size_t si = 0; si < t.sections.size(); ++si) {
    const Section& sec = t.sections[si];
    const int bars = int(sec.chords.size());
    for (int b = 0; b < bars; ++b) {
      const int c = sec.chords[size_t(b)];
      const int64_t s0 = (bar0 + b) * 16;
      const bool lastBar = b == bars - 1;
      if (sec.parts & kPad)
        for (int k = 0; k < 3; ++k) add(s0, 16.5, Inst::Pad, float(into(chordNote(t, c, 2 * k), t.tonic + 5)), 1);
      if (sec.parts & kBass) {
        const float root = float(into(chordNote(t, c, 0), t.tonic - 17)), fifth = float(into(chordNote(t, c, 4), t.tonic - 17));
        switch (t.style) {
          case Style::Calm:
            add(s0, 7.5, Inst::Bass, root, 1);
            add(s0 + 8, 7.5, Inst::Bass, b % 2 ? fifth : root, 0.8f);
            break;
          case Style::Drive:
            for (int e = 0; e < 8; ++e) add(s0 + 2 * e, 1.6, Inst::Bass, root + (e == 3 || e == 7 ? 12 : 0), e % 2 ? 0.75f : 1);
            break;
          case Style::Night:
            add(s0, 13, Inst::Bass, root, 1);
            add(s0 + 14, 1.8, Inst::Bass, fifth, 0.6f);
            break;
          case Style::Desert:
            for (int s : {0, 6, 8, 12}) add(s0 + s, s == 0 ? 5 : 2.5, Inst::Bass, s == 12 ? fifth : root, s == 0 ? 1 : 0.8f);
            break;
        }
      }
      if (sec.parts & kArp) {
        const int up[8] = {0, 2, 4, 7, 4, 2, 0, 2};
        const int per = t.style == Style::Drive ? 1 : t.style == Style::Night ? 4 : 2;  // sixteenths per note
        for (int s = 0, k = 0; s < 16; s += per, ++k) {
          float n = float(into(chordNote(t, c, up[k % 8] % 7), t.tonic + 12) + (up[k % 8] == 7 ? 12 : 0));
          add(s0 + s, per * 0.9, Inst::Pluck, n, s % 4 == 0 ? 1 : 0.7f);
        }
      }
      if (sec.parts & kLead) {
        const std::vector<MotifNote>& m = motifs[sec.motif & 1];
        const int half = b % 2;        // which bar of the two-bar phrase
        const bool cadence = lastBar;  // the section's last bar ends on the root
        for (size_t k = 0; k < m.size(); ++k) {
          const MotifNote& n = m[k];
          if (n.step / 16 != half) continue;
          int deg = n.degree;
          int len = n.len;
          const bool lastNote = k + 1 == m.size() || m[k + 1].step / 16 != half;
          if (cadence && lastNote) {
            deg = 0;
            len = 16 - n.step % 16;
          } else if (b % 4 == 3 && lastNote) {
            deg += 1;  // the phrase's answer ends a step higher
          }
          add(s0 + n.step % 16, len - 0.3, Inst::Lead, float(chordNote(t, c, deg) + 12), 1);
        }
      }
      if (sec.parts & (kDrums | kHats)) {
        // Sixteen steps a bar; the last bar of a section fills.
        const char *kick = "x.......x.......", *snare = "....x.......x...", *hat = "..x...x...x...x.";
        switch (t.style) {
          case Style::Calm: kick = "x.........x.....", hat = "x.x.x.x.x.x.x.x."; break;
          case Style::Drive: kick = "x...x...x...x.x.", hat = "xxxxxxxxxxxxxxxx"; break;
          case Style::Night: kick = "x.........x.....", snare = "........x.......", hat = "..x...x...x...x."; break;
          case Style::Desert: kick = "x.....x.x.......", snare = "..x...x.....x.x."; hat = "...x...x...x...x"; break;
        }
        if (sec.parts & kDrums) {
          for (int s = 0; s < 16; ++s) {
            if (kick[s] == 'x') add(s0 + s, 1, t.style == Style::Desert ? Inst::Doum : Inst::Kick, 0, 1);
            if (lastBar && s >= 12 && t.style != Style::Night) {
              add(s0 + s, 1, Inst::Tom, float(50 - 3 * (s - 12)), 0.9f);
            } else if (snare[s] == 'x') {
              add(s0 + s, 1, t.style == Style::Desert ? Inst::Tek : Inst::Snare, 0, 1);
            }
          }
        }
        for (int s = 0; s < 16; ++s)
          if (hat[s] == 'x') add(s0 + s, 1, Inst::Hat, 0, 0.6f + 0.4f * hum.unit());
      }
    }
    bar0 += bars;
  }
  sc.frames = at(bar0 * 16);
  std::stable_sort(sc.events.begin(), sc.events.end(), [](const Event& a, const Event& b) { return a.at < b.at; });
  return sc;
}

const Table& sawTable() {
  static const Table t([](int h) { return 0.55f / float(h); }, 12);
  return t;
}
const Table& sineTable() {
  static const Table t([](int h) { return h == 1 ? 1.0f : 0.0f; }, 1);
  return t;
}

// An exponential fall, one multiplication a sample.
struct Decay {
  float v = 1, k = 1;
  void set(float tau) { k = std::exp(-1.0f / (tau * kRate)); }
  float step() {
    float r = v;
    v *= k;
    return r;
  }
};

// A voice lasts until its tail is below one step of 16-bit sound, so ending it is inaudible.
struct Voice {
  Inst inst = Inst::Pad;
  float freq = 0, vel = 0;
  int64_t age = 0, gate = 0, life = 0;
  float ph1 = 0, ph2 = 0.37f, ph3 = 0.71f;
  Decay d0, d1, d2;
  LowPass lp1, lp2;
  Svf svf;
  Noise noise{1};
  bool done() const { return age >= life; }
};

int64_t seconds(float s) { return int64_t(s * kRate); }

// Level 0..1 of an attack, hold and exponential release (`release` falls from the gate on).
float ahr(Voice& v, float attack, Decay& release) {
  float a = std::min(1.0f, float(v.age) / kRate / attack);
  return v.age < v.gate ? a : a * release.step();
}

Voice start(const Event& e, uint32_t serial) {
  Voice v;
  v.inst = e.inst;
  v.freq = midiHz(e.note);
  v.vel = e.vel;
  v.gate = e.gate;
  v.noise = Noise(serial * 2654435761u + 17);
  switch (e.inst) {
    case Inst::Pad: v.life = e.gate + seconds(2.5f); v.lp1.set(1300, kRate); v.lp2.set(1300, kRate); v.d0.set(0.3f); break;
    case Inst::Bass: v.life = e.gate + seconds(0.8f); v.d0.set(0.09f); v.d1.set(0.07f); v.d2.set(0.25f); break;
    case Inst::Lead: v.life = e.gate + seconds(1.0f); v.lp1.set(2600, kRate); v.d1.set(0.12f); break;
    case Inst::Pluck: v.life = seconds(1.2f); v.d0.set(0.2f); break;
    case Inst::Kick: v.life = seconds(1.2f); v.d0.set(0.03f); v.d1.set(0.16f); break;
    case Inst::Snare: v.life = seconds(0.6f); v.d0.set(0.08f); v.d1.set(0.04f); break;
    case Inst::Hat: v.life = seconds(0.12f); v.lp1.set(6500, kRate); v.d0.set(0.018f); break;
    case Inst::Tom: v.life = seconds(1.2f); v.d0.set(0.04f); v.d1.set(0.18f); break;
    case Inst::Doum: v.life = seconds(1.4f); v.d0.set(0.02f); v.d1.set(0.2f); break;
    case Inst::Tek: v.life = seconds(0.15f); v.d0.set(0.018f); break;
  }
  return v;
}

// One sample of a voice; `send` gets what goes to the echo.
float sample(Voice& v, float& send) {
  if (v.done()) return 0;  // ended, not yet swept away
  const float t = float(v.age) / kRate;
  const Table& saw = sawTable();
  const Table& sine = sineTable();
  float x = 0;
  auto adv = [](float& ph, float hz) {
    ph += hz / kRate;
    ph -= std::floor(ph);
  };
  switch (v.inst) {
    case Inst::Pad: {
      adv(v.ph1, v.freq * 1.003f);
      adv(v.ph2, v.freq * 0.997f);
      adv(v.ph3, v.freq * 0.5f);
      float s = saw.at(v.ph1) + saw.at(v.ph2) + 0.5f * sine.at(v.ph3);
      x = v.lp2.run(v.lp1.run(s)) * ahr(v, 0.45f, v.d0) * 0.055f;
      break;
    }
    case Inst::Bass: {
      adv(v.ph1, v.freq);
      adv(v.ph3, v.freq * 0.5f);
      float cut = 220 + 1400 * v.d0.step();
      float s = v.svf.low(saw.at(v.ph1) + 0.8f * sine.at(v.ph3), cut, 0.9f, kRate);
      x = s * ahr(v, 0.006f, v.d1) * (0.7f + 0.3f * v.d2.step()) * 0.3f;
      break;
    }
    case Inst::Pluck: {
      adv(v.ph1, v.freq);
      adv(v.ph2, v.freq * 2);
      float s = sine.at(v.ph1) + 0.3f * sine.at(v.ph2);
      x = s * std::min(1.0f, t / 0.003f) * v.d0.step() * 0.06f;
      send = x * 0.5f;
      break;
    }
    case Inst::Lead: {
      float vib = t > 0.18f ? 0.006f * std::min(1.0f, (t - 0.18f) / 0.3f) * sine.at(std::fmod(t * 5.5f, 1.0f)) : 0;
      adv(v.ph1, v.freq * (1 + vib));
      float ph2 = v.ph1 + 0.32f;
      float s = saw.at(v.ph1) - saw.at(ph2 - std::floor(ph2));
      x = v.lp1.run(s) * ahr(v, 0.02f, v.d1) * 0.075f;
      send = x * 0.45f;
      break;
    }
    case Inst::Kick: {
      adv(v.ph1, 48 + 80 * v.d0.step());
      x = sine.at(v.ph1) * std::min(1.0f, t / 0.002f) * v.d1.step() * 0.42f;
      break;
    }
    case Inst::Snare: {
      adv(v.ph1, 185);
      float n = v.svf.band(v.noise.next(), 1900, 0.7f, kRate);
      x = (n * v.d0.step() * 1.4f + sine.at(v.ph1) * v.d1.step() * 0.5f) * std::min(1.0f, t / 0.001f) * 0.17f;
      send = x * 0.2f;
      break;
    }
    case Inst::Hat: {
      float n = v.noise.next();
      x = (n - v.lp1.run(n)) * v.d0.step() * 0.05f * v.vel;
      break;
    }
    case Inst::Tom: {
      adv(v.ph1, v.freq * (1 + 0.5f * v.d0.step()));
      x = sine.at(v.ph1) * std::min(1.0f, t / 0.002f) * v.d1.step() * 0.26f * v.vel;
      break;
    }
    case Inst::Doum: {
      adv(v.ph1, 85 + 40 * v.d0.step());
      x = (sine.at(v.ph1) + 0.15f * v.svf.band(v.noise.next(), 400, 1, kRate)) * std::min(1.0f, t / 0.002f) * v.d1.step() * 0.36f;
      break;
    }
    case Inst::Tek: {
      adv(v.ph1, 1150);
      float n = v.svf.band(v.noise.next(), 3400, 1.6f, kRate);
      x = (n * 1.5f + 0.4f * sine.at(v.ph1)) * v.d0.step() * 0.16f;
      send = x * 0.3f;
      break;
    }
  }
  ++v.age;
  return x * (v.inst == Inst::Hat ? 1.0f : v.vel);
}

class MusicStream : public ClipStream {
 public:
  MusicStream(std::shared_ptr<const Score> s, float bpm, float gain)
      : score_(std::move(s)), gain_(gain), echo_(size_t(std::max<int64_t>(1, int64_t(0.75 * 60.0 / bpm * kRate))), 0.0f) {
    echoLp_.set(2500, kRate);
    voices_.reserve(64);
  }
  // Starts at a frame of the pass, from silence (tests listen to the join this way).
  void seek(int64_t frame) {
    pos_ = frame % score_->frames;
    const auto& ev = score_->events;
    next_ = size_t(std::lower_bound(ev.begin(), ev.end(), pos_, [](const Event& e, int64_t f) { return e.at < f; }) - ev.begin());
  }
  void read(int16_t* out, int frames) override {
    const auto& ev = score_->events;
    for (int i = 0; i < frames; ++i) {
      while (next_ < ev.size() && ev[next_].at <= pos_) {
        voices_.push_back(start(ev[next_], uint32_t(next_)));  // seeded by the note, so each pass sounds the same
        ++next_;
      }
      float mix = 0, send = 0;
      for (Voice& v : voices_) {
        float s = 0;
        mix += sample(v, s);
        send += s;
      }
      // Echo of the lead and the plucks, three sixteenths late, darker at each repeat.
      float& slot = echo_[echoAt_];
      float wet = slot;
      slot = send + echoLp_.run(wet) * 0.38f;
      echoAt_ = (echoAt_ + 1) % echo_.size();
      out[i] = toPcm((mix + wet * 0.6f) * gain_);
      if (++pos_ >= score_->frames) {
        pos_ = 0;
        next_ = 0;
      }
      if ((i & 63) == 0) voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.done(); }), voices_.end());
    }
  }

 private:
  std::shared_ptr<const Score> score_;
  float gain_;
  std::vector<Voice> voices_;
  std::vector<float> echo_;
  size_t echoAt_ = 0;
  LowPass echoLp_;
  int64_t pos_ = 0;
  size_t next_ = 0;
};

}  // namespace

std::unique_ptr<ClipStream> openMusic(std::string_view name, int* passFrames, int64_t startFrame) {
  if (name == "music_loop") name = "music_combat";
  static std::mutex m;
  static std::map<std::string, std::shared_ptr<const Score>, std::less<>> scores;  // small: note lists only
  for (const Track& t : tracks()) {
    if (name != t.name) continue;
    std::shared_ptr<const Score> s;
    {
      std::lock_guard<std::mutex> lock(m);
      auto it = scores.find(name);
      if (it == scores.end()) it = scores.emplace(std::string(name), std::make_shared<const Score>(build(t))).first;
      s = it->second;
    }
    if (passFrames) *passFrames = int(s->frames);
    auto stream = std::make_unique<MusicStream>(s, t.bpm, t.gain);
    if (startFrame > 0) stream->seek(startFrame);
    return stream;
  }
  return nullptr;
}

}  // namespace sf::sounds::detail
