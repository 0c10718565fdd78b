// Registers the built-in meshes and textures; the textures come from the content cache when it has them.
#include "content/content.h"

#include "content/meshes.h"
#include "content/textures.h"
#include "engine/content_cache.h"

namespace sf::content {

namespace {
// The cache entry of the textures; its layout is in encodeTextures.
constexpr const char* kTexturesEntry = "textures";
// Longest side accepted when decoding; it bounds the memory a damaged entry can ask for.
constexpr int kMaxSide = 4096;
}  // namespace

// Writes the image count, then for each image its name, size, two flags and raw pixels.
// decodeTextures must read the same fields in the same order.
std::vector<uint8_t> encodeTextures(const std::vector<Image>& images) {
  ByteWriter w;
  size_t total = 0;
  // An estimate of the final size, only to spare regrowth while writing.
  for (const Image& im : images) total += im.rgba.size() + im.name.size() + 16;
  w.bytes.reserve(total + 4);
  w.put(uint32_t(images.size()));
  for (const Image& im : images) {
    w.putString(im.name);
    w.put(int32_t(im.width));
    w.put(int32_t(im.height));
    w.put(uint8_t(im.filterNearest));
    w.put(uint8_t(im.repeat));
    w.putBytes(im.rgba.data(), im.rgba.size());
  }
  return w.bytes;
}

// Builds into a local list and assigns `images` only on full success, so a failure leaves the
// caller's list as it was.
bool decodeTextures(const std::vector<uint8_t>& payload, std::vector<Image>& images) {
  ByteReader r(payload);
  uint32_t count = r.get<uint32_t>();
  // Checked before the list is allocated from this count.
  if (!r.ok || count > 4096) return false;
  std::vector<Image> out(count);
  for (Image& im : out) {
    im.name = r.getString(256);
    im.width = r.get<int32_t>();
    im.height = r.get<int32_t>();
    im.filterNearest = r.get<uint8_t>() != 0;
    im.repeat = r.get<uint8_t>() != 0;
    if (!r.ok || im.name.empty() || im.width < 1 || im.height < 1 || im.width > kMaxSide || im.height > kMaxSide)
      return false;
    // Four bytes per pixel, at most 4096 x 4096 x 4 = 64 MiB for one image.
    im.rgba.resize(size_t(im.width) * size_t(im.height) * 4);
    if (!r.take(im.rgba.data(), im.rgba.size())) return false;
  }
  // Leftover bytes mean the layout differs, so the payload is refused.
  if (r.left != 0) return false;
  images = std::move(out);
  return true;
}

void registerBuiltinContent(const ContentCache* cache, std::vector<CacheNote>* notes) {
  registerMeshes();
  std::vector<Image> textures;
  bool cached = false;
  if (cache) {
    CacheNote note;
    if (auto payload = cache->read(kTexturesEntry, &note)) {
      cached = decodeTextures(*payload, textures);
      if (!cached)
        note = {true, "content cache " + cache->pathOf(kTexturesEntry).string() + ": not a set of textures; making it again"};
    }
    if (!note.text.empty() && notes) notes->push_back(note);
  }
  // Reached without a cache, on a failed read or on a payload that does not decode.
  if (!cached) {
    textures = makeBuiltinTextures();
    CacheNote note;
    // A failed write only leaves a note; the new textures are still registered.
    if (cache && !cache->write(kTexturesEntry, encodeTextures(textures), &note) && !note.text.empty() && notes)
      notes->push_back(note);
  }
  for (Image& im : textures) assets::addTexture(std::make_shared<Image>(std::move(im)));
}

}  // namespace sf::content
