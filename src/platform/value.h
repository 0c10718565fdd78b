// The optional argument of messages, routines and delayed calls started by method name.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "platform/math.h"

namespace sf {

struct ObjectId {
  uint32_t index = 0;
  uint32_t gen = 0;  // 0 is never a live generation: an all-zero id is null
  explicit operator bool() const { return gen != 0; }
  bool operator==(const ObjectId&) const = default;
};

struct ComponentId {
  uint32_t index = 0;
  uint32_t gen = 0;
  explicit operator bool() const { return gen != 0; }
  bool operator==(const ComponentId&) const = default;
};

/// No argument, or one of the kinds a method by name can take.
using Value = std::variant<std::monostate, bool, int, float, std::string, ObjectId, Vec3>;

/// "none", "bool", "int", "float", "string", "object", "vector".
const char* valueKindName(const Value& v);
std::string valueToString(const Value& v);

}  // namespace sf
