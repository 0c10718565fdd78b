// Small OpenGL helpers: programs with cached uniform locations.
#pragma once

#include "backends/sdl_gl/gl_api.h"

#include <string>
#include <unordered_map>

namespace sf::gl {

class Program {
 public:
  /// Compiles and links; on failure logs the compiler's message and leaves the program empty.
  bool build(const char* name, const char* vs, const char* fs);
  void destroy();
  void use() const { glUseProgram(id_); }
  GLint loc(const char* uniform);
  GLuint id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }

 private:
  GLuint id_ = 0;
  std::unordered_map<const char*, GLint> locs_;
};

}  // namespace sf::gl
