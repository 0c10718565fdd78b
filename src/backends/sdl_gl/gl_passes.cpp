// The scene passes: opaque items sorted by state in instanced runs, then water, the sky where
// nothing was drawn, the sun's glow, the clouds, transparent items back to front, all particles in one call,
// debug lines. Handedness flips only here: view space is mirrored in z for OpenGL.
#include "backends/sdl_gl/gl_passes.h"

#include <algorithm>
#include <string>
#include <utility>

#include <glm/gtc/type_ptr.hpp>

#include "backends/sdl_gl/shaders.h"

namespace sf::gl {

// Names still 0 are ignored by glDelete*, so this also works when initBuffers never ran. The
// context must still be current.
ScenePasses::~ScenePasses() {
  GLuint bufs[] = {particleVbo_, cloudVbo_, lineVbo_, skyVbo_, skyIbo_, quadVbo_};
  glDeleteBuffers(6, bufs);
  GLuint vaos[] = {particleVao_, cloudVao_, lineVao_, skyVao_, quadVao_};
  glDeleteVertexArrays(5, vaos);
  for (Program* p : {&lit_, &litPlain_, &sky_, &sun_, &water_, &particle_, &cloud_, &line_}) p->destroy();
}

// The && chain stops at the first program that fails, leaving the later ones unbuilt, so a false
// result means draw must not be called. Both lit programs share one vertex source, with PLAIN
// defined for the untextured one.
bool ScenePasses::buildPrograms() {
  const std::string litVS = std::string(kLitVSBody);
  const std::string plainVS = std::string("#define PLAIN\n") + kLitVSBody;
  return lit_.build("lit", litVS.c_str(), kLitFS) && litPlain_.build("lit, plain", plainVS.c_str(), kLitPlainFS) &&
         sky_.build("sky", kSkyVS, kSkyFS) && sun_.build("sun", kSunVS, kSunFS) &&
         water_.build("water", kWaterVS, kWaterFS) && particle_.build("particles", kParticleVS, kParticleFS) &&
         cloud_.build("clouds", kCloudVS, kCloudFS) &&
         line_.build("lines", kLineVS, kLineFS);
}

// Call once, with the context current, before the first draw. Particle, cloud and line buffers get
// only their layout here and their storage when drawn; the sky grid and the sun's quad are filled
// at once.
void ScenePasses::initBuffers() {
  // Changing attribute offsets per draw makes software drivers rebuild their vertex fetch code;
  // with base instances every run reads the one instance layout at a different start.
  baseInstance_ = hasBaseInstance();

  // Particles and cloud puffs: one instance layout, a buffer each.
  for (auto [vao, vbo] : {std::pair{&particleVao_, &particleVbo_}, std::pair{&cloudVao_, &cloudVbo_}}) {
    glGenVertexArrays(1, vao);
    glGenBuffers(1, vbo);
    glBindVertexArray(*vao);
    glBindBuffer(GL_ARRAY_BUFFER, *vbo);
    const GLsizei ps = sizeof(ParticleInstance);
    glEnableVertexAttribArray(0);
    // The pointer call stores the buffer bound to GL_ARRAY_BUFFER in the VAO, so each VAO keeps
    // reading its own buffer even though the loop body is shared.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(offsetof(ParticleInstance, posSize)));
    // A divisor of 1 advances the attribute once per instance, so all strip vertices of one puff
    // see the same values. No per-vertex attribute exists in this layout.
    glVertexAttribDivisor(0, 1);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, ps, reinterpret_cast<void*>(offsetof(ParticleInstance, color)));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(offsetof(ParticleInstance, rotLayerAdd)));
    glVertexAttribDivisor(2, 1);
  }

  glGenVertexArrays(1, &lineVao_);
  glGenBuffers(1, &lineVbo_);
  glBindVertexArray(lineVao_);
  glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
  glEnableVertexAttribArray(0);
  // A line vertex is 28 bytes: three position floats, then four colour floats from byte 12.
  // drawLines divides by the same seven floats, so the two must change together.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 28, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 28, reinterpret_cast<void*>(12));
  glBindVertexArray(0);

  // The sky's screen grid, all its cells (a frame draws those that may show).
  const int gx = kSkyCols, gy = kSkyRows;
  std::vector<float> v;
  std::vector<uint32_t> idx;
  // Grid corners run row by row from -1 to 1 in both axes. With four columns, i = 1 gives 1 / 4 *
  // 2 - 1 = -0.5. The bounds are inclusive because n cells need n + 1 corners.
  for (int j = 0; j <= gy; ++j)
    for (int i = 0; i <= gx; ++i) v.insert(v.end(), {float(i) / gx * 2 - 1, float(j) / gy * 2 - 1});
  for (int j = 0; j < gy; ++j)
    for (int i = 0; i < gx; ++i) {
      // Corner numbers of one cell: a and b on row j, c and d on the next row. With four columns,
      // cell i = 1, j = 1 gives a = 6, b = 7, c = 11, d = 12, and the cell becomes triangles a-b-d
      // and a-d-c.
      uint32_t a = uint32_t(j * (gx + 1) + i), b = a + 1, c = a + gx + 1, d = c + 1;
      idx.insert(idx.end(), {a, b, d, a, d, c});
    }
  glGenVertexArrays(1, &skyVao_);
  glGenBuffers(1, &skyVbo_);
  glGenBuffers(1, &skyIbo_);
  glBindVertexArray(skyVao_);
  glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * 4), v.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIbo_);
  // The full grid sets the buffer's size for good. drawSky overwrites it in place and never grows
  // it, so a frame's skyIndices must not outnumber these.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_DYNAMIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
  glBindVertexArray(0);
  // Mirrors what the index buffer holds, so drawSky can skip the upload while a frame's list stays
  // equal to it.
  skyUploaded_ = idx;
  const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  glGenVertexArrays(1, &quadVao_);
  glGenBuffers(1, &quadVbo_);
  glBindVertexArray(quadVao_);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
  glBindVertexArray(0);
}

void ScenePasses::setFrameUniforms(Program& p, const Frame& f) {
  const Sky& env = f.env;
  // glUniform* writes to the program in use, so this must come before the calls below. The program
  // also stays in use on return, and callers go on to set their own uniforms.
  p.use();
  glUniformMatrix4fv(p.loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(f.view.viewProj));
  glUniform3fv(p.loc("uCamPos"), 1, &f.view.pos.x);
  glUniform3fv(p.loc("uSunDir"), 1, &f.sunDir.x);
  glUniform3fv(p.loc("uSunColor"), 1, &f.sunColor.x);
  glUniform3f(p.loc("uAmbSky"), env.ambSky.r, env.ambSky.g, env.ambSky.b);
  glUniform3f(p.loc("uAmbGround"), env.ambGround.r, env.ambGround.g, env.ambGround.b);
  glUniform3f(p.loc("uFogColor"), env.fog.r, env.fog.g, env.fog.b);
  // The shader gets start and reciprocal length, for example 100 and 1/400 for fog from 100 to
  // 500. The floor of 1 avoids a division by zero when both ends are equal and a negative scale
  // when they are swapped.
  float span = std::max(1.0f, env.fogEnd - env.fogStart);
  glUniform2f(p.loc("uFog"), env.fogStart, 1.0f / span);
}

void ScenePasses::setLitUniforms(const Frame& f) {
  // Room for eight lights of four floats each, so f.points must hold no more than eight entries.
  float pos[32], col[32];
  for (size_t i = 0; i < f.points.size(); ++i) {
    pos[i * 4 + 0] = f.points[i].pos.x;
    pos[i * 4 + 1] = f.points[i].pos.y;
    pos[i * 4 + 2] = f.points[i].pos.z;
    pos[i * 4 + 3] = f.points[i].range;
    col[i * 4 + 0] = f.points[i].color.x;
    col[i * 4 + 1] = f.points[i].color.y;
    col[i * 4 + 2] = f.points[i].color.z;
    col[i * 4 + 3] = 1;
  }
  for (Program* p : {&lit_, &litPlain_}) {
    setFrameUniforms(*p, f);
    glUniform1i(p->loc("uPointCount"), GLint(f.points.size()));
    glUniform3fv(p->loc("uRim"), 1, &f.rim.x);
    // With no lights, pos and col are uninitialised, so only the zero count is sent.
    if (!f.points.empty()) {
      glUniform4fv(p->loc("uPointPos"), GLsizei(f.points.size()), pos);
      glUniform4fv(p->loc("uPointColor"), GLsizei(f.points.size()), col);
    }
  }
  // The loop ends with litPlain_ in use; lit_ must be made current again before its texture unit
  // is set.
  lit_.use();
  glUniform1i(lit_.loc("uTex"), 0);
}

// Runs the passes in a fixed order, each relying on the depth and blend state left by the one
// before. Buffers and programs must be ready. On return blending is off, and depth testing, depth
// writes and culling are on.
void ScenePasses::draw(const Frame& f, Resources& res, FrameStats& stats) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CW);  // clockwise seen from outside, in our frame and after the mirror
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);

  // Set once per frame: uniforms stay with their program, so the opaque and the transparent
  // drawItems calls both use these values and only change uAdditive.
  setLitUniforms(f);
  // A sampler object overrides a texture's own filtering and wrapping. Clearing both units drops
  // any left bound earlier; unit 1 then stays on the sprite array's own settings.
  for (GLuint unit : {0u, 1u}) glBindSampler(unit, 0);
  glBindSampler(0, res.samplerRepeat());
  drawItems(f.opaque, false, res, stats);

  // Water before the sky, so the sky is not shaded under the sea; opaque, and it writes depth so
  // what is under it stays hidden from the transparent passes.
  glDepthMask(GL_TRUE);
  for (const WaterDraw& w : f.waters) drawWater(w, f, res, stats);

  glDisable(GL_BLEND);
  // Sky where nothing was drawn.
  glDepthMask(GL_FALSE);
  drawSky(f, stats);
  // drawSky turns culling off itself but returns early when no sky cell shows, so the state is set
  // again for the sun.
  glDisable(GL_CULL_FACE);
  drawSun(f, stats);
  glEnable(GL_CULL_FACE);

  // drawSun leaves blending off, so it has to be turned back on for everything that follows.
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  drawClouds(f, stats);
  // Clouds leave the premultiplied blend function set. drawItems assumes ordinary alpha blending
  // at its start and only changes the function when an item's additive flag differs, so it must be
  // restored first.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  drawItems(f.transparent, true, res, stats);

  drawParticles(f, res, stats);

  // glClear obeys the depth mask too, so leaving it off would keep a later depth clear from
  // working.
  glDepthMask(GL_TRUE);
  drawLines(f, stats);
  glDisable(GL_BLEND);
  glBindSampler(0, 0);
  glBindVertexArray(0);
}

// Binds instanceVbo and replaces its contents. instanceCap_ records the size of one buffer, so the
// same buffer must be passed on every call.
void ScenePasses::uploadInstances(const DrawList& list, GLuint instanceVbo) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  size_t bytes = list.instances.size() * sizeof(Instance);
  if (bytes > instanceCap_) {
    // Grows to at least double, so slowly rising counts do not reallocate each time: from 1000
    // bytes, a need of 1200 gives 2000, and a need of 5000 gives 5000.
    instanceCap_ = std::max(bytes, instanceCap_ * 2);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCap_), nullptr, GL_STREAM_DRAW);
  } else {
    // Fresh storage lets the GPU finish draws still reading the old data. This matters within one
    // frame, as the opaque and transparent lists go through the same buffer.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCap_), nullptr, GL_STREAM_DRAW);  // orphan
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), list.instances.data());
}

// Expects the mesh's VAO and program to be bound by drawItems. Only the instance at r.first is
// drawn; r.count is not consulted.
void ScenePasses::drawChunks(const DrawList& list, const Run& r, GLuint instanceVbo, FrameStats& stats) {
  // One placement of a chunked mesh: the chunks the gather chose, in one call.
  counts_.clear();
  offsets_.clear();
  for (size_t k = r.firstRange; k < r.firstRange + r.rangeCount; ++k) {
    const IndexRange& ir = list.ranges[k];
    counts_.push_back(ir.count);
    // GL takes byte offsets into the bound index buffer, with four bytes per index: a range
    // starting at index 300 becomes offset 1200.
    offsets_.push_back(reinterpret_cast<const void*>(size_t(ir.first) * 4));
    stats.triangles += ir.count / 3;
    stats.vertices += ir.count;  // upper bound
  }
  if (baseInstance_) {  // multi-draw has no base instance: point the attributes at this one
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    setInstanceAttribs(r.first * sizeof(Instance));
  }
  if (!counts_.empty())
    multiDrawElements(GL_TRIANGLES, counts_.data(), GL_UNSIGNED_INT, offsets_.data(), GLsizei(counts_.size()));
  // Attribute pointers live in the mesh's VAO. Base-instance draws count from the buffer's start,
  // so a leftover offset would be added to the base instance of the next run that uses this mesh.
  if (baseInstance_) setInstanceAttribs(0);
}

// Draws the runs in list order, which keeps transparent items in their sorted sequence, and tracks
// program, culling and blending to issue only real changes. The transparent flag governs blending
// alone.
void ScenePasses::drawItems(const DrawList& list, bool transparent, Resources& res, FrameStats& stats) {
  if (list.items.empty()) return;
  const GLuint instanceVbo = res.instanceBuffer();
  uploadInstances(list, instanceVbo);
  // Null differs from both programs, so the first run always binds one and sends uAdditive,
  // whatever was in use before.
  Program* prog = nullptr;
  bool cull = true, additive = false;
  glEnable(GL_CULL_FACE);
  for (const Run& r : list.runs) {
    const DrawItem& it = *r.item;
    const auto& mesh = static_cast<const GpuMesh&>(*it.mesh);
    // Equality means the state is wrong: a double-sided item while culling is on, or a
    // single-sided one while it is off.
    if (it.doubleSided == cull) {
      cull = !it.doubleSided;
      if (cull) glEnable(GL_CULL_FACE);
      else glDisable(GL_CULL_FACE);
    }
    Program* want = it.texture ? &lit_ : &litPlain_;
    bool blendChanged = transparent && it.additive != additive;
    if (blendChanged) {
      additive = it.additive;
      glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    }
    // uAdditive is stored per program, so it is sent again on a program switch as well as on a
    // blend change; otherwise the new program would keep the value from its own last use.
    if (want != prog || blendChanged) {
      prog = want;
      prog->use();
      glUniform1f(prog->loc("uAdditive"), additive ? 1.0f : 0.0f);
    }
    glBindVertexArray(mesh.vao);
    // Without base instances the run's start is put into the attribute offsets: a run starting at
    // instance 10 reads from byte 10 * sizeof(Instance). The mesh's VAO must already be bound,
    // since that is where the pointers are stored.
    if (!baseInstance_) {
      glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
      setInstanceAttribs(r.first * sizeof(Instance));
    }
    if (prog == &lit_) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, it.texture);
    }
    if (r.chunked) {
      drawChunks(list, r, instanceVbo, stats);
    } else {
      if (baseInstance_)
        drawElementsInstancedBaseInstance(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(r.count),
                                            GLuint(r.first));
      else
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(r.count));
      stats.triangles += long(mesh.indexCount / 3) * long(r.count);
      stats.vertices += long(mesh.vertexCount) * long(r.count);
    }
    stats.drawCalls++;
    stats.batches++;
  }
  // Puts back the culling and blending that the next pass expects, whatever the last run needed.
  if (!cull) glEnable(GL_CULL_FACE);
  if (additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(0);
}

// Fills the listed grid cells in one call. It returns with culling off, which draw undoes after
// the sun.
void ScenePasses::drawSky(const Frame& f, FrameStats& stats) {
  if (f.skyIndices.empty()) return;
  const View& v = f.view;
  const Sky& env = f.env;
  sky_.use();
  glUniform3fv(sky_.loc("uCamRight"), 1, &v.right.x);
  glUniform3fv(sky_.loc("uCamUp"), 1, &v.up.x);
  glUniform3fv(sky_.loc("uCamFwd"), 1, &v.fwd.x);
  glUniform2f(sky_.loc("uTan"), v.tanX, v.tanY);
  glUniform3f(sky_.loc("uSkyTop"), env.top.r, env.top.g, env.top.b);
  glUniform3f(sky_.loc("uSkyHorizon"), env.horizon.r, env.horizon.g, env.horizon.b);
  glUniform3f(sky_.loc("uSkyBottom"), env.bottom.r, env.bottom.g, env.bottom.b);
  glUniform3f(sky_.loc("uFogColor"), env.fog.r, env.fog.g, env.fog.b);
  glUniform3fv(sky_.loc("uSunDir"), 1, &f.sunDir.x);
  glUniform3fv(sky_.loc("uSunColor"), 1, &f.sunColor.x);
  glUniform1f(sky_.loc("uSunSize"), env.sunSize);
  glBindVertexArray(skyVao_);  // binds its index buffer too
  // Must follow the VAO bind, because the element buffer target refers to the bound VAO's buffer.
  // An unchanged view can then reuse the indices without an upload.
  if (f.skyIndices != skyUploaded_) {
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(f.skyIndices.size() * 4), f.skyIndices.data());
    skyUploaded_ = f.skyIndices;
  }
  glDisable(GL_CULL_FACE);
  glDrawElements(GL_TRIANGLES, GLsizei(f.skyIndices.size()), GL_UNSIGNED_INT, nullptr);
  stats.drawCalls++;
}

void ScenePasses::drawSun(const Frame& f, FrameStats& stats) {
  if (!f.sun.shown) return;
  const View& v = f.view;
  sun_.use();
  glUniform4f(sun_.loc("uQuad"), f.sun.at.x, f.sun.at.y, f.sun.size.x, f.sun.size.y);
  glUniform3fv(sun_.loc("uCamRight"), 1, &v.right.x);
  glUniform3fv(sun_.loc("uCamUp"), 1, &v.up.x);
  glUniform3fv(sun_.loc("uCamFwd"), 1, &v.fwd.x);
  glUniform2f(sun_.loc("uTan"), v.tanX, v.tanY);
  glUniform3fv(sun_.loc("uSunDir"), 1, &f.sunDir.x);
  glUniform3fv(sun_.loc("uSunColor"), 1, &f.sunColor.x);
  glUniform1f(sun_.loc("uSunSize"), f.env.sunSize);
  glUniform1f(sun_.loc("uEdge"), f.sun.edge);
  // draw has blending off at this point. ONE, ONE adds the glow to the picture, so it can only
  // brighten: 0.5 under a glow of 0.2 becomes 0.7.
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glBindVertexArray(quadVao_);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  stats.drawCalls++;
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_BLEND);
}

// Draws the shared disc mesh once per water body, placed by w.model. Blending is off during this
// pass, so w.opacity has an effect only through the shader's own colour, not by mixing with the
// framebuffer.
void ScenePasses::drawWater(const WaterDraw& w, const Frame& f, const Resources& res, FrameStats& stats) {
  const Sky& env = f.env;
  water_.use();
  setFrameUniforms(water_, f);
  glUniformMatrix4fv(water_.loc("uModel"), 1, GL_FALSE, glm::value_ptr(w.model));
  glUniform4f(water_.loc("uBounds"), w.bounds.x, w.bounds.y, w.bounds.z, w.bounds.w);
  glUniform4f(water_.loc("uWave"), w.wave.x, w.wave.y, w.wave.z, w.wave.w);
  glUniform3f(water_.loc("uDeep"), w.deep.r, w.deep.g, w.deep.b);
  glUniform3f(water_.loc("uShallow"), w.shallow.r, w.shallow.g, w.shallow.b);
  glUniform1f(water_.loc("uOpacity"), w.opacity);
  glUniform3f(water_.loc("uSkyTop"), env.top.r, env.top.g, env.top.b);
  glUniform3f(water_.loc("uSkyHorizon"), env.horizon.r, env.horizon.g, env.horizon.b);
  glUniform3f(water_.loc("uSkyBottom"), env.bottom.r, env.bottom.g, env.bottom.b);
  glUniform1f(water_.loc("uSunSize"), env.sunSize);
  const GpuMesh& disc = res.waterDisc();
  glBindVertexArray(disc.vao);
  // The disc shows from both sides, so it is still there when seen from below.
  glDisable(GL_CULL_FACE);
  glDrawElements(GL_TRIANGLES, disc.indexCount, GL_UNSIGNED_INT, nullptr);
  stats.triangles += disc.indexCount / 3;
  stats.vertices += disc.vertexCount;
  glEnable(GL_CULL_FACE);
  stats.drawCalls++;
}

// Uploads all particles and draws them in one instanced call, in the order the frame holds them.
// draw has already enabled blending and turned depth writes off, so particles are hidden by the
// scene but not by each other.
void ScenePasses::drawParticles(const Frame& f, const Resources& res, FrameStats& stats) {
  if (f.particles.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  size_t bytes = f.particles.size() * sizeof(ParticleInstance);
  if (bytes > particleCap_) particleCap_ = std::max(bytes, particleCap_ * 2);
  // Reallocated on every call, even when the size is unchanged, so the upload does not wait for a
  // draw still using the old contents.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(particleCap_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), f.particles.data());
  particle_.use();
  setFrameUniforms(particle_, f);
  glUniform3fv(particle_.loc("uCamRight"), 1, &f.view.right.x);
  glUniform3fv(particle_.loc("uCamUp"), 1, &f.view.up.x);
  glUniform1i(particle_.loc("uSprites"), 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D_ARRAY, res.spriteArray());
  // Back to unit 0, so that later 2D texture binds do not land on the sprite array's unit.
  glActiveTexture(GL_TEXTURE0);
  // Premultiplied blending: the source colour is added as it is and alpha only sets how much
  // background is kept. Alpha 0 keeps all of it, a pure glow; alpha 1 replaces it. One call can
  // therefore mix both kinds.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(particleVao_);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(f.particles.size()));
  stats.drawCalls++;
  glEnable(GL_CULL_FACE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Same upload scheme and instance layout as drawParticles, with its own buffer and capacity.
// Unlike there, the blend function is left premultiplied, and draw resets it.
void ScenePasses::drawClouds(const Frame& f, FrameStats& stats) {
  if (f.clouds.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, cloudVbo_);
  size_t bytes = f.clouds.size() * sizeof(ParticleInstance);
  if (bytes > cloudCap_) cloudCap_ = std::max(bytes, cloudCap_ * 2);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(cloudCap_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), f.clouds.data());
  cloud_.use();
  setFrameUniforms(cloud_, f);
  glUniform3fv(cloud_.loc("uCamRight"), 1, &f.view.right.x);
  glUniform3fv(cloud_.loc("uCamUp"), 1, &f.view.up.x);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(cloudVao_);
  // Eight strip vertices make six triangles per puff, where a particle has four vertices and two
  // triangles. The count must agree with what the cloud vertex shader expects.
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 8, GLsizei(f.clouds.size()));
  stats.drawCalls++;
  glEnable(GL_CULL_FACE);
}

void ScenePasses::drawLines(const Frame& f, FrameStats& stats) {
  if (f.lines.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(f.lines.size() * sizeof(float)), f.lines.data(), GL_STREAM_DRAW);
  line_.use();
  glUniformMatrix4fv(line_.loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(f.view.viewProj));
  // With the depth test off, lines show through the scene, and nothing is written to the depth
  // buffer although the depth mask is on.
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(lineVao_);
  // Seven floats make a vertex and two vertices a segment, so 28 floats give 4 vertices and 2
  // lines.
  glDrawArrays(GL_LINES, 0, GLsizei(f.lines.size() / 7));
  stats.drawCalls++;
  glEnable(GL_DEPTH_TEST);
}

}  // namespace sf::gl
