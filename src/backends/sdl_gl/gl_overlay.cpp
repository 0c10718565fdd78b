// The 2D overlay: one stream of quads per list, a program per mode, nearest filtering where
// texels land one for one on pixels.
#include "backends/sdl_gl/gl_overlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "backends/sdl_gl/shaders.h"

namespace sf::gl {

// glDelete* ignores the name 0, so an Overlay whose initBuffers never ran is destroyed without
// harm. The GL context that made the objects must still be current here.
Overlay::~Overlay() {
  GLuint bufs[] = {vbo_, ibo_};
  glDeleteBuffers(2, bufs);
  glDeleteVertexArrays(1, &vao_);
  for (Program& p : programs_) p.destroy();
}

// Compiles one fragment source four times with MODE set to 0 through 3, the same numbers draw
// picks per command. A failed build ends the loop, so the programs after it stay unbuilt and draw
// must not be used.
bool Overlay::buildPrograms() {
  bool ok = true;
  for (int mode = 0; ok && mode < 4; ++mode) {
    const std::string fs = "#define MODE " + std::to_string(mode) + "\n" + k2dFSBody;
    ok = programs_[mode].build("overlay", k2dVS, fs.c_str());
  }
  return ok;
}

// Call once with the context current. The vertex layout is recorded in the VAO here, so draw only
// refills the two buffers.
void Overlay::initBuffers() {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // The index buffer binding is part of the VAO. It has to be made while vao_ is bound, because
  // draw uploads indices through this binding without naming ibo_ again.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  const GLsizei vs = sizeof(Vertex2D);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, vs, reinterpret_cast<void*>(offsetof(Vertex2D, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, vs, reinterpret_cast<void*>(offsetof(Vertex2D, u)));
  glEnableVertexAttribArray(2);
  // GL_TRUE scales the bytes to 0..1, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, vs, reinterpret_cast<void*>(offsetof(Vertex2D, rgba)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, vs, reinterpret_cast<void*>(offsetof(Vertex2D, rim)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, vs, reinterpret_cast<void*>(offsetof(Vertex2D, rimWidth)));
  glBindVertexArray(0);
}

// Needs a non-null texture and an index range already checked against the list; draw sees to both
// before calling.
bool Overlay::texelForPixel(const DrawList2D& list, const DrawCmd2D& cmd) {
  // Each quad upright, unmirrored, at the texture's own scale and with pixel centres on texel
  // centres: there a bilinear read returns the one texel under it.
  const float tw = float(cmd.texture->width), th = float(cmd.texture->height);
  auto whole = [](float f) { return std::abs(f - std::round(f)) < 1e-3f; };
  for (size_t k = cmd.firstIndex; k + 6 <= size_t(cmd.firstIndex) + cmd.indexCount; k += 6) {
    const Vertex2D& a = list.vertices[list.indices[k]];
    for (size_t q = k + 1; q < k + 6; ++q) {
      const Vertex2D& b = list.vertices[list.indices[q]];
      // Compares distance in pixels with distance in texels from the quad's first vertex. On a
      // texture 64 wide, 16 pixels across with u growing by 0.25 gives 16 - 16 = 0 and passes; 32
      // pixels for the same u gives 16 and fails, and so does a mirrored u.
      if (std::abs((b.x - a.x) - (b.u - a.u) * tw) > 1e-3f || std::abs((b.y - a.y) - (b.v - a.v) * th) > 1e-3f) return false;
    }
    // The scale may match while the grid is shifted. With x = 10 and u * tw = 8 the difference is
    // -2, a whole number; with x = 10.5 it is -2.5, and pixel centres fall between texels.
    if (!whole(a.u * tw - a.x) || !whole(a.v * th - a.y)) return false;
  }
  // The loop skips an incomplete last group of indices, so such a command is refused here rather
  // than passed unchecked.
  return cmd.indexCount % 6 == 0;
}

void Overlay::draw(const std::vector<DrawList2D>& lists, int width, int height, Resources& res, FrameStats& stats) {
  if (lists.empty()) return;
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  for (Program& p : programs_) {
    p.use();
    glUniform2f(p.loc("uScreen"), float(width), float(height));
    glUniform1i(p.loc("uTex"), 0);
  }
  // The uniform loop above leaves programs_[3] in use, so tracking starts there; changing that
  // loop's order means changing this value.
  int current = 3;
  glActiveTexture(GL_TEXTURE0);
  glBindSampler(0, res.samplerClamp());
  glBindVertexArray(vao_);
  for (const DrawList2D& list : lists) {
    if (list.vertices.empty() || list.indices.empty()) continue;
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.vertices.size() * sizeof(Vertex2D)), list.vertices.data(), GL_STREAM_DRAW);
    // Indices that point past the vertices would read out of bounds.
    const uint32_t nv = uint32_t(list.vertices.size());
    bool bad = std::any_of(list.indices.begin(), list.indices.end(), [nv](uint32_t i) { return i >= nv; });
    if (bad) continue;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.indices.size() * 4), list.indices.data(), GL_STREAM_DRAW);
    for (const DrawCmd2D& cmd : list.cmds) {
      // Keeps both the draw and texelForPixel inside the index list. With 12 indices, first 6 and
      // count 6 passes, while first 6 and count 12 reaches 18 and is skipped.
      if (cmd.indexCount == 0 || size_t(cmd.firstIndex) + cmd.indexCount > list.indices.size()) continue;
      glBlendFunc(GL_SRC_ALPHA, cmd.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
      // Outlined wins over alphaTexture, and without a texture both flags are ignored.
      int mode = cmd.texture ? (cmd.outlined ? 3 : cmd.alphaTexture ? 2 : 1) : 0;
      if (mode != current) programs_[current = mode].use();
      if (cmd.texture) {
        glBindTexture(GL_TEXTURE_2D, res.glTexture(cmd.texture, cmd.alphaTexture || cmd.outlined));
        // Texels that land one for one on pixels read the same through the cheaper nearest filter.
        glBindSampler(0, cmd.texture->filterNearest || texelForPixel(list, cmd) ? res.samplerNearest() : res.samplerClamp());
      }
      glDrawElements(GL_TRIANGLES, GLsizei(cmd.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(size_t(cmd.firstIndex) * 4));
      stats.drawCalls++;
    }
  }
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindSampler(0, 0);
  glBindVertexArray(0);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
}

}  // namespace sf::gl
