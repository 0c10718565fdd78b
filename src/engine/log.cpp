#include "engine/log.h"

#include <cstdio>
#include <string>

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

std::string cutLogLine(std::string_view text) {
  if (text.size() <= kMaxLogLineBytes) return std::string(text);
  // A line quoting a huge argument or file would fill the terminal and the dump: its start is
  // enough to tell what it was. Cut between characters, never inside one (UTF-8).
  size_t n = kMaxLogLineBytes;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return std::string(text.substr(0, n)) + "... (cut: " + std::to_string(text.size()) + " bytes in all)";
}

void Logger::write(LogLevel level, std::string_view raw, uint64_t frame) {
  if (level < level_ || level == LogLevel::Off) return;
  ++written_[size_t(level)];
  std::string text = cutLogLine(raw);
  if (toStderr_) std::fprintf(stderr, "[%s] %s\n", logLevelName(level), text.c_str());
  lines_.push_back({level, frame, std::move(text)});
  if (lines_.size() > kMaxLines) lines_.pop_front();
}

int Logger::count(std::string_view text) const {
  int n = 0;
  for (const auto& l : lines_)
    if (l.text.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace sf
