#include "platform/types.h"

#include <cmath>

#include "engine/engine.h"

namespace sf {

namespace detail {
TypeRegistry& currentTypes() { return Engine::current()->types(); }

bool convertArg(const Value& in, const char* want, Value& out) {
  std::string_view w = want;
  std::string_view got = valueKindName(in);
  if (w == got) {
    out = in;
    return true;
  }
  // Numbers convert both ways; nothing else does.
  if (w == "float" && std::holds_alternative<int>(in)) {
    out = float(std::get<int>(in));
    return true;
  }
  if (w == "int" && std::holds_alternative<float>(in)) {
    out = int(std::trunc(std::get<float>(in)));
    return true;
  }
  return false;
}

void logBadArg(const Component& c, std::string_view method, const char* want, const Value& got) {
  log::error("method " + c.typeName() + "." + std::string(method) + " takes " + want + ", got " + valueKindName(got) +
             " (object '" + c.object().path() + "')");
}
}  // namespace detail

const char* valueKindName(const Value& v) {
  switch (v.index()) {
    case 0: return "none";
    case 1: return "bool";
    case 2: return "int";
    case 3: return "float";
    case 4: return "string";
    case 5: return "object";
    default: return "vector";
  }
}

std::string valueToString(const Value& v) {
  switch (v.index()) {
    case 0: return "";
    case 1: return std::get<bool>(v) ? "true" : "false";
    case 2: return std::to_string(std::get<int>(v));
    case 3: return std::to_string(std::get<float>(v));
    case 4: return std::get<std::string>(v);
    case 5: {
      Object* o = detail::resolveObject(std::get<ObjectId>(v));
      return o ? "@" + o->path() : "null";
    }
    default: {
      Vec3 x = std::get<Vec3>(v);
      return std::to_string(x.x) + " " + std::to_string(x.y) + " " + std::to_string(x.z);
    }
  }
}

const FieldInfo* TypeInfo::findField(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::findMethod(std::string_view n) const {
  for (const auto& m : methods)
    if (m.name == n) return &m;
  return nullptr;
}

TypeInfo& TypeRegistry::emplace(std::string name, std::type_index t) {
  if (auto it = byType_.find(t); it != byType_.end()) {
    // Registering again replaces the description (a module registered twice in tests).
    TypeInfo& info = *it->second;
    byName_.erase(info.name);
    info = TypeInfo{};
    info.name = name;
    info.cppType = t;
    byName_[name] = &info;
    return info;
  }
  types_.push_back(std::make_unique<TypeInfo>());
  TypeInfo& info = *types_.back();
  info.name = name;
  info.cppType = t;
  byName_[name] = &info;
  byType_[t] = &info;
  return info;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index t) const {
  auto it = byType_.find(t);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
  std::vector<const TypeInfo*> out;
  for (const auto& t : types_) out.push_back(t.get());
  return out;
}

void TypeRegistry::addStatics(std::string className, std::function<Json()> dump) {
  for (auto& s : statics_)
    if (s.first == className) {
      s.second = std::move(dump);
      return;
    }
  statics_.emplace_back(std::move(className), std::move(dump));
}

}  // namespace sf
