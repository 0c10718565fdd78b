// Every program's stages compiled offline by glslangValidator, both as desktop GLSL 3.30 and as
// GLSL ES 3.00 (what WebGL 2 runs): a desktop driver accepts things ES rejects (an int where a
// float is wanted, desktop-only built-ins), and no test here has a browser.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "backends/sdl_gl/shaders.h"

namespace {

namespace fs = std::filesystem;

// The lines gl_api.h puts in front of every source, per dialect.
constexpr const char* kDesktopHeader = "#version 330 core\n";
constexpr const char* kEsHeader =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DArray;\n";

struct Stage {
  std::string program;
  const char* kind;  // "vert" or "frag"
  std::string source;
};

// The programs as the renderer builds them (defines in front where it puts them).
std::vector<Stage> allStages() {
  using namespace sf::gl;
  std::vector<Stage> s;
  auto add = [&](const std::string& name, const std::string& vs, const std::string& fs) {
    s.push_back({name, "vert", vs});
    s.push_back({name, "frag", fs});
  };
  add("lit", kLitVSBody, kLitFS);
  add("lit, plain", std::string("#define PLAIN\n") + kLitVSBody, kLitPlainFS);
  add("sky", kSkyVS, kSkyFS);
  add("sun", kSunVS, kSunFS);
  add("water", kWaterVS, kWaterFS);
  add("particles", kParticleVS, kParticleFS);
  add("clouds", kCloudVS, kCloudFS);
  add("lines", kLineVS, kLineFS);
  add("upscale", kUpscaleVS, kUpscaleFS);
  for (int mode = 0; mode < 4; ++mode)
    add("overlay mode " + std::to_string(mode), k2dVS, "#define MODE " + std::to_string(mode) + "\n" + k2dFSBody);
  return s;
}

// Runs the validator on one stage; empty when it compiles, else the validator's report.
std::string validate(const fs::path& dir, const std::string& header, const Stage& st, int n) {
  const fs::path file = dir / ("stage" + std::to_string(n) + "." + st.kind);
  const fs::path log = dir / ("stage" + std::to_string(n) + ".log");
  std::ofstream(file) << header << st.source;
  const std::string cmd = "glslangValidator '" + file.string() + "' > '" + log.string() + "' 2>&1";
  if (std::system(cmd.c_str()) == 0) return {};
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  return text.str().empty() ? "failed with no output" : text.str();
}

class ShaderDialects : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("glslangValidator --version > /dev/null 2>&1") != 0)
      FAIL() << "glslangValidator is missing (Debian package glslang-tools, in scripts/deps.txt)";
    dir_ = fs::temp_directory_path() / ("sf_shaders_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(ShaderDialects, EveryStageCompilesAsDesktopAndAsEs) {
  int n = 0;
  for (const Stage& st : allStages())
    for (const auto& [dialect, header] : {std::pair{"GLSL 3.30", kDesktopHeader}, std::pair{"GLSL ES 3.00", kEsHeader}}) {
      const std::string report = validate(dir_, header, st, n++);
      EXPECT_EQ(report, "") << st.program << " (" << st.kind << ") as " << dialect;
    }
}

// The check has teeth: what desktop GLSL lets through and ES does not is caught as ES.
TEST_F(ShaderDialects, EsCatchesWhatDesktopAllows) {
  const Stage intForFloat{"bad", "frag", "out vec4 frag;\nvoid main() { float a = 1; frag = vec4(a); }\n"};
  EXPECT_EQ(validate(dir_, kDesktopHeader, intForFloat, 0), "");
  EXPECT_NE(validate(dir_, kEsHeader, intForFloat, 1), "");
  const Stage broken{"bad", "vert", "void main() { gl_Position = vec3(1.0); }\n"};
  EXPECT_NE(validate(dir_, kDesktopHeader, broken, 2), "");
}

}  // namespace
