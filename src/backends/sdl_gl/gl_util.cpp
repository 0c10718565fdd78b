// OpenGL program building and uniform lookup.
#include "backends/sdl_gl/gl_util.h"

#include <vector>

#include "platform/engine.h"

namespace sf::gl {
namespace {

// Compiles a vertex and a fragment shader, links them into a program and remembers its uniform
// locations. A failure at either stage logs the driver's message, deletes what was made and leaves
// the Program empty, since build() destroys the old one first. Uniform lookups go through loc(),
// which asks GL once per name pointer.
GLuint compile(const char* name, GLenum kind, const char* src) {
  GLuint s = glCreateShader(kind);
  const char* parts[2] = {kGlslHeader, src};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // The extra byte keeps the buffer non-empty and terminated even when the log length is 0.
    std::vector<char> msg(size_t(len) + 1);
    glGetShaderInfoLog(s, len, nullptr, msg.data());
    log::error(std::string("renderer: shader '") + name + (kind == GL_VERTEX_SHADER ? "' (vertex): " : "' (fragment): ") +
               msg.data());
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

bool Program::build(const char* name, const char* vs, const char* fs) {
  destroy();
  GLuint v = compile(name, GL_VERTEX_SHADER, vs), f = compile(name, GL_FRAGMENT_SHADER, fs);
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return false;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // An attached shader is only marked for deletion, and goes when the program does.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> msg(size_t(len) + 1);
    glGetProgramInfoLog(p, len, nullptr, msg.data());
    log::error(std::string("renderer: program '") + name + "': " + msg.data());
    glDeleteProgram(p);
    return false;
  }
  id_ = p;
  return true;
}

// The locations belong to the deleted program, so they are forgotten with it.
void Program::destroy() {
  if (id_) glDeleteProgram(id_);
  id_ = 0;
  locs_.clear();
}

// The key is the pointer, not the text: pass string literals, or a reused buffer would return
// another uniform's location. A missing uniform's -1 is cached too, and glUniform calls ignore it.
GLint Program::loc(const char* uniform) {
  auto it = locs_.find(uniform);
  if (it != locs_.end()) return it->second;
  GLint l = glGetUniformLocation(id_, uniform);
  locs_.emplace(uniform, l);
  return l;
}

}  // namespace sf::gl
