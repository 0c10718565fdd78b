/*
 * Filters messages by level, counts the accepted ones per level and keeps the newest 5000. write()
 * feeds both the counters and the deque; count() searches only the deque, so a dropped line no
 * longer counts there, while written() still includes it.
 */
#include "engine/log.h"

#include <cstdio>

namespace sf {

const char* logLevelName(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    case LogLevel::Off: return "off";
  }
  return "?";
}

bool parseLogLevel(std::string_view s, LogLevel& out) {
  if (s == "debug") out = LogLevel::Debug;
  else if (s == "info") out = LogLevel::Info;
  else if (s == "warning" || s == "warn") out = LogLevel::Warning;
  else if (s == "error") out = LogLevel::Error;
  else if (s == "off") out = LogLevel::Off;
  else return false;
  return true;
}

void Logger::write(LogLevel level, std::string_view text, uint64_t frame) {
  // An Off line must stop here: written_ has size_t(Off) slots, so the index below would run past
  // its end.
  if (level < level_ || level == LogLevel::Off) return;
  ++written_[size_t(level)];
  if (toStderr_) std::fprintf(stderr, "[%s] %.*s\n", logLevelName(level), int(text.size()), text.data());
  lines_.push_back({level, frame, std::string(text)});
  if (lines_.size() > kMaxLines) lines_.pop_front();
}

int Logger::count(std::string_view text) const {
  int n = 0;
  for (const auto& l : lines_)
    if (l.text.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace sf
