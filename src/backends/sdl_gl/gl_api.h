// The one place the GL headers come from: desktop OpenGL 3.3 core through epoxy, or OpenGL ES 3.0
// (WebGL 2) when the build sets SKYFANG_GLES. Shader sources carry no "#version" line; Program
// puts the matching header in front of them.
#pragma once

#ifdef SKYFANG_GLES
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace sf::gl {

#ifdef SKYFANG_GLES
inline constexpr const char* kGlslHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DArray;\n";
#else
inline constexpr const char* kGlslHeader = "#version 330 core\n";
#endif

/// Whether instanced draws can start at an instance other than 0 (GL 4.2 or ARB_base_instance).
inline bool hasBaseInstance() {
#ifdef SKYFANG_GLES
  return false;
#else
  return epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_base_instance");
#endif
}

/// Instanced draw from `baseInstance`; only called where hasBaseInstance() said yes.
inline void drawElementsInstancedBaseInstance(GLenum mode, GLsizei count, GLenum type, const void* indices,
                                              GLsizei instances, GLuint baseInstance) {
#ifdef SKYFANG_GLES
  (void)baseInstance;
  glDrawElementsInstanced(mode, count, type, indices, instances);
#else
  glDrawElementsInstancedBaseInstance(mode, count, type, indices, instances, baseInstance);
#endif
}

/// Several index ranges of one mesh; ES has no multi-draw, so it is one call per range there.
inline void multiDrawElements(GLenum mode, const GLsizei* counts, GLenum type, const void* const* offsets,
                              GLsizei n) {
#ifdef SKYFANG_GLES
  for (GLsizei i = 0; i < n; ++i) glDrawElements(mode, counts[i], type, offsets[i]);
#else
  glMultiDrawElements(mode, counts, type, offsets, n);
#endif
}

}  // namespace sf::gl
