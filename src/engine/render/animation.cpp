// Keyframed animation clips: parsing, sampling and playback.
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/render.h"

namespace sf {
namespace {

// Fills one channel from rows such as [0.5, 0, 1, 0], a time followed by a value. Times may repeat
// but must not decrease: sampleKeys searches forward through them and AnimationClip::duration
// takes the last key as the latest. On a bad row it throws with the row's index, leaving the keys
// read before it in the output.
void readKeys(std::vector<AnimationKey>& out, const Json& j, const char* what) {
  if (!j.is_array()) throw CodecError(std::string(what) + ": expected an array of [time, x, y, z]");
  out.clear();
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& k = j[i];
    if (!k.is_array() || k.size() != 4)
      throw CodecError(std::string(what) + "[" + std::to_string(i) + "]: expected [time, x, y, z]");
    AnimationKey key;
    float v[4];
    detail::readFloats(k, v, 4, 4);
    key.time = v[0];
    key.value = {v[1], v[2], v[3]};
    // Equal times pass on purpose: two keys at one time make the value jump there instead of
    // blending.
    if (!out.empty() && key.time < out.back().time)
      throw CodecError(std::string(what) + "[" + std::to_string(i) + "]: key times must not go back");
    out.push_back(key);
  }
}

// Gives the same four-number rows that readKeys accepts, so a written channel can be read back.
Json writeKeys(const std::vector<AnimationKey>& keys) {
  Json j = Json::array();
  for (const AnimationKey& k : keys) j.push_back({k.time, k.value.x, k.value.y, k.value.z});
  return j;
}

void readTrack(AnimationTrack& t, const Json& j) {
  for (auto& [key, value] : j.items()) {
    if (key == "path") {
      if (!value.is_string()) throw CodecError("track 'path': expected a string");
      t.path = value.get<std::string>();
    } else if (key == "position") readKeys(t.position, value, "position");
    else if (key == "euler") readKeys(t.euler, value, "euler");
    else if (key == "scale") readKeys(t.scale, value, "scale");
  }
}

// Needs at least one key, which Animation::sample checks before calling. Times outside the keys
// hold the first or last value. With keys 0 at time 0 and 10 at time 2, time 0.5 gives a fraction
// of 0.25 and the value 2.5.
Vec3 sampleKeys(const std::vector<AnimationKey>& keys, float t) {
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // The loop needs no bounds check: the time is below the last key's here, so it stops there at
  // the latest.
  size_t i = 1;
  while (keys[i].time < t) ++i;
  const AnimationKey& a = keys[i - 1];
  const AnimationKey& b = keys[i];
  float span = b.time - a.time;
  float f = span > 0 ? (t - a.time) / span : 1;
  return a.value + (b.value - a.value) * f;
}

}  // namespace

// A positive length wins over the keys: a length of 3 with the last key at 2 holds the final pose
// for one more second, and a shorter one cuts the keys off. Without it the latest key of any
// channel decides, and a clip with no keys lasts 0.
float AnimationClip::duration() const {
  if (length > 0) return length;
  float end = 0;
  for (const AnimationTrack& t : tracks)
    for (const auto* keys : {&t.position, &t.euler, &t.scale})
      if (!keys->empty()) end = std::max(end, keys->back().time);
  return end;
}

// Accepts channels either inside "tracks" or directly on the clip, where they are shorthand for a
// track on the animated object itself. The clip is reset first, so settings left out get their
// defaults; a throw can leave it partly filled.
void Codec<AnimationClip>::read(AnimationClip& v, const Json& j, const CodecContext& ctx) {
  if (!j.is_object()) detail::codecFail("a clip object", j);
  v = AnimationClip{};
  AnimationTrack self;
  bool hasSelf = false;
  for (auto& [key, value] : j.items()) {
    if (key == "name") Codec<std::string>::read(v.name, value, ctx);
    else if (key == "loop") Codec<bool>::read(v.loop, value, ctx);
    else if (key == "length") Codec<float>::read(v.length, value, ctx);
    else if (key == "tracks") {
      if (!value.is_array()) throw CodecError("'tracks': expected an array");
      for (size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_object()) throw CodecError("'tracks'[" + std::to_string(i) + "]: expected an object");
        AnimationTrack t;
        try {
          readTrack(t, value[i]);
        } catch (const CodecError& e) {
          // Adds the track's index to the inner message, for example "'tracks'[2]: position[0]:
          // expected [time, x, y, z]".
          throw CodecError("'tracks'[" + std::to_string(i) + "]: " + e.what());
        }
        v.tracks.push_back(std::move(t));
      }
    } else if (key == "position" || key == "euler" || key == "scale") {
      readKeys(key == "position" ? self.position : key == "euler" ? self.euler : self.scale, value, key.c_str());
      hasSelf = true;
    } else {
      throw CodecError("clip: no such setting '" + key + "'");
    }
  }
  // The shorthand track goes first, so an entry of "tracks" that moves the same object is applied
  // after it and wins.
  if (hasSelf) v.tracks.insert(v.tracks.begin(), std::move(self));
  if (v.name.empty()) throw CodecError("a clip needs a name");
}

// The shorthand form is not restored: those channels come out as a track with an empty path, which
// reads back to the same target. Channels without keys are left out.
void Codec<AnimationClip>::write(const AnimationClip& v, Json& j, const CodecContext&) {
  j = Json::object();
  j["name"] = v.name;
  j["loop"] = v.loop;
  j["length"] = v.length;
  Json tracks = Json::array();
  for (const AnimationTrack& t : v.tracks) {
    Json tj = {{"path", t.path}};
    if (!t.position.empty()) tj["position"] = writeKeys(t.position);
    if (!t.euler.empty()) tj["euler"] = writeKeys(t.euler);
    if (!t.scale.empty()) tj["scale"] = writeKeys(t.scale);
    tracks.push_back(std::move(tj));
  }
  j["tracks"] = std::move(tracks);
}

const AnimationClip* Animation::findClip(std::string_view name) const {
  for (const AnimationClip& c : clips)
    if (c.name == name) return &c;
  return nullptr;
}

bool Animation::play() {
  if (clips.empty()) return false;
  return play(clip.empty() ? std::string_view(clips.front().name) : std::string_view(clip));
}

// Picks the first clip of that name. To restart a clip that is still playing, call stop() first.
bool Animation::play(std::string_view name) {
  for (size_t i = 0; i < clips.size(); ++i)
    if (clips[i].name == name) {
      if (playing_ == int(i)) return true;  // already playing: carries on without rewinding
      playing_ = int(i);
      time_ = 0;
      // Applies the first pose at once instead of waiting for the next onLateFrame.
      sample(clips[i], 0);
      return true;
    }
  log::warning(object().path() + ": Animation has no clip '" + std::string(name) + "'");
  return false;
}

// Objects stay in the pose last sampled; nothing returns them to where they were before the clip.
void Animation::stop() { playing_ = -1; }

bool Animation::isPlaying(std::string_view name) const {
  return playing_ >= 0 && size_t(playing_) < clips.size() && clips[size_t(playing_)].name == name;
}

// Paths are looked up at every call, so a target that is absent now is skipped and picked up once
// it exists. A channel without keys leaves that part of the transform alone.
void Animation::sample(const AnimationClip& c, float t) {
  for (const AnimationTrack& track : c.tracks) {
    Object* target = track.path.empty() ? &object() : object().find(track.path);
    if (!target) continue;
    if (!track.position.empty()) target->setLocalPosition(sampleKeys(track.position, t));
    // Angles are blended as plain numbers before the conversion, so 350 to 10 turns back through
    // 180 rather than 20 degrees forward.
    if (!track.euler.empty()) target->setLocalRotation(fromEuler(sampleKeys(track.euler, t)));
    if (!track.scale.empty()) target->setLocalScale(sampleKeys(track.scale, t));
  }
}

void Animation::onCreate() {
  if (playOnCreate) play();
}

void Animation::onLateFrame() {
  // The clip is held by index, so a list that has shrunk must end playback; resetting the index
  // keeps it from pointing at a different clip if the list grows again.
  if (playing_ < 0 || size_t(playing_) >= clips.size()) {
    playing_ = -1;
    return;
  }
  const AnimationClip& c = clips[size_t(playing_)];
  time_ += time::delta() * speed;
  float d = c.duration();
  if (c.loop) {
    // The clock itself is not wrapped, just the sampled time: with a duration of 2, time 4.5
    // samples 0.5. A duration of 0 would make fmod return NaN, so it samples 0.
    sample(c, d > 0 ? std::fmod(time_, d) : 0);
  } else if (time_ >= d) {
    sample(c, d);  // rests on the last pose
    playing_ = -1;
  } else {
    sample(c, time_);
  }
}

}  // namespace sf
