// How field values are read from and written to scene/template JSON and world dumps.
// Other modules add Codec<T> specialisations for their own types (textures, clips, meshes...).
//
// References are written "@path": absolute in scenes ("@Player/weapon/Missile"), relative to the
// copy's root inside a template ("@." is the root itself, "@weapon/Missile" a descendant); a
// template reference that does not resolve inside the copy falls back to an absolute path.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/math.h"
#include "platform/object.h"

namespace sf {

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
ObjectId readObjectRef(const Json& j, const CodecContext& ctx);
void writeObjectRef(ObjectId id, Json& j);
Component* findComponentOfType(Object* o, bool (*match)(Component*));
}  // namespace detail

template <>
struct Codec<bool> {
  static void read(bool& v, const Json& j, const CodecContext&) {
    if (j.is_boolean()) v = j.get<bool>();
    else if (j.is_number_integer()) v = j.get<int>() != 0;
    else detail::codecFail("a boolean", j);
  }
  static void write(bool v, Json& j, const CodecContext&) { j = v; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void read(T& v, const Json& j, const CodecContext&) {
    if (j.is_number_integer()) v = j.get<T>();
    else if (j.is_number_float() && j.get<double>() == double(T(j.get<double>()))) v = T(j.get<double>());
    else detail::codecFail("an integer", j);
  }
  static void write(T v, Json& j, const CodecContext&) { j = v; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static void read(T& v, const Json& j, const CodecContext&) {
    if (!j.is_number_integer()) detail::codecFail("an integer (enum)", j);
    v = T(j.get<int>());
  }
  static void write(T v, Json& j, const CodecContext&) { j = int(v); }
};

template <>
struct Codec<float> {
  static void read(float& v, const Json& j, const CodecContext&) { v = detail::readFloat(j); }
  static void write(float v, Json& j, const CodecContext&) { j = v; }
};

template <>
struct Codec<double> {
  static void read(double& v, const Json& j, const CodecContext&) { v = detail::readFloat(j); }
  static void write(double v, Json& j, const CodecContext&) { j = v; }
};

template <>
struct Codec<std::string> {
  static void read(std::string& v, const Json& j, const CodecContext&) {
    if (!j.is_string()) detail::codecFail("a string", j);
    v = j.get<std::string>();
  }
  static void write(const std::string& v, Json& j, const CodecContext&) { j = v; }
};

template <>
struct Codec<Vec2> {
  static void read(Vec2& v, const Json& j, const CodecContext&) { detail::readFloats(j, &v.x, 2, 2); }
  static void write(Vec2 v, Json& j, const CodecContext&) { j = {v.x, v.y}; }
};

template <>
struct Codec<Vec3> {
  static void read(Vec3& v, const Json& j, const CodecContext&) { detail::readFloats(j, &v.x, 3, 3); }
  static void write(Vec3 v, Json& j, const CodecContext&) { j = {v.x, v.y, v.z}; }
};

template <>
struct Codec<Vec4> {
  static void read(Vec4& v, const Json& j, const CodecContext&) { detail::readFloats(j, &v.x, 4, 4); }
  static void write(Vec4 v, Json& j, const CodecContext&) { j = {v.x, v.y, v.z, v.w}; }
};

/// [r, g, b] or [r, g, b, a], or "#rrggbb" / "#rrggbbaa".
template <>
struct Codec<Color> {
  static void read(Color& v, const Json& j, const CodecContext&);
  static void write(Color v, Json& j, const CodecContext&) { j = {v.r, v.g, v.b, v.a}; }
};

template <>
struct Codec<Rect> {
  static void read(Rect& v, const Json& j, const CodecContext&) { detail::readFloats(j, &v.x, 4, 4); }
  static void write(Rect v, Json& j, const CodecContext&) { j = {v.x, v.y, v.width, v.height}; }
};

/// Rotations are written as Euler angles in degrees.
template <>
struct Codec<Quat> {
  static void read(Quat& v, const Json& j, const CodecContext&) {
    Vec3 e;
    detail::readFloats(j, &e.x, 3, 3);
    v = fromEuler(e);
  }
  static void write(Quat v, Json& j, const CodecContext&) {
    Vec3 e = toEuler(v);
    j = {e.x, e.y, e.z};
  }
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
    if (!j.is_array()) detail::codecFail("an array", j);
    std::vector<T> out(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        Codec<T>::read(out[i], j[i], ctx);
      } catch (const CodecError& e) {
        throw CodecError("[" + std::to_string(i) + "]: " + e.what());
      }
    }
    v = std::move(out);
  }
  static void write(const std::vector<T>& v, Json& j, const CodecContext& ctx) {
    j = Json::array();
    for (const T& x : v) {
      Json e;
      Codec<T>::write(x, e, ctx);
      j.push_back(std::move(e));
    }
  }
};

}  // namespace sf
