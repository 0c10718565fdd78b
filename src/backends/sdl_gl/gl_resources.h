// The GL copies of meshes, textures and sprites, uploaded on first use or change and dropped once
// their CPU side is gone; the samplers, the instance buffer every mesh reads its placements from,
// and the sea's disc.
#pragma once

#include "backends/sdl_gl/gl_api.h"

#include <memory>
#include <unordered_map>
#include <vector>

#include "backends/sdl_gl/frame.h"

namespace sf::gl {

struct GpuMesh : MeshInfo {
  std::weak_ptr<MeshData> owner;
  uint32_t version = 0;
  GLuint vao = 0, vbo = 0, ibo = 0;
};

/// Points the instance attributes (locations 4..10) of the bound vertex array at the instance
/// buffer from `offset` bytes.
void setInstanceAttribs(size_t offset);

class Resources final : public FrameResources {
 public:
  Resources() = default;
  ~Resources();
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  /// Makes the shared textures, samplers and buffers.
  void init();
  MeshInfo* mesh(const Mesh& m) override;
  MeshInfo* terrainMesh(const Terrain& t) override;
  uint32_t texture(const Texture& t) override;
  int spriteLayer(const Texture& t) override;
  /// The texture's GL name (the white one when there is none). A coverage texture (a font atlas)
  /// keeps only its red (coverage) and green (outline field) channels, without mipmaps: half the
  /// memory and less to sample.
  GLuint glTexture(const Texture& t, bool coverage = false);
  /// Drops GPU copies of meshes and textures whose CPU side is gone.
  void collectGarbage();

  GLuint white() const { return white_; }
  GLuint spriteArray() const { return spriteArray_; }
  GLuint instanceBuffer() const { return instanceVbo_; }
  const GpuMesh& waterDisc() const { return waterMesh_; }
  GLuint samplerRepeat() const { return samplerRepeat_; }
  GLuint samplerClamp() const { return samplerClamp_; }
  GLuint samplerNearest() const { return samplerNearest_; }
  GLuint samplerUpscale() const { return samplerUpscale_; }

 private:
  void uploadMesh(GpuMesh& g, const MeshData& m, bool bin);

  uint64_t nextSeq_ = 1;
  GLuint instanceVbo_ = 0;
  GLuint white_ = 0;
  GLuint spriteArray_ = 0;
  std::vector<const Image*> spriteLayers_;
  std::vector<std::weak_ptr<Image>> spriteOwners_;
  GLuint samplerRepeat_ = 0, samplerClamp_ = 0, samplerNearest_ = 0, samplerUpscale_ = 0;
  struct GpuTexture {
    std::weak_ptr<Image> owner;
    uint32_t version = 0;
    GLuint id = 0;
    bool coverage = false;
  };
  std::unordered_map<const MeshData*, GpuMesh> meshes_;
  std::unordered_map<const Image*, GpuTexture> textures_;
  GpuMesh waterMesh_;
};

}  // namespace sf::gl
