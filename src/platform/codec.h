// How field values are read from and written to scene/template JSON and world dumps.
// Other modules add Codec<T> specialisations for their own types (textures, clips, meshes...).
//
// References are written "@path": absolute in scenes ("@Player/weapon/Missile"), relative to the
// copy's root inside a template ("@." is the root itself, "@weapon/Missile" a descendant); a
// template reference that does not resolve inside the copy falls back to an absolute path.
#pragma once

#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/math.h"
#include "platform/object.h"

namespace sf {

// Only the declaration here: the codec bodies that look inside a value live in .cpp files, so a
// component that includes this header does not compile the JSON library.
using Json = nlohmann::json;

struct CodecError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct CodecContext {
  /// Resolves a reference path (without the '@'); null id when nothing is there.
  std::function<ObjectId(std::string_view)> resolve;
};

template <class T, class Enable = void>
struct Codec;

namespace detail {
[[noreturn]] void codecFail(const std::string& what, const Json& got);
float readFloat(const Json& j);
void readFloats(const Json& j, float* out, int n, int minN);
/// An integer in [lo, hi] (a float with an integral value counts).
long long readInteger(const Json& j, long long lo, unsigned long long hi);
void writeInteger(long long v, Json& j);
void writeUnsigned(unsigned long long v, Json& j);
/// An enum value by its registered name, or by number; written by name when it has one.
int readEnum(const Json& j, std::type_index type);
void writeEnum(int v, std::type_index type, Json& j);
/// The elements of an array value (fails when it is not one); writing makes `j` an array of n nulls.
size_t arraySize(const Json& j);
const Json& arrayAt(const Json& j, size_t i);
void makeArray(Json& j, size_t n);
Json& arrayAt(Json& j, size_t i);
/// A name or null (textures, meshes, clips are written by name).
void writeName(const std::string* name, Json& j);
ObjectId readObjectRef(const Json& j, const CodecContext& ctx);
void writeObjectRef(ObjectId id, Json& j);
Component* findComponentOfType(Object* o, bool (*match)(Component*));
}  // namespace detail

template <>
struct Codec<bool> {
  static void read(bool& v, const Json& j, const CodecContext&);
  static void write(bool v, Json& j, const CodecContext&);
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  using L = std::numeric_limits<T>;
  static void read(T& v, const Json& j, const CodecContext&) {
    if constexpr (std::is_signed_v<T>) v = T(detail::readInteger(j, (long long)L::min(), (unsigned long long)L::max()));
    else v = T(detail::readInteger(j, 0, (unsigned long long)L::max()));
  }
  static void write(T v, Json& j, const CodecContext&) {
    if constexpr (std::is_signed_v<T>) detail::writeInteger((long long)v, j);
    else detail::writeUnsigned((unsigned long long)v, j);
  }
};

/// Enums: by the names registered for them (TypeRegistry::enumeration), or by number.
template <class T>
struct Codec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static void read(T& v, const Json& j, const CodecContext&) { v = T(detail::readEnum(j, typeid(T))); }
  static void write(T v, Json& j, const CodecContext&) { detail::writeEnum(int(v), typeid(T), j); }
};

template <>
struct Codec<float> {
  static void read(float& v, const Json& j, const CodecContext&) { v = detail::readFloat(j); }
  static void write(float v, Json& j, const CodecContext&);
};

template <>
struct Codec<double> {
  static void read(double& v, const Json& j, const CodecContext&) { v = detail::readFloat(j); }
  static void write(double v, Json& j, const CodecContext&);
};

template <>
struct Codec<std::string> {
  static void read(std::string& v, const Json& j, const CodecContext&);
  static void write(const std::string& v, Json& j, const CodecContext&);
};

template <>
struct Codec<Vec2> {
  static void read(Vec2& v, const Json& j, const CodecContext&) { detail::readFloats(j, &v.x, 2, 2); }
  static void write(Vec2 v, Json& j, const CodecContext&);
};

template <>
struct Codec<Vec3> {
  static void read(Vec3& v, const Json& j, const CodecContext&) { detail::readFloats(j, &v.x, 3, 3); }
  static void write(Vec3 v, Json& j, const CodecContext&);
};

template <>
struct Codec<Vec4> {
  static void read(Vec4& v, const Json& j, const CodecContext&) { detail::readFloats(j, &v.x, 4, 4); }
  static void write(Vec4 v, Json& j, const CodecContext&);
};

/// [r, g, b] or [r, g, b, a], or "#rrggbb" / "#rrggbbaa".
template <>
struct Codec<Color> {
  static void read(Color& v, const Json& j, const CodecContext&);
  static void write(Color v, Json& j, const CodecContext&);
};

template <>
struct Codec<Rect> {
  static void read(Rect& v, const Json& j, const CodecContext&) { detail::readFloats(j, &v.x, 4, 4); }
  static void write(Rect v, Json& j, const CodecContext&);
};

/// Rotations are written as Euler angles in degrees.
template <>
struct Codec<Quat> {
  static void read(Quat& v, const Json& j, const CodecContext&) {
    Vec3 e;
    detail::readFloats(j, &e.x, 3, 3);
    v = fromEuler(e);
  }
  static void write(Quat v, Json& j, const CodecContext& ctx) { Codec<Vec3>::write(toEuler(v), j, ctx); }
};

template <>
struct Codec<Ref<Object>> {
  static void read(Ref<Object>& v, const Json& j, const CodecContext& ctx) {
    v = Ref<Object>::fromId(detail::readObjectRef(j, ctx));
  }
  static void write(const Ref<Object>& v, Json& j, const CodecContext&) { detail::writeObjectRef(v.id(), j); }
};

/// A reference to a component is written as its object's path; the component is the first of type T there.
template <class T>
struct Codec<Ref<T>, std::enable_if_t<!std::is_same_v<T, Object>>> {
  static void read(Ref<T>& v, const Json& j, const CodecContext& ctx) {
    ObjectId id = detail::readObjectRef(j, ctx);
    v.reset();
    if (!id) return;
    Object* o = detail::resolveObject(id);
    T* c = o ? o->getComponent<T>() : nullptr;
    if (!c) throw CodecError("object '" + (o ? o->path() : std::string("?")) + "' has no component of the referenced type");
    v = Ref<T>(c);
  }
  static void write(const Ref<T>& v, Json& j, const CodecContext&) {
    T* c = v.get();
    detail::writeObjectRef(c ? c->object().id() : ObjectId{}, j);
  }
};

template <class T>
struct Codec<std::vector<T>> {
  static void read(std::vector<T>& v, const Json& j, const CodecContext& ctx) {
    std::vector<T> out(detail::arraySize(j));
    for (size_t i = 0; i < out.size(); ++i) {
      try {
        T x{};
        Codec<T>::read(x, detail::arrayAt(j, i), ctx);
        out[i] = std::move(x);
      } catch (const CodecError& e) {
        throw CodecError("[" + std::to_string(i) + "]: " + e.what());
      }
    }
    v = std::move(out);
  }
  static void write(const std::vector<T>& v, Json& j, const CodecContext& ctx) {
    detail::makeArray(j, v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      const T& x = v[i];
      Codec<T>::write(x, detail::arrayAt(j, i), ctx);
    }
  }
};

}  // namespace sf
