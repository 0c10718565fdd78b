// The scene's passes over a frame description: opaque items, water, sky, sun, clouds, transparent
// items, particles, debug lines. Each turns its part of the frame into GL calls and nothing more.
#pragma once

#include "backends/sdl_gl/gl_api.h"

#include "backends/sdl_gl/frame.h"
#include "backends/sdl_gl/gl_resources.h"
#include "backends/sdl_gl/gl_util.h"

namespace sf::gl {

class ScenePasses {
 public:
  ScenePasses() = default;
  ~ScenePasses();
  ScenePasses(const ScenePasses&) = delete;
  ScenePasses& operator=(const ScenePasses&) = delete;

  /// Builds the programs and buffers; false (after logging) when the context cannot do it.
  bool buildPrograms();
  void initBuffers();
  /// Draws the frame into the bound framebuffer (already cleared, viewport set).
  void draw(const Frame& f, Resources& res, FrameStats& stats);
  /// A quad over the whole screen (a triangle strip of 4 vertices in normalised device units).
  GLuint screenQuad() const { return quadVao_; }

 private:
  void setFrameUniforms(Program& p, const Frame& f);
  /// The lit programs' frame uniforms and point lights.
  void setLitUniforms(const Frame& f);
  void uploadInstances(const DrawList& list, GLuint instanceVbo);
  void drawChunks(const DrawList& list, const Run& r, GLuint instanceVbo, FrameStats& stats);
  void drawItems(const DrawList& list, bool transparent, Resources& res, FrameStats& stats);
  void drawWater(const WaterDraw& w, const Frame& f, const Resources& res, FrameStats& stats);
  void drawSky(const Frame& f, FrameStats& stats);
  void drawSun(const Frame& f, FrameStats& stats);
  void drawParticles(const Frame& f, const Resources& res, FrameStats& stats);
  void drawClouds(const Frame& f, FrameStats& stats);
  void drawLines(const Frame& f, FrameStats& stats);

  Program lit_, litPlain_, sky_, sun_, water_, particle_, cloud_, line_;
  bool baseInstance_ = false;  // GL 4.2 / ARB_base_instance: runs need no attribute rebinding
  size_t instanceCap_ = 0;
  GLuint particleVao_ = 0, particleVbo_ = 0;
  size_t particleCap_ = 0;
  GLuint cloudVao_ = 0, cloudVbo_ = 0;
  size_t cloudCap_ = 0;
  GLuint lineVao_ = 0, lineVbo_ = 0;
  GLuint skyVao_ = 0, skyVbo_ = 0, skyIbo_ = 0, quadVao_ = 0, quadVbo_ = 0;
  std::vector<uint32_t> skyUploaded_;
  std::vector<GLsizei> counts_;
  std::vector<const void*> offsets_;
};

}  // namespace sf::gl
