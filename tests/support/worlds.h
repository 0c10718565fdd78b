// World builders shared by tests and benchmarks (no test framework needed): a throw-away data
// folder, and worlds of many plain objects.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/engine.h"
#include "platform/engine.h"

namespace sf::test {

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/skyfang-test-XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& rel, const std::string& text) const {
    auto p = path_ / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }

 private:
  std::filesystem::path path_;
};

/// A scene of `roots` root objects named "r<i>", each with `childrenEach` children "c<j>"; every
/// object carries one component of type `type` (empty: none).
inline std::string manyObjectsScene(int roots, int childrenEach, const std::string& type = {}) {
  std::string comps = type.empty() ? std::string() : R"(, "components": [{"type": ")" + type + R"("}])";
  std::string s = R"({"objects": [)";
  for (int i = 0; i < roots; ++i) {
    s += std::string(i ? "," : "") + R"({"name": "r)" + std::to_string(i) + '"' + comps + R"(, "children": [)";
    for (int j = 0; j < childrenEach; ++j) s += std::string(j ? "," : "") + R"({"name": "c)" + std::to_string(j) + '"' + comps + "}";
    s += "]}";
  }
  return s + "]}";
}

}  // namespace sf::test
