/*
 * Keeps the table of reflected types and enums and handles the variant values passed to methods by
 * name. Member lookups walk from a type up its chain of base pointers, and the registry links that
 * chain whichever of two related types is registered first. emplace() creates an entry, setBase()
 * connects it to its base, and the finders return null for what is unknown. Conflicting
 * registrations are logged and the first one stays in force.
 */
#include "platform/types.h"

#include <cmath>

#include "engine/engine.h"

namespace sf {

namespace detail {
// Kinds are compared by the names valueKindName() gives, so want must be one of those strings. On
// success out holds a value of the wanted kind; on false it is left untouched.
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
    // Truncation goes toward zero: 2.9 becomes 2 and -2.9 becomes -2.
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

// The cases follow the order of the alternatives in Value, as those of valueToString() do;
// reordering the variant means changing both.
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
    // std::to_string writes six decimals, so 1.5 comes out as 1.500000.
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

// The search starts at the derived type, so its field hides a base field of the same name.
const FieldInfo* TypeInfo::findField(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::findMethod(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& m : t->methods)
      if (m.name == n) return &m;
  return nullptr;
}

// Base fields come first. Each field's name is looked up from this type, and a different result
// means the field is hidden. If a base and a derived type both have speed, just the derived one is
// listed, at its place among the derived fields.
std::vector<const FieldInfo*> TypeInfo::allFields() const {
  std::vector<const TypeInfo*> chain;
  for (const TypeInfo* t = this; t; t = t->base) chain.push_back(t);
  std::vector<const FieldInfo*> out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const auto& f : (*it)->fields)
      if (findField(f.name) == &f) out.push_back(&f);  // a field hidden by a derived one is left out
  return out;
}

TypeRegistry::TypeRegistry() = default;
TypeRegistry::~TypeRegistry() = default;

TypeInfo& TypeRegistry::emplace(std::string name, std::type_index t) {
  auto byType = byType_.find(t);
  auto byName = byName_.find(name);
  if (byType != byType_.end() && byName != byName_.end() && byType->second == byName->second) {
    // The same type under the same name again (a module registered twice in tests): start over.
    TypeInfo& info = *byType->second;
    // The entry is reset in place because the maps and the base pointers of derived types keep its
    // address. Its own base link is reset too, so setBase() has to be called again.
    TypeInfo fresh;
    fresh.name = std::move(name);
    fresh.cppType = t;
    info = std::move(fresh);
    return info;
  }
  if (byName != byName_.end() || byType != byType_.end()) {
    if (byName != byName_.end())
      log::error("type registry: a second type registered under the name '" + name + "' (" + t.name() +
                 "); the first stays");
    else
      log::error("type registry: type '" + byType->second->name + "' registered again as '" + name +
                 "'; the first name stays");
    // The caller still gets an entry it can fill in, but this one is in neither map nor in types_,
    // so find() and all() do not return it.
    rejected_.push_back(std::make_unique<TypeInfo>());
    rejected_.back()->name = std::move(name);
    rejected_.back()->cppType = t;
    return *rejected_.back();
  }
  types_.push_back(std::make_unique<TypeInfo>());
  TypeInfo& info = *types_.back();
  info.name = name;
  info.cppType = t;
  byName_[name] = &info;
  byType_[t] = &info;
  // Types registered before their base find it now.
  for (const auto& other : types_)
    if (other->baseType == t) other->base = &info;
  return info;
}

// A base that is not registered yet leaves a null link; baseType remembers it, and emplace() fills
// the link in when the base arrives.
void TypeRegistry::setBase(TypeInfo& derived, std::type_index base) {
  derived.baseType = base;
  auto it = byType_.find(base);
  derived.base = it == byType_.end() ? nullptr : it->second;
}

// The first entry that shares the type or the name decides: a match on both takes the new values,
// a match on one changes nothing.
void TypeRegistry::addEnum(std::string name, std::type_index t, std::vector<std::pair<std::string, int>> values) {
  for (auto& e : enums_)
    if (e.cppType == t || e.name == name) {
      if (e.cppType == t && e.name == name) e.values = std::move(values);
      else log::error("type registry: a second enum registered under the name '" + name + "'; the first stays");
      return;
    }
  enums_.push_back({std::move(name), t, std::move(values)});
}

const EnumInfo* TypeRegistry::findEnum(std::type_index t) const {
  for (const auto& e : enums_)
    if (e.cppType == t) return &e;
  return nullptr;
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

// A repeated class name replaces the function and keeps its place in the order.
void TypeRegistry::addStatics(std::string className, std::function<Json()> dump) {
  for (auto& s : statics_)
    if (s.first == className) {
      s.second = std::move(dump);
      return;
    }
  statics_.emplace_back(std::move(className), std::move(dump));
}

}  // namespace sf
