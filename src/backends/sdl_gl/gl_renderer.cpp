// The renderer: runs the gather, the scene passes and the overlay, and keeps the reduced-resolution
// target the scene is drawn into (and scaled up from) when the quality asks for fewer pixels.
#include "backends/sdl_gl/gl_renderer.h"

#include <algorithm>
#include <cstring>

#include "backends/sdl_gl/shaders.h"
#include "platform/engine.h"

namespace sf::gl {

Renderer::~Renderer() {
  glDeleteTextures(1, &sceneColor_);
  glDeleteRenderbuffers(1, &sceneDepth_);
  glDeleteFramebuffers(1, &sceneFbo_);
  upscale_.destroy();
}

bool Renderer::init() {
  if (!passes_.buildPrograms() || !overlay_.buildPrograms()) return false;
  resources_.init();
  passes_.initBuffers();
  overlay_.initBuffers();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  return glGetError() == GL_NO_ERROR;
}

bool Renderer::sceneTarget(int w, int h) {
  if (sceneFbo_ && w == sceneW_ && h == sceneH_) return true;
  if (!sceneFbo_) {
    glGenFramebuffers(1, &sceneFbo_);
    glGenTextures(1, &sceneColor_);
    glGenRenderbuffers(1, &sceneDepth_);
  }
  glBindTexture(GL_TEXTURE_2D, sceneColor_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (ok && !upscale_) {
    ok = upscale_.build("upscale", kUpscaleVS, kUpscaleFS);
    if (ok) {
      upscale_.use();
      glUniform1i(upscale_.loc("uScene"), 0);
    }
  }
  if (!ok) {
    log::warning("renderer: no reduced-resolution target; the scene is drawn at full size");
    glDeleteTextures(1, &sceneColor_);
    glDeleteRenderbuffers(1, &sceneDepth_);
    glDeleteFramebuffers(1, &sceneFbo_);
    sceneFbo_ = sceneColor_ = sceneDepth_ = 0;
    sceneFailed_ = true;
    return false;
  }
  sceneW_ = w;
  sceneH_ = h;
  return true;
}

void Renderer::drawScene(int width, int height) {
  // Below full resolution the scene's pixels, which a software rasteriser pays for one by one, fall
  // with the square of the scale; the HUD is drawn afterwards at the window's size.
  const float scale = render::quality().resolution;
  const int w = std::max(1, int(float(width) * scale + 0.5f)), h = std::max(1, int(float(height) * scale + 0.5f));
  if (width <= 0 || height <= 0 || (w == width && h == height) || sceneFailed_ || !sceneTarget(w, h)) {
    drawSceneAt(width, height);
    return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  drawSceneAt(w, h);
  // Our own pass rather than glBlitFramebuffer, which cost more per pixel in the software driver.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  upscale_.use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, sceneColor_);
  // Exactly half size: each texel becomes two by two pixels, crisper than a blend and cheaper.
  glBindSampler(0, w * 2 == width && h * 2 == height ? resources_.samplerNearest() : resources_.samplerUpscale());
  glBindVertexArray(passes_.screenQuad());
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  stats_.drawCalls++;
  glBindSampler(0, 0);
  glBindVertexArray(0);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
}

void Renderer::drawSceneAt(int width, int height) {
  stats_ = {};
  ++frameCount_;
  if (frameCount_ % 300 == 0) collectGarbage();
  gather(frame_, resources_, width, height, stats_);
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  glClearColor(frame_.env.fog.r, frame_.env.fog.g, frame_.env.fog.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (frame_.hasCamera) passes_.draw(frame_, resources_, stats_);
}

void Renderer::drawOverlay(const std::vector<DrawList2D>& lists, int width, int height) {
  overlay_.draw(lists, width, height, resources_, stats_);
}

Image Renderer::readPixels(int width, int height) const {
  Image im;
  im.width = width;
  im.height = height;
  im.rgba.resize(size_t(width) * size_t(height) * 4);
  std::vector<uint8_t> rows(im.rgba.size());
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  const size_t stride = size_t(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(&im.rgba[size_t(y) * stride], &rows[size_t(height - 1 - y) * stride], stride);
  for (size_t i = 3; i < im.rgba.size(); i += 4) im.rgba[i] = 255;  // the frame is opaque
  return im;
}

}  // namespace sf::gl
