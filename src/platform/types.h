// The type registry: each component type's name, its saved fields (readable and writable from data)
// and its methods (callable by name). Each subsystem lists its types in one explicit function.
//
//   void registerPlayerTypes(TypeRegistry& r) {
//     r.add<PlayerControl>("PlayerControl")
//         .field("turnSpeed", &PlayerControl::turnSpeed)
//         .property("health", &PlayerControl::health, &PlayerControl::setHealth)
//         .method("FireBullets", &PlayerControl::FireBullets)
//         .routine("Fail", &PlayerControl::Fail);
//     r.abstract<WeaponBase>("WeaponBase").field("Owner", &WeaponBase::Owner);
//     r.add<WeaponLauncher>("WeaponLauncher").base<WeaponBase>().field("Ammo", &WeaponLauncher::Ammo);
//     r.enumeration<Mode>("Mode", {{"idle", Mode::Idle}, {"attack", Mode::Attack}});
//   }
//
// A derived type lists only its own fields and methods; those of its base are found through it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/codec.h"
#include "platform/object.h"

namespace sf {

using Json = nlohmann::json;

/// A component method callable by name. `call` returns a routine when the method is one.
struct MethodInfo {
  std::string name;
  const char* paramKind = "none";  // valueKindName of the parameter, "none" for no parameter
  bool isRoutine = false;
  // Returns false (after logging) when the argument does not fit.
  std::function<bool(Component&, const Value&, Routine* out)> call;
};

struct FieldInfo {
  std::string name;
  std::function<void(const Component&, Json&, const CodecContext&)> write;
  // Throws CodecError with a message naming what was wrong.
  std::function<void(Component&, const Json&, const CodecContext&)> read;
};

enum Hook : uint32_t {
  kHookStep = 1u << 0,
  kHookFrame = 1u << 1,
  kHookLateFrame = 1u << 2,
  kHookGui = 1u << 3,
};

struct TypeInfo {
  std::string name;
  std::type_index cppType = typeid(void);
  std::type_index baseType = typeid(void);  // the registered base class, void for none
  const TypeInfo* base = nullptr;           // set once the base is registered (in either order)
  uint32_t hooks = 0;  // which per-frame hooks the type overrides
  std::function<std::unique_ptr<Component>()> create;  // empty for an abstract base
  std::vector<FieldInfo> fields;    // this type's own; see findField / allFields for inherited ones
  std::vector<MethodInfo> methods;  // this type's own
  /// Own fields and methods first, then the base's (a derived type may hide a base's field).
  const FieldInfo* findField(std::string_view n) const;
  const MethodInfo* findMethod(std::string_view n) const;
  /// Every field, the base's before the own ones, each name once.
  std::vector<const FieldInfo*> allFields() const;
};

/// Named values of an enum, for data files and dumps.
struct EnumInfo {
  std::string name;
  std::type_index cppType = typeid(void);
  std::vector<std::pair<std::string, int>> values;
};

namespace detail {
bool convertArg(const Value& in, const char* want, Value& out);
void logBadArg(const Component& c, std::string_view method, const char* want, const Value& got);

template <class P> struct ParamKind;
template <> struct ParamKind<bool> { static constexpr const char* name = "bool"; };
template <> struct ParamKind<int> { static constexpr const char* name = "int"; };
template <> struct ParamKind<float> { static constexpr const char* name = "float"; };
template <> struct ParamKind<std::string> { static constexpr const char* name = "string"; };
template <> struct ParamKind<ObjectId> { static constexpr const char* name = "object"; };
template <> struct ParamKind<Ref<Object>> { static constexpr const char* name = "object"; };
template <> struct ParamKind<Object*> { static constexpr const char* name = "object"; };
template <> struct ParamKind<Vec3> { static constexpr const char* name = "vector"; };

template <class P>
P fromValue(const Value& v) {
  using D = std::decay_t<P>;
  if constexpr (std::is_same_v<D, Ref<Object>>) return Ref<Object>::fromId(std::get<ObjectId>(v));
  else if constexpr (std::is_same_v<D, Object*>) return resolveObject(std::get<ObjectId>(v));
  else return std::get<D>(v);
}
}  // namespace detail

class TypeRegistry;

template <class T>
class TypeBuilder {
 public:
  TypeBuilder(TypeRegistry& registry, TypeInfo& info) : registry_(registry), info_(info) {}

  /// Inherits the fields and methods registered for the base class B.
  template <class B>
  TypeBuilder& base();

  /// A saved value read and written through a getter and a setter.
  template <class G, class C, class S, class C2>
  TypeBuilder& property(std::string name, G (C::*getter)() const, void (C2::*setter)(S)) {
    static_assert(std::is_base_of_v<C, T> && std::is_base_of_v<C2, T>);
    using F = std::decay_t<G>;
    static_assert(std::is_same_v<F, std::decay_t<S>>, "getter and setter take the same type");
    FieldInfo f;
    f.name = std::move(name);
    f.write = [getter](const Component& c, Json& j, const CodecContext& ctx) {
      Codec<F>::write((static_cast<const C&>(static_cast<const T&>(c)).*getter)(), j, ctx);
    };
    f.read = [getter, setter](Component& c, const Json& j, const CodecContext& ctx) {
      T& self = static_cast<T&>(c);
      F v = (static_cast<const C&>(self).*getter)();
      Codec<F>::read(v, j, ctx);
      (static_cast<C2&>(self).*setter)(std::move(v));
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  /// A saved field; the member may belong to a base class of T.
  template <class F, class C>
  TypeBuilder& field(std::string name, F C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    FieldInfo f;
    f.name = std::move(name);
    f.write = [member](const Component& c, Json& j, const CodecContext& ctx) {
      Codec<F>::write(static_cast<const C&>(static_cast<const T&>(c)).*member, j, ctx);
    };
    f.read = [member](Component& c, const Json& j, const CodecContext& ctx) {
      Codec<F>::read(static_cast<C&>(static_cast<T&>(c)).*member, j, ctx);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  /// A method callable by name: void() or void(P) with P bool, int, float, std::string, Vec3,
  /// Object*, Ref<Object> or ObjectId (const references too).
  template <class R, class C, class... P>
  TypeBuilder& method(std::string name, R (C::*fn)(P...)) {
    static_assert(std::is_base_of_v<C, T>);
    static_assert(sizeof...(P) <= 1, "methods by name take at most one argument");
    MethodInfo m;
    m.name = std::move(name);
    m.isRoutine = std::is_same_v<R, Routine>;
    if constexpr (sizeof...(P) == 1) m.paramKind = detail::ParamKind<std::decay_t<P>...>::name;
    m.call = [fn, kind = m.paramKind, mname = m.name](Component& c, const Value& arg, Routine* out) -> bool {
      C& self = static_cast<C&>(static_cast<T&>(c));
      if constexpr (sizeof...(P) == 0) {
        (void)kind; (void)arg; (void)mname;
        if constexpr (std::is_same_v<R, Routine>) {
          Routine r = (self.*fn)();
          if (out) *out = std::move(r);
        } else {
          (self.*fn)();
        }
        return true;
      } else {
        Value conv;
        if (!detail::convertArg(arg, kind, conv)) {
          detail::logBadArg(c, mname, kind, arg);
          return false;
        }
        if constexpr (std::is_same_v<R, Routine>) {
          Routine r = (self.*fn)(detail::fromValue<P...>(conv));
          if (out) *out = std::move(r);
        } else {
          (self.*fn)(detail::fromValue<P...>(conv));
        }
        return true;
      }
    };
    info_.methods.push_back(std::move(m));
    return *this;
  }
  /// Same as method(); reads better for routines started by name.
  template <class C, class... P>
  TypeBuilder& routine(std::string name, Routine (C::*fn)(P...)) { return method(std::move(name), fn); }

  TypeInfo& info() { return info_; }

 private:
  TypeRegistry& registry_;
  TypeInfo& info_;
};

class TypeRegistry {
 public:
  TypeRegistry();
  ~TypeRegistry();
  TypeRegistry(const TypeRegistry&) = delete;
  TypeRegistry& operator=(const TypeRegistry&) = delete;

  /// Registers T under `name`. Registering the same type under the same name again replaces its
  /// description; a name or a type already registered otherwise logs one error and keeps the first
  /// (the builder then fills a description nothing uses).
  template <class T>
  TypeBuilder<T> add(std::string name) {
    static_assert(std::is_base_of_v<Component, T>);
    static_assert(std::is_default_constructible_v<T>, "components are made from data: give T a default constructor");
    TypeInfo& t = emplace(std::move(name), typeid(T));
    t.create = [] { return std::unique_ptr<Component>(new T()); };
    t.hooks = hooksOf<T>();
    return TypeBuilder<T>(*this, t);
  }
  /// A base class whose fields and methods derived types inherit; data cannot create it.
  template <class T>
  TypeBuilder<T> abstract(std::string name) {
    static_assert(std::is_base_of_v<Component, T>);
    TypeInfo& t = emplace(std::move(name), typeid(T));
    return TypeBuilder<T>(*this, t);
  }
  /// Names for the values of enum E: data may give a value by name (or by number); dumps write names.
  template <class E>
  void enumeration(std::string name, std::initializer_list<std::pair<const char*, E>> values) {
    static_assert(std::is_enum_v<E>);
    std::vector<std::pair<std::string, int>> v;
    for (const auto& [n, x] : values) v.emplace_back(n, int(x));
    addEnum(std::move(name), typeid(E), std::move(v));
  }

  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index t) const;
  const EnumInfo* findEnum(std::type_index t) const;
  std::vector<const TypeInfo*> all() const;

  /// Static holders (GlobalEngine, GlobalGameState, ...): dumped under their class names.
  void addStatics(std::string className, std::function<Json()> dump);
  const std::vector<std::pair<std::string, std::function<Json()>>>& statics() const { return statics_; }

  template <class T>
  static uint32_t hooksOf() {
    uint32_t h = 0;
    if (!std::is_same_v<decltype(&T::onStep), void (Component::*)()>) h |= kHookStep;
    if (!std::is_same_v<decltype(&T::onFrame), void (Component::*)()>) h |= kHookFrame;
    if (!std::is_same_v<decltype(&T::onLateFrame), void (Component::*)()>) h |= kHookLateFrame;
    if (!std::is_same_v<decltype(&T::onGuiPass), void (Component::*)()>) h |= kHookGui;
    return h;
  }

  /// Links `derived` to the base class `base` (now if registered, else when it is).
  void setBase(TypeInfo& derived, std::type_index base);

 private:
  TypeInfo& emplace(std::string name, std::type_index t);
  void addEnum(std::string name, std::type_index t, std::vector<std::pair<std::string, int>> values);
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::vector<std::unique_ptr<TypeInfo>> rejected_;  // duplicates: filled by their builders, never found
  std::map<std::string, TypeInfo*, std::less<>> byName_;
  std::map<std::type_index, TypeInfo*> byType_;
  std::vector<EnumInfo> enums_;
  std::vector<std::pair<std::string, std::function<Json()>>> statics_;
};

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::base() {
  static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>);
  registry_.setBase(info_, typeid(B));
  return *this;
}

}  // namespace sf

