/*
 * Turns a script text into commands that run at given frames or times. Parsing does the checking
 * up front: a command's parser validates its arguments and returns an action, so a malformed line
 * throws with its file and line number before anything runs. Actions look up objects only when
 * they run, and log a failure instead of stopping the script. Commands must be in the shared table
 * before a script is parsed. A script can also be a recording, whose frame times, seed and end
 * frame are kept apart from the actions; frame times are read back by frame number.
 */
#include "engine/script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/scene.h"
#include "platform/codec.h"

namespace sf {

// Built on first use, so code may register commands from anywhere without depending on
// initialisation order.
ScriptCommands& ScriptCommands::instance() {
  static ScriptCommands table;
  return table;
}

// A second registration under the same name replaces the first.
void ScriptCommands::add(std::string name, ScriptParser parser) { parsers_[std::move(name)] = std::move(parser); }

// Null for an unknown name, which fromText turns into an error carrying the line number.
const ScriptParser* ScriptCommands::find(const std::string& name) const {
  auto it = parsers_.find(name);
  return it == parsers_.end() ? nullptr : &it->second;
}

std::vector<std::string> ScriptCommands::names() const {
  std::vector<std::string> out;
  for (auto& [k, v] : parsers_) out.push_back(k);
  return out;
}

namespace {
// Words separated by blanks; "double quotes" keep blanks inside one word ("UI Root").
std::vector<std::string> tokenize(const std::string& s, std::vector<size_t>* ends = nullptr) {
  // For `send "UI Root" Show` the words are send, UI Root and Show, and `ends` is 4, 14, 19: each
  // offset lies just past its word, closing quote included. A quote opens only at the start of a
  // word; inside one it is an ordinary character. `""` gives an empty word.
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    if (i >= s.size()) break;
    std::string w;
    if (s[i] == '"') {
      ++i;
      while (i < s.size() && s[i] != '"') w += s[i++];
      if (i >= s.size()) throw ScriptError("unterminated quote");
      ++i;
    } else {
      while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) w += s[i++];
    }
    out.push_back(w);
    if (ends) ends->push_back(i);
  }
  return out;
}

// The text after the first n words.
std::string restAfter(const std::string& s, size_t n) {
  std::vector<size_t> ends;
  auto words = tokenize(s, &ends);
  if (words.size() <= n) return {};
  // Cuts the original text instead of joining words, so quotes and inner blanks survive: n = 1 on
  // `send "UI Root" Show` gives `"UI Root" Show`. n must be at least 1.
  size_t at = ends[n - 1];
  while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
  return s.substr(at);
}

double parseNumber(const std::string& s, const char* what) {
  try {
    size_t used = 0;
    double d = std::stod(s, &used);
    // stod stops quietly at the first bad character, so "1.5x" would pass as 1.5 without the
    // length check. The throw lands in the catch below, giving every failure the same message.
    if (used != s.size() || !std::isfinite(d)) throw 0;
    return d;
  } catch (...) {
    throw ScriptError(std::string("expected ") + what + ", got '" + s + "'");
  }
}

// For use when an action runs: a missing object is logged and null returned, and the caller skips
// its work.
Object* needObject(const std::string& path) {
  Object* o = findObject(path);
  if (!o) log::error("script: no active object '" + path + "'");
  return o;
}

// An argument: true/false, an integer, a number, "@path" (an object), else a string.
Value parseArg(const std::string& s) {
  if (s == "true") return true;
  if (s == "false") return false;
  if (!s.empty() && s[0] == '@') return std::string(s);  // resolved when the line runs
  // Integer comes before number, so "12" becomes an int while "1.5" and "1e3" become floats. The
  // empty checks matter because both conversions leave `end` at the terminator of an empty string,
  // which would read as 0.
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (!s.empty() && *end == '\0') return int(v);
  double d = std::strtod(s.c_str(), &end);
  if (!s.empty() && *end == '\0') return float(d);
  return s;
}
}  // namespace

// The outer lambdas run while the script is parsed and may throw; the ones they return run when
// the line is due. Returned actions capture by value because the parsed words are gone by then.
void registerCoreCommands() {
  ScriptCommands& t = ScriptCommands::instance();
  t.add("send", [](const std::vector<std::string>& a, const std::string&) -> ScriptAction {
    if (a.size() < 2 || a.size() > 3) throw ScriptError("usage: send <object path> <method> [argument]");
    std::string path = a[0], method = a[1];
    Value arg = a.size() == 3 ? parseArg(a[2]) : Value{};
    return [path, method, arg](Engine&) {
      Object* o = needObject(path);
      if (!o) return;
      Value v = arg;
      // Looked up at run time because the target may not exist when the script is parsed. The
      // method then receives the object's id, not its path; if the target is missing, no message
      // is sent.
      if (auto* s = std::get_if<std::string>(&v); s && !s->empty() && (*s)[0] == '@') {
        Object* target = findObject(s->substr(1));
        if (!target) {
          log::error("script: no active object '" + s->substr(1) + "'");
          return;
        }
        v = target->id();
      }
      o->sendMessage(method, v);
    };
  });
  t.add("load", [](const std::vector<std::string>& a, const std::string& rest) -> ScriptAction {
    if (a.empty()) throw ScriptError("usage: load <scene name or build index>");
    // Several words are taken as one name, so `load Level One` works without quotes. A single word
    // comes from the list, where its quotes are already removed.
    std::string name = a.size() == 1 ? a[0] : rest;
    // A name made only of digits is always taken as a build index. One too large for an int makes
    // stoi throw, which fromText reports with the line number.
    bool digits = std::all_of(name.begin(), name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    if (digits) {
      int idx = std::stoi(name);
      return [idx](Engine&) { loadScene(idx); };
    }
    return [name](Engine&) { loadScene(name); };
  });
  t.add("timescale", [](const std::vector<std::string>& a, const std::string&) -> ScriptAction {
    if (a.size() != 1) throw ScriptError("usage: timescale <x>");
    double x = parseNumber(a[0], "a time scale");
    if (x < 0) throw ScriptError("the time scale cannot be negative");
    return [x](Engine&) { time::setScale(float(x)); };
  });
  t.add("set", [](const std::vector<std::string>& a, const std::string& rest) -> ScriptAction {
    if (a.size() < 3) throw ScriptError("usage: set <object path> <Component>.<field> <JSON value>");
    std::string path = a[0], cf = a[1];
    // Splits at the first dot, so further dots belong to the field name. Both sides must be
    // non-empty.
    size_t dot = cf.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == cf.size())
      throw ScriptError("expected <Component>.<field>, got '" + cf + "'");
    std::string type = cf.substr(0, dot), field = cf.substr(dot + 1);
    // Takes the raw text after the path and field, since splitting into words would strip the
    // quotes a JSON string needs.
    std::string jsonText = restAfter(rest, 2);
    if (jsonNestingDepth(jsonText) > kMaxJsonDepth) throw ScriptError("the JSON value is nested too deeply");
    // With exceptions turned off, bad JSON comes back as a discarded value, which is tested next.
    auto value = nlohmann::json::parse(jsonText, nullptr, false);
    if (value.is_discarded()) throw ScriptError("not a JSON value: " + jsonText);
    return [path, type, field, value](Engine&) {
      Object* o = needObject(path);
      if (!o) return;
      Component* c = o->getComponent(type);
      if (!c) {
        log::error("script: object '" + path + "' has no component " + type);
        return;
      }
      const FieldInfo* f = c->type().findField(field);
      if (!f) {
        log::error("script: " + type + " has no field '" + field + "'");
        return;
      }
      CodecContext ctx;
      // Object paths inside the value are resolved when the line runs; one that isn't found gives
      // a default id.
      ctx.resolve = [](std::string_view p) {
        Object* t = findObject(p);
        return t ? t->id() : ObjectId{};
      };
      // A value that doesn't suit the field can only be found out here, once the component is
      // known, so it is logged and the script goes on.
      try {
        f->read(*c, value, ctx);
      } catch (const std::exception& e) {
        log::error("script: set " + path + " " + type + "." + field + ": " + e.what());
      }
    };
  });
  t.add("spawn", [](const std::vector<std::string>& a, const std::string&) -> ScriptAction {
    if (a.size() < 4 || a.size() > 5) throw ScriptError("usage: spawn <template> <x> <y> <z> [yaw]");
    std::string name = a[0];
    Vec3 p{float(parseNumber(a[1], "x")), float(parseNumber(a[2], "y")), float(parseNumber(a[3], "z"))};
    float yaw = a.size() == 5 ? float(parseNumber(a[4], "a yaw in degrees")) : 0.0f;
    return [name, p, yaw](Engine&) { instantiate(name, p, fromEuler({0, yaw, 0})); };
  });
  // Moves an object (a dynamic body teleports, keeping its velocity): scenes set up for a picture.
  t.add("place", [](const std::vector<std::string>& a, const std::string&) -> ScriptAction {
    if (a.size() < 4 || a.size() > 5) throw ScriptError("usage: place <object path> <x> <y> <z> [yaw]");
    std::string path = a[0];
    Vec3 p{float(parseNumber(a[1], "x")), float(parseNumber(a[2], "y")), float(parseNumber(a[3], "z"))};
    // Left unset when no yaw is given, so the object keeps its rotation; a default of 0, as in
    // spawn, would turn it.
    std::optional<float> yaw;
    if (a.size() == 5) yaw = float(parseNumber(a[4], "a yaw in degrees"));
    return [path, p, yaw](Engine&) {
      Object* o = needObject(path);
      if (!o) return;
      o->setPosition(p);
      if (yaw) o->setRotation(fromEuler({0, *yaw, 0}));
    };
  });
  t.add("destroy", [](const std::vector<std::string>& a, const std::string&) -> ScriptAction {
    if (a.size() != 1) throw ScriptError("usage: destroy <object path>");
    std::string path = a[0];
    return [path](Engine&) {
      if (Object* o = needObject(path)) destroy(o);
    };
  });
  t.add("dump", [](const std::vector<std::string>& a, const std::string&) -> ScriptAction {
    if (a.size() != 1) throw ScriptError("usage: dump <file>");
    std::string file = a[0];
    return [file](Engine& e) {
      std::ofstream out(file);
      if (!out) {
        log::error("script: cannot write dump " + file);
        return;
      }
      out << e.dumpText();
    };
  });
  t.add("quit", [](const std::vector<std::string>& a, const std::string&) -> ScriptAction {
    if (!a.empty()) throw ScriptError("usage: quit");
    return [](Engine& e) { e.requestQuit(0); };
  });
}

// Reads line by line and throws at the first fault. `@120 send Player Jump` becomes an action for
// frame 120, `@2.5s quit` one for 2.5 seconds; dt, seed and end lines fill the recording data
// instead.
std::unique_ptr<ScriptRunner> ScriptRunner::fromText(const std::string& text, const std::string& fileName) {
  auto r = std::make_unique<ScriptRunner>();
  std::istringstream in(text);
  std::string line;
  int n = 0;
  bool ended = false;
  int endLine = 0;
  while (std::getline(in, line)) {
    ++n;
    // getline leaves the carriage return of a Windows line end, which would otherwise stick to the
    // last word or to raw JSON text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    // Blank and comment lines are skipped after being counted, so error messages keep the file's
    // own line numbers.
    if (start == std::string::npos || line[start] == '#') continue;
    line = line.substr(start);
    // Always throws, so the code after a call can rely on the condition it tested. It captures `n`
    // by reference and names the current line.
    auto fail = [&](const std::string& why) { throw ScriptError(fileName + ":" + std::to_string(n) + ": " + why); };
    if (line[0] != '@') fail("expected '@<frame>' or '@<seconds>s' before the command");
    size_t sp = line.find_first_of(" \t");
    // For `@120  quit`, sp is 4 and cmdStart is 6, giving "120" as the time and "quit" as the
    // command. With no blank at all, npos carries over and is caught below.
    size_t cmdStart = sp == std::string::npos ? sp : line.find_first_not_of(" \t", sp);
    if (cmdStart == std::string::npos) fail("missing command after '" + line.substr(0, sp) + "'");
    std::string when = line.substr(1, sp - 1);
    std::string cmdText = line.substr(cmdStart);
    ScriptLine sl;
    sl.lineNumber = n;
    sl.text = cmdText;
    if (!when.empty() && when.back() == 's') {
      sl.atSeconds = true;
      when.pop_back();
    }
    try {
      size_t used = 0;
      sl.when = std::stod(when, &used);
      if (used != when.size() || sl.when < 0 || !std::isfinite(sl.when)) throw 0;
      // Frame numbers must be whole: `@10.5` is refused, `@10.5s` is accepted.
      if (!sl.atSeconds && sl.when != std::floor(sl.when)) throw 0;
    } catch (...) {
      // Quotes the time from the line because `when` may have lost its trailing 's'.
      fail("bad time '@" + line.substr(1, sp - 1) + "'");
    }
    std::vector<std::string> words;
    try {
      words = tokenize(cmdText);
    } catch (const ScriptError& e) {
      fail(e.what());
    }
    // The recording's own lines: read by the main loop, never run.
    if (words[0] == "dt" || words[0] == "end" || words[0] == "seed") {
      if (sl.atSeconds) fail("'" + words[0] + "' takes a frame number ('@<frame>'), not seconds");
      const auto frame = uint64_t(sl.when);
      auto whole = [&](const std::string& w, const char* what) {
        // Digits only, since stoull would accept "-1" and wrap it to a huge number. Nineteen
        // digits always fit in 64 bits, so the conversion can't overflow.
        if (w.empty() || !std::all_of(w.begin(), w.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) ||
            w.size() > 19)
          fail(std::string("expected ") + what + ", got '" + w + "'");
        return uint64_t(std::stoull(w));
      };
      if (ended) fail("'" + words[0] + "' after the recording's 'end' line " + std::to_string(endLine));
      if (words[0] == "seed") {
        if (words.size() != 2) fail("usage: @0 seed <n>");
        if (frame != 0) fail("the seed is set before the first frame: '@0 seed <n>'");
        r->seed_ = whole(words[1], "a seed");
      } else if (words[0] == "dt") {
        if (words.size() < 2 || words.size() > 3) fail("usage: @<frame> dt <seconds> [frames]");
        FrameTimeRun run;
        run.first = frame;
        run.count = words.size() == 3 ? whole(words[2], "a number of frames") : 1;
        if (run.count == 0) fail("a frame-time run of 0 frames");
        try {
          size_t used = 0;
          run.seconds = std::stod(words[1], &used);
          // Written as a negated comparison so that NaN is refused too.
          if (used != words[1].size() || !(run.seconds >= 0) || !std::isfinite(run.seconds)) throw 0;
        } catch (...) {
          fail("bad frame time '" + words[1] + "'");
        }
        // Runs must follow on without gap or overlap, starting at frame 0; frameTime depends on
        // that order. After `@0 dt 0.016 3`, covering frames 0 to 2, the next run must start at 3;
        // one at 5 is refused as missing frames 3 to 4.
        const uint64_t expected = r->frameTimes_.empty() ? 0 : r->frameTimes_.back().first + r->frameTimes_.back().count;
        if (frame != expected)
          fail(frame > expected ? (frame - expected == 1 ? "no frame time for frame " + std::to_string(expected)
                                                        : "no frame time for frames " + std::to_string(expected) + " to " +
                                                              std::to_string(frame - 1))
                                : "frame " + std::to_string(frame) + " has a frame time already");
        r->frameTimes_.push_back(run);
      } else {
        if (words.size() != 1) fail("usage: @<frame> end");
        const uint64_t expected = r->frameTimes_.empty() ? 0 : r->frameTimes_.back().first + r->frameTimes_.back().count;
        // The end frame is the first one without a frame time: runs covering frames 0 to 99 need
        // `@100 end`. At least one run must come before it.
        if (frame != expected || expected == 0)
          fail("the recording ends at frame " + std::to_string(frame) + " but its frame times " +
               (expected == 0 ? std::string("are missing") : "stop at frame " + std::to_string(expected)));
        r->endFrame_ = frame;
        ended = true;
        endLine = n;
      }
      continue;
    }
    // Commands may follow the 'end' line if their frame comes earlier: with an end at 100, `@99`
    // passes and `@100` fails. Times in seconds can't be compared with a frame number here, so
    // they are let through.
    if (ended && sl.when >= double(r->endFrame_) && !sl.atSeconds)
      fail("a line at frame " + std::to_string(uint64_t(sl.when)) + ", after the recording's end at frame " +
           std::to_string(r->endFrame_));
    const ScriptParser* p = ScriptCommands::instance().find(words[0]);
    if (!p) fail("unknown command '" + words[0] + "'");
    try {
      // The parser gets the words without the command name, plus the same arguments as raw text
      // for commands that need the original quoting.
      sl.action = (*p)(std::vector<std::string>(words.begin() + 1, words.end()), restAfter(cmdText, 1));
    } catch (const ScriptError& e) {
      fail(e.what());
    } catch (const std::exception& e) {
      fail(e.what());
    }
    r->lines_.push_back(std::move(sl));
  }
  // A recording is written whole, its 'end' last: without one (or with its last line cut short) it
  // was cut off, and replaying it would go on from where the player's hands stop.
  const bool recording = !r->frameTimes_.empty() || r->seed_;
  if (recording && !ended)
    throw ScriptError(fileName + ":" + std::to_string(n) + ": the recording is cut off: no 'end' line" +
                      (r->frameTimes_.empty() ? std::string()
                                              : " (its frame times stop at frame " +
                                                    std::to_string(r->frameTimes_.back().first + r->frameTimes_.back().count) + ")"));
  if (recording && !text.empty() && text.back() != '\n')
    throw ScriptError(fileName + ":" + std::to_string(n) + ": the last line is cut off (no line end)");
  // Due lines run in file order at the start of each frame.
  return r;
}

std::unique_ptr<ScriptRunner> ScriptRunner::fromFile(const std::string& path) {
  std::error_code ec;
  // Checked before the whole file is read into memory. If the size can't be obtained the check is
  // skipped, and an unreadable file is reported by the open below.
  if (uintmax_t n = std::filesystem::file_size(path, ec); !ec && n > (16u << 20))
    throw ScriptError(path + ": " + std::to_string(n >> 20) + " MB, more than the 16 MB a script may be");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScriptError(path + ": cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  return fromText(ss.str(), path);
}

// With runs of 3 frames at 0.016 and 2 at 0.033, frame 4 gives 0.033. Frames past the last run
// repeat its time, and without any runs the result is 0.
double ScriptRunner::frameTime(uint64_t frame) const {
  // Frames are asked for in order: start from the run the last answer came from.
  if (lastRun_ >= frameTimes_.size() || frameTimes_[lastRun_].first > frame) lastRun_ = 0;
  for (size_t i = lastRun_; i < frameTimes_.size(); ++i)
    if (frame < frameTimes_[i].first + frameTimes_[i].count) {
      lastRun_ = i;
      return frameTimes_[i].seconds;
    }
  return frameTimes_.empty() ? 0.0 : frameTimes_.back().seconds;
}

// Call once the clock has counted the new frame: frameCount must be at least 1, or the subtraction
// wraps around.
void ScriptRunner::beginFrame(Engine& e) {
  // This frame's number (0 for the first) and the run time at its start.
  uint64_t frame = e.clock().frameCount - 1;
  double t = e.clock().frameStartRealTime;
  for (ScriptLine& l : lines_) {
    if (!l.action) continue;
    // A line runs in the first frame at or after its time, so `@0.5s` may run slightly late but
    // isn't missed. The small tolerance keeps rounding in the summed time from delaying it by a
    // frame.
    bool due = l.atSeconds ? t + 1e-9 >= l.when : double(frame) >= l.when;
    if (!due) continue;
    // An empty action marks the line as done. It is cleared before the call so that a line that
    // throws isn't tried again next frame.
    ScriptAction a = std::move(l.action);
    l.action = nullptr;
    ++next_;
    // The observer gets the command text without its time, before the command takes effect.
    if (observer_) observer_(l.text);
    try {
      a(e);
    } catch (const std::exception& ex) {
      // Caught per line, so one failing command doesn't keep the other due lines from running.
      log::error("script line " + std::to_string(l.lineNumber) + ": " + ex.what());
    }
  }
}

}  // namespace sf
