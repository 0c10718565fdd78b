// Field codec helpers and the named asset registries (textures, meshes).
#include "platform/codec.h"

#include <cmath>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>
#include <stb/stb_image.h>

#include "engine/engine.h"
#include "platform/assets.h"
#include "platform/heightfield.h"
#include "platform/mesh.h"
#include "platform/types.h"

namespace sf {

namespace detail {
// Throws on every path, so callers need no return after it and the non-void readers below may end
// with this call. A long value is cut for the message: a dump of 50 characters keeps its first 37
// plus three dots, 40 in all.
void codecFail(const std::string& what, const Json& got) {
  std::string g = got.dump();
  if (g.size() > 40) g = g.substr(0, 37) + "...";
  throw CodecError("expected " + what + ", got " + g);
}

// Strings that look like numbers are refused, because only JSON numbers pass the first test.
float readFloat(const Json& j) {
  if (!j.is_number()) codecFail("a number", j);
  double d = j.get<double>();
  if (!std::isfinite(d)) codecFail("a finite number", j);
  return float(d);
}

// Accepts from minN to n elements and leaves the rest of `out` untouched, so the caller must
// preset defaults. A bad element throws midway with the earlier ones already written;
// Codec<Color>::read() therefore reads into a local array.
void readFloats(const Json& j, float* out, int n, int minN) {
  if (!j.is_array() || int(j.size()) < minN || int(j.size()) > n)
    codecFail("an array of " + std::to_string(n) + " numbers", j);
  for (int i = 0; i < int(j.size()); ++i) out[i] = readFloat(j[size_t(i)]);
}

// The unsigned test comes first because is_number_integer() is true for unsigned values too. With
// lo 0 and hi 255: 255 and 3.0 pass, while 256, -1 and 3.5 fall through to the error. A result
// above the signed maximum comes back negative, and casting it to unsigned long long restores it.
long long readInteger(const Json& j, long long lo, unsigned long long hi) {
  if (j.is_number_unsigned()) {
    unsigned long long u = j.get<unsigned long long>();
    if (u <= hi) return (long long)u;
  } else if (j.is_number_integer()) {
    long long x = j.get<long long>();
    // The sign is tested before the cast: -1 turned unsigned would be huge and fail against hi.
    if (x >= lo && (x < 0 || (unsigned long long)x <= hi)) return x;
  } else if (j.is_number_float()) {
    double d = j.get<double>();
    // Only where doubles hold every integer, so the conversion below cannot overflow.
    constexpr double kExact = 9007199254740992.0;  // 2^53
    if (d == std::trunc(d) && std::abs(d) <= kExact && d >= double(lo) && d <= double(hi)) return (long long)d;
  }
  codecFail("an integer from " + std::to_string(lo) + " to " + std::to_string(hi), j);
}

void writeInteger(long long v, Json& j) { j = v; }
void writeUnsigned(unsigned long long v, Json& j) { j = v; }

namespace {
// Null when no engine is running or the type is not registered; enums are then read and written as
// plain integers.
const EnumInfo* enumInfo(std::type_index type) {
  Engine* e = Engine::current();
  return e ? e->types().findEnum(type) : nullptr;
}
}  // namespace

// A number is taken as it is, without comparing it to the registered values. A string must match a
// registered name exactly, case included.
int readEnum(const Json& j, std::type_index type) {
  const EnumInfo* info = enumInfo(type);
  if (j.is_number_integer()) return j.get<int>();
  if (info && j.is_string()) {
    std::string s = j.get<std::string>();
    for (const auto& [name, value] : info->values)
      if (name == s) return value;
  }
  if (!info) codecFail("an integer (enum)", j);
  std::string names;
  for (const auto& [name, value] : info->values) names += (names.empty() ? "\"" : ", \"") + name + "\"";
  codecFail("one of " + names + " (" + info->name + ")", j);
}

// The first name with this value wins when several share it. A value with no name is written as a
// number, which readEnum() takes back.
void writeEnum(int v, std::type_index type, Json& j) {
  if (const EnumInfo* info = enumInfo(type))
    for (const auto& [name, value] : info->values)
      if (value == v) {
        j = name;
        return;
      }
  j = v;
}

size_t arraySize(const Json& j) {
  if (!j.is_array()) codecFail("an array", j);
  return j.size();
}
// The index must be below arraySize(), since this access reports no range error.
const Json& arrayAt(const Json& j, size_t i) { return j[i]; }
// Filled with n nulls up front so that each slot already exists when the writable arrayAt() hands
// it out.
void makeArray(Json& j, size_t n) { j = Json::array(); for (size_t i = 0; i < n; ++i) j.push_back(nullptr); }
Json& arrayAt(Json& j, size_t i) { return j[i]; }

void writeName(const std::string* name, Json& j) {
  if (name) j = *name;
  else j = nullptr;
}

// Null and the empty string both mean no object. The "@" is optional: "@base/tower" and
// "base/tower" look up the same path. A context without a resolver makes every other path an
// error.
ObjectId readObjectRef(const Json& j, const CodecContext& ctx) {
  if (j.is_null()) return {};
  if (!j.is_string()) codecFail("a reference \"@path\" or null", j);
  std::string s = j.get<std::string>();
  if (s.empty()) return {};
  if (s[0] == '@') s.erase(0, 1);
  ObjectId id = ctx.resolve ? ctx.resolve(s) : ObjectId{};
  if (!id) throw CodecError("no object at '" + s + "'");
  return id;
}

// An id that resolves to no object becomes null, which readObjectRef() turns into an empty id.
void writeObjectRef(ObjectId id, Json& j) {
  Object* o = resolveObject(id);
  if (o) j = "@" + o->path();
  else j = nullptr;
}
}  // namespace detail

// Integers count as well, 0 being false and others true, but a float such as 1.0 is refused.
void Codec<bool>::read(bool& v, const Json& j, const CodecContext&) {
  if (j.is_boolean()) v = j.get<bool>();
  else if (j.is_number_integer()) v = j.get<int>() != 0;
  else detail::codecFail("a boolean", j);
}
void Codec<bool>::write(bool v, Json& j, const CodecContext&) { j = v; }
void Codec<float>::write(float v, Json& j, const CodecContext&) { j = v; }
void Codec<double>::write(double v, Json& j, const CodecContext&) { j = v; }
void Codec<std::string>::read(std::string& v, const Json& j, const CodecContext&) {
  if (!j.is_string()) detail::codecFail("a string", j);
  v = j.get<std::string>();
}
void Codec<std::string>::write(const std::string& v, Json& j, const CodecContext&) { j = v; }
void Codec<Vec2>::write(Vec2 v, Json& j, const CodecContext&) { j = {v.x, v.y}; }
void Codec<Vec3>::write(Vec3 v, Json& j, const CodecContext&) { j = {v.x, v.y, v.z}; }
void Codec<Vec4>::write(Vec4 v, Json& j, const CodecContext&) { j = {v.x, v.y, v.z, v.w}; }
void Codec<Rect>::write(Rect v, Json& j, const CodecContext&) { j = {v.x, v.y, v.width, v.height}; }
void Codec<Color>::write(Color v, Json& j, const CodecContext&) { j = {v.r, v.g, v.b, v.a}; }
void Codec<Texture>::write(const Texture& v, Json& j, const CodecContext&) { detail::writeName(v ? &v->name : nullptr, j); }
void Codec<Mesh>::write(const Mesh& v, Json& j, const CodecContext&) { detail::writeName(v ? &v->name : nullptr, j); }

void Codec<Color>::read(Color& v, const Json& j, const CodecContext&) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      // Turns two hex digits at i into 0 to 1: in "#ff8000" the pairs give 255, 128 and 0, so
      // about 1, 0.502 and 0, with alpha 1. std::stoi throws on a pair such as "zz", and the catch
      // below leads on to the common error message.
      auto hex = [&](size_t i) { return float(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
      try {
        v = Color(hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f);
        return;
      } catch (...) {
      }
    }
    detail::codecFail("a colour [r,g,b(,a)] or \"#rrggbb(aa)\"", j);
  }
  // Alpha starts at 1, so a three-number array gives an opaque colour.
  float c[4] = {1, 1, 1, 1};
  detail::readFloats(j, c, 4, 3);
  v = Color(c[0], c[1], c[2], c[3]);
}

// Blends the four surrounding grid heights, first along x and then along z. Points outside the
// grid take the height at its nearest edge, and an empty grid gives 0. With cellSize 2, x = 3
// becomes fx 1.5: column 1, half way to column 2.
float Heightfield::sample(float x, float z) const {
  if (columns <= 0 || rows <= 0 || cellSize <= 0) return 0;
  float fx = std::clamp(x / cellSize, 0.0f, float(columns - 1));
  float fz = std::clamp(z / cellSize, 0.0f, float(rows - 1));
  // Stops one short of the last column so there is a right-hand neighbour: with 5 columns the far
  // edge gives i = 3 and tx = 1. A single column gives i = 0, and i1 below is then 0 too.
  int i = std::min(int(fx), columns - 2 < 0 ? 0 : columns - 2);
  int k = std::min(int(fz), rows - 2 < 0 ? 0 : rows - 2);
  float tx = fx - float(i), tz = fz - float(k);
  int i1 = std::min(i + 1, columns - 1), k1 = std::min(k + 1, rows - 1);
  float a = at(i, k) + (at(i1, k) - at(i, k)) * tx;
  float b = at(i, k1) + (at(i1, k1) - at(i, k1)) * tx;
  return a + (b - a) * tz;
}

namespace assets {
namespace {
// Guards both maps below.
std::mutex g_mutex;
std::map<std::string, Texture, std::less<>> g_textures;
std::map<std::string, Mesh, std::less<>> g_meshes;
}  // namespace

// A texture with a name already present replaces the old entry.
void addTexture(Texture t) {
  if (!t) return;
  std::lock_guard lock(g_mutex);
  g_textures[t->name] = std::move(t);
}

// The registry is asked first, then the PNG files in the data folder; a file that loads is
// registered, so the next call finds it in the map.
Texture findTexture(std::string_view name) {
  {
    // Held only for this block: addTexture() below takes the same mutex, and locking it twice on
    // one thread would not work.
    std::lock_guard lock(g_mutex);
    if (auto it = g_textures.find(name); it != g_textures.end()) return it->second;
  }
  Engine* e = Engine::current();
  // Without an engine there is no data folder to search.
  if (!e || name.empty() || name.find("..") != std::string_view::npos) return nullptr;
  auto file = e->config().dataDir / "textures" / (std::string(name) + ".png");
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return nullptr;
  int w = 0, h = 0, n = 0;
  // The 4 asks for RGBA whatever the file holds, so the copy below can count on w * h * 4 bytes; n
  // only receives the file's own channel count.
  unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 4);
  if (!px) {
    log::error("texture " + file.string() + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unreadable"));
    return nullptr;
  }
  auto img = std::make_shared<Image>();
  img->name = std::string(name);
  img->width = w;
  img->height = h;
  img->rgba.assign(px, px + size_t(w) * size_t(h) * 4);
  stbi_image_free(px);
  addTexture(img);
  return img;
}

void clearTextures() {
  std::lock_guard lock(g_mutex);
  g_textures.clear();
}

void addMesh(Mesh m) {
  if (!m) return;
  std::lock_guard lock(g_mutex);
  g_meshes[m->name] = std::move(m);
}

// Looks in the registry alone; unlike findTexture() there is no file to fall back on.
Mesh findMesh(std::string_view name) {
  std::lock_guard lock(g_mutex);
  auto it = g_meshes.find(name);
  return it == g_meshes.end() ? nullptr : it->second;
}

void clearMeshes() {
  std::lock_guard lock(g_mutex);
  g_meshes.clear();
}
}  // namespace assets

void Codec<Texture>::read(Texture& v, const Json& j, const CodecContext&) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (!j.is_string()) detail::codecFail("a texture name", j);
  v = assets::findTexture(j.get<std::string>());
  if (!v) throw CodecError("no texture named '" + j.get<std::string>() + "'");
}

void Codec<Mesh>::read(Mesh& v, const Json& j, const CodecContext&) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (!j.is_string()) detail::codecFail("a mesh name", j);
  v = assets::findMesh(j.get<std::string>());
  if (!v) throw CodecError("no mesh named '" + j.get<std::string>() + "'");
}

}  // namespace sf
