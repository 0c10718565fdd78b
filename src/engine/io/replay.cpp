// The recorder and the in-game playback of the last attempt.
#include "engine/io/replay.h"

#include <cinttypes>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/io/live.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/script.h"
#include "platform/replay.h"

namespace sf {

namespace {
constexpr const char* kAxisNames[] = {"LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger"};

// Nine significant digits bring a float back exactly through strtof; seventeen a double.
std::string num(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.9g", double(v));
  return b;
}

std::string num17(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}
}  // namespace

const char* padAxisName(PadAxis a) { return size_t(a) < std::size(kAxisNames) ? kAxisNames[size_t(a)] : "?"; }

bool padAxisFromName(std::string_view name, PadAxis& out) {
  for (size_t i = 0; i < std::size(kAxisNames); ++i)
    if (name == kAxisNames[i]) {
      out = PadAxis(i);
      return true;
    }
  return false;
}

std::string commandFor(const InputEvent& ev) {
  const char* upDown = ev.down ? " down" : " up";
  switch (ev.kind) {
    case InputEvent::KeyEvent: return std::string("key ") + keyName(ev.key) + upDown;
    case InputEvent::PointerMove: return "pointer " + num(ev.pos.x) + " " + num(ev.pos.y);
    case InputEvent::PointerButton: return "button " + std::to_string(ev.button) + upDown;
    case InputEvent::Wheel: return "wheel " + num(ev.pos.x) + " " + num(ev.pos.y);
    case InputEvent::Finger: {
      const char* ph = ev.phase == TouchPhase::Began ? "down"
                     : ev.phase == TouchPhase::Ended ? "up"
                     : ev.phase == TouchPhase::Canceled ? "cancel" : "move";  // moved and stationary act alike
      return "touch " + std::to_string(ev.id) + " " + num(ev.pos.x) + " " + num(ev.pos.y) + " " + ph;
    }
    case InputEvent::PadAdded: return "pad " + std::to_string(ev.id) + " add";
    case InputEvent::PadRemoved: return "pad " + std::to_string(ev.id) + " remove";
    case InputEvent::PadButtonEvent:
      return "pad " + std::to_string(ev.id) + " button " + padButtonName(ev.padButton) + upDown;
    case InputEvent::PadAxisEvent:
      return "pad " + std::to_string(ev.id) + " axis " + padAxisName(ev.padAxis) + " " + num(ev.value);
    case InputEvent::Sensor: return "sensor " + num(ev.vec.x) + " " + num(ev.vec.y) + " " + num(ev.vec.z);
    case InputEvent::Focus: return ev.down ? "focus gained" : "focus lost";
  }
  return {};
}

std::string Recording::scriptText(uint64_t seed, const std::string& header) const {
  std::string out = header;
  out += "@0 seed " + std::to_string(seed) + "\n";
  for (size_t f = 0; f < frames.size(); ++f) {
    if (f == 0 || frames[f].seconds != frames[f - 1].seconds) {
      size_t n = 1;
      while (f + n < frames.size() && frames[f + n].seconds == frames[f].seconds) ++n;
      out += "@" + std::to_string(f) + " dt " + num17(frames[f].seconds) + (n > 1 ? " " + std::to_string(n) : "") + "\n";
    }
    for (const std::string& l : frames[f].lines) out += "@" + std::to_string(f) + " " + l + "\n";
  }
  out += "@" + std::to_string(frames.size()) + " end\n";
  return out;
}

ReplayModule::ReplayModule(InputModule& input) : input_(input) {
  LiveInstances<ReplayModule>::add(this);
  input_.setQueueFilter([this](const InputEvent& ev, bool fromScript) { return filter(ev, fromScript); });
}

ReplayModule::~ReplayModule() {
  // The engine drops its modules in the order they came, so the input module (added first) is
  // usually gone by now; only a living one is told to stop asking this one.
  if (LiveInstances<InputModule>::alive(&input_)) input_.setQueueFilter(nullptr);
  LiveInstances<ReplayModule>::remove(this);
}

ReplayModule* ReplayModule::current() { return LiveInstances<ReplayModule>::current(); }

double ReplayModule::frameTime(double measured) {
  if (playing_ && last_ && playFrame_ < last_->frames.size()) return last_->frames[playFrame_].seconds;
  if (run_) run_->frames.push_back({measured, {}});
  if (attemptOpen_) attempt_.frames.push_back({measured, {}});
  frameOpen_ = true;
  return measured;
}

void ReplayModule::note(std::string line) {
  if (playing_) return;
  // Driven without the main loop (tests): the frame opens with its first line.
  if (!frameOpen_) frameTime(Engine::current() ? Engine::current()->clock().unscaledDelta : 0.0);
  if (run_) run_->frames.back().lines.push_back(line);
  if (attemptOpen_) attempt_.frames.back().lines.push_back(std::move(line));
}

void ReplayModule::noteScriptLine(const std::string& text) {
  // What only looks at the world, or ends the run, does not belong to what the player did.
  const std::string cmd = text.substr(0, text.find_first_of(" \t"));
  if (cmd == "dump" || cmd == "screenshot" || cmd == "quit") return;
  note(text);
}

bool ReplayModule::filter(const InputEvent& ev, bool fromScript) {
  if (applying_) return true;
  if (!playing_) {
    if (!fromScript) note(commandFor(ev));  // a script's lines are written down as they run
    return true;
  }
  // Playing back: the player's hands are off, but Escape (or Start) leaves.
  const bool leave = (ev.kind == InputEvent::KeyEvent && ev.key == Key::Escape && ev.down) ||
                     (ev.kind == InputEvent::PadButtonEvent && ev.padButton == PadButton::Start && ev.down);
  if (leave) leave_ = true;
  return false;
}

void ReplayModule::beginFrame(Engine& e) {
  if (playing_ && (!last_ || playFrame_ >= last_->frames.size())) stopPlayback(e, true);  // the last frame has run
  if (!playing_) {
    if (!frameOpen_ && (run_ || attemptOpen_)) frameTime(e.clock().unscaledDelta);
    return;
  }
  // The recorded lines go through the script's own parsers, so the game plays back what a
  // --script run of the same recording would.
  const Recording::Frame& f = last_->frames[playFrame_];
  applying_ = true;
  for (const std::string& line : f.lines) {
    try {
      auto text = "@0 " + line + "\n";
      auto runner = ScriptRunner::fromText(text, "replay frame " + std::to_string(playFrame_));
      runner->beginFrame(e);
    } catch (const std::exception& ex) {
      log::error(std::string("replay: ") + ex.what());
    }
  }
  applying_ = false;
  ++playFrame_;
}

void ReplayModule::endFrame(Engine&) { frameOpen_ = false; }

void ReplayModule::stopPlayback(Engine&, bool completed) {
  playing_ = false;
  frameOpen_ = false;
  if (!completed) return;
  if (!outcomeSeen_) {
    // The attempt ended otherwise than recorded: leave rather than hand a live mission over.
    log::warning("replay: the attempt did not end as it was recorded; leaving");
    leave_ = true;
  }
}

void ReplayModule::attemptOver() {
  if (playing_) {
    outcomeSeen_ = true;
    return;
  }
  if (!attemptOpen_) return;
  last_ = attempt_;
  attemptOpen_ = false;
}

bool ReplayModule::watch() {
  if (!available() || playing_) return false;
  pending_ = true;
  leave_ = false;
  return true;
}

bool ReplayModule::takeLeaveRequest() {
  bool l = leave_;
  leave_ = false;
  if (l) playing_ = pending_ = false;
  return l;
}

void ReplayModule::sceneUnloading(Engine& e) {
  Engine::Clock& k = e.clock();
  if (pending_ && last_) {
    // The world as it stood when the recorded attempt's scene began to load.
    e.random() = last_->random;
    k.gameTime = last_->gameTime;
    k.stepAccumulator = last_->stepAccumulator;
    k.scale = last_->timeScale;
    // Before the new scene wakes: its start reads the tilt it calibrates against.
    input_.releaseAll();
    return;
  }
  if (playing_) playing_ = false;  // a load in the middle of playback (the recording's own) ends it
  snapshot_.random = e.random();
  snapshot_.gameTime = k.gameTime;
  snapshot_.stepAccumulator = k.stepAccumulator;
  snapshot_.timeScale = k.scale;
}

void ReplayModule::sceneLoaded(Engine& e) {
  if (pending_) {
    pending_ = false;
    playing_ = true;
    playFrame_ = 0;
    outcomeSeen_ = false;
    attemptOpen_ = false;
    log::info("replay: playing back " + std::to_string(last_->frames.size()) + " frames of '" + last_->scene + "'");
    return;
  }
  attempt_ = snapshot_;
  attempt_.frames.clear();
  attempt_.scene = e.scenes().currentName();
  attemptOpen_ = true;
}

void ReplayModule::dump(nlohmann::json& out) const {
  out["watching"] = watching();
  out["lastAttemptFrames"] = last_ ? last_->frames.size() : 0;
  out["playFrame"] = playFrame_;
}

//------------------------------------------------------------------------------------------------
// platform/replay.h
//------------------------------------------------------------------------------------------------
namespace replay {
bool available() {
  auto* r = ReplayModule::current();
  return r && r->available();
}
void attemptOver() {
  if (auto* r = ReplayModule::current()) r->attemptOver();
}
bool watch() {
  auto* r = ReplayModule::current();
  return r && r->watch();
}
bool watching() {
  auto* r = ReplayModule::current();
  return r && r->watching();
}
bool leaveRequested() {
  auto* r = ReplayModule::current();
  return r && r->takeLeaveRequest();
}
}  // namespace replay

}  // namespace sf
