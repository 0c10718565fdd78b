// The levelled log: to stderr and kept in memory for world dumps.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/engine.h"

namespace sf {

struct LogLine {
  LogLevel level;
  uint64_t frame;
  std::string text;
};

class Logger {
 public:
  explicit Logger(LogLevel level = LogLevel::Info, bool toStderr = true) : level_(level), toStderr_(toStderr) {}
  void write(LogLevel level, std::string_view text, uint64_t frame);
  LogLevel level() const { return level_; }
  void setLevel(LogLevel l) { level_ = l; }
  /// Lines at or above the level, oldest first (the newest kMaxLines are kept).
  const std::deque<LogLine>& lines() const { return lines_; }
  /// How many lines containing `text` were logged (tests).
  int count(std::string_view text) const;
  /// How many lines were written at this level since the start (kept lines or not).
  uint64_t written(LogLevel level) const { return level < LogLevel::Off ? written_[size_t(level)] : 0; }
  static constexpr size_t kMaxLines = 5000;

 private:
  LogLevel level_;
  bool toStderr_;
  std::deque<LogLine> lines_;
  uint64_t written_[size_t(LogLevel::Off)] = {};
};

/// The longest log line kept whole; a longer one is cut there and says how long it was.
inline constexpr size_t kMaxLogLineBytes = 4096;
std::string cutLogLine(std::string_view text);

const char* logLevelName(LogLevel l);
/// "debug", "info", "warning" (or "warn"), "error", "off"; false when unknown.
bool parseLogLevel(std::string_view s, LogLevel& out);

}  // namespace sf
