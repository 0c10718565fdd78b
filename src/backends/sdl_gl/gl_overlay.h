// The 2D overlay: the GUI's draw lists (origin top left, pixels) over the finished scene.
#pragma once

#include "backends/sdl_gl/gl_api.h"

#include <vector>

#include "backends/sdl_gl/frame.h"
#include "backends/sdl_gl/gl_resources.h"
#include "backends/sdl_gl/gl_util.h"
#include "platform/draw2d.h"

namespace sf::gl {

class Overlay {
 public:
  Overlay() = default;
  ~Overlay();
  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;

  /// Builds the programs; false (after logging) when the context cannot do it.
  bool buildPrograms();
  void initBuffers();
  /// Draws the lists over what is there.
  void draw(const std::vector<DrawList2D>& lists, int width, int height, Resources& res, FrameStats& stats);

 private:
  /// Whether the command's quads map texels one for one onto whole pixels.
  static bool texelForPixel(const DrawList2D& list, const DrawCmd2D& cmd);

  Program programs_[4];  // by 2D mode: plain, texture, coverage, outlined text
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
};

}  // namespace sf::gl
