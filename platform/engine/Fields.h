#pragma once
// Authored fields. A component (or a data record) lists its fields once:
//
//   static void Describe(Fields<Car>& f) { f("width", &Car::width)("snapSpeed", &Car::snapSpeed); }
//
// and the same list loads it from content files and prints it in debug output.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/math/Math.h"
#include "platform/text/Quote.h"

namespace Platform {

class Resources;
class ObjectTemplate;
class TextAsset;
using Json = nlohmann::json;

// A bad content file: the message names the file and the place inside it.
class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Resolves references while one content file (scene or template) is read.
class LoadContext {
 public:
  LoadContext(Resources& res, std::string path) : resources(res), file(std::move(path)) {}
  Resources& resources;
  std::string file;
  std::vector<std::string> where;  // the path inside the file, e.g. objects[2].components[0]
  std::unordered_map<std::string, GameObject*> ids;
  std::string Place() const;
  [[noreturn]] void Fail(const std::string& what) const;
  GameObject* FindObject(const std::string& ref) const;  // "#id"
};

// A template reference: the resource path and the loaded template (null when none exists).
struct TemplateRef {
  std::string path;
  std::shared_ptr<const ObjectTemplate> asset;
  explicit operator bool() const { return asset != nullptr; }
};

// A text resource reference (level data, scripts, tables).
struct TextRef {
  std::string path;
  std::shared_ptr<const TextAsset> asset;
  explicit operator bool() const { return asset != nullptr; }
};

template <class T, class = void>
struct FieldCodec;

struct FieldInfo {
  std::string name;
  std::function<void(void* owner, const Json& value, LoadContext& ctx)> load;
  std::function<Json(const void* owner)> save;
};

// A method without arguments that content can name, e.g. a button's "OnClose".
struct MethodInfo {
  std::string name;
  std::function<void(void* owner)> call;
};

struct FieldList {
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  const MethodInfo* FindMethod(const std::string& name) const {
    for (auto& m : methods)
      if (m.name == name) return &m;
    return nullptr;
  }
  const FieldInfo* Find(const std::string& name) const {
    for (auto& f : fields)
      if (f.name == name) return &f;
    return nullptr;
  }
  // Loads every key of obj except those in skip; unknown keys are errors (they catch typos).
  void Load(void* owner, const Json& obj, LoadContext& ctx, std::initializer_list<const char*> skip = {}) const;
  Json Save(const void* owner) const;
};

template <class C>
class Fields {
 public:
  explicit Fields(FieldList& target) : list(target) {}
  template <class T, class B>
  Fields& operator()(const char* name, T B::*member) {
    static_assert(std::is_base_of_v<B, C>, "field of another class");
    list.fields.push_back(FieldInfo{
        name,
        [member](void* owner, const Json& v, LoadContext& ctx) {
          FieldCodec<T>::Load(v, static_cast<C*>(owner)->*member, ctx);
        },
        [member](const void* owner) { return FieldCodec<T>::Save(static_cast<const C*>(owner)->*member); }});
    return *this;
  }
  // Lists a method that content may call by name (button clicks, animation events).
  template <class B>
  Fields& Method(const char* name, void (B::*method)()) {
    static_assert(std::is_base_of_v<B, C>, "method of another class");
    list.methods.push_back(MethodInfo{name, [method](void* owner) { (static_cast<C*>(owner)->*method)(); }});
    return *this;
  }

 private:
  FieldList& list;
};

template <class T>
concept Describable = requires(Fields<T>& f) { T::Describe(f); };

template <class T>
const FieldList& FieldsOf() {
  static const FieldList list = [] {
    FieldList l;
    if constexpr (Describable<T>) {
      Fields<T> f(l);
      T::Describe(f);
    }
    return l;
  }();
  return list;
}

// Registered component types by name.
struct TypeInfo {
  std::string name;
  std::type_index type{typeid(void)};
  std::function<std::unique_ptr<Component>()> create;
  const FieldList* fields = nullptr;
};

class TypeRegistry {
 public:
  static TypeRegistry& Global();
  template <class T>
  void Register(const std::string& name) {
    TypeInfo info{name, std::type_index(typeid(T)), [] { return std::make_unique<T>(); }, &FieldsOf<T>()};
    Add(std::move(info));
  }
  const TypeInfo* Find(const std::string& name) const;
  const TypeInfo* Find(std::type_index type) const;
  std::vector<std::string> Names() const;

 private:
  void Add(TypeInfo info);
  std::unordered_map<std::string, std::unique_ptr<TypeInfo>> byName;
  std::unordered_map<std::type_index, TypeInfo*> byType;
};

// Debug output of a component's authored fields.
Json DumpFields(const Component& c);

// ---- codecs ----

template <>
struct FieldCodec<int> {
  static void Load(const Json& v, int& out, LoadContext& ctx) {
    if (!v.is_number_integer()) ctx.Fail("expected an integer, found " + QuoteInput(v.dump()));
    // Read at full width first: a value past int's range is an error, not a wrapped number.
    if (v.is_number_unsigned() ? v.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)
                               : (v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX))
      ctx.Fail("integer out of range: " + QuoteInput(v.dump()));
    out = v.get<int>();
  }
  static Json Save(int v) { return v; }
};
template <>
struct FieldCodec<float> {
  static void Load(const Json& v, float& out, LoadContext& ctx) {
    if (!v.is_number()) ctx.Fail("expected a number, found " + QuoteInput(v.dump()));
    out = v.get<float>();
  }
  static Json Save(float v) { return v; }
};
template <>
struct FieldCodec<double> {
  static void Load(const Json& v, double& out, LoadContext& ctx) {
    if (!v.is_number()) ctx.Fail("expected a number, found " + v.dump());
    out = v.get<double>();
  }
  static Json Save(double v) { return v; }
};
template <>
struct FieldCodec<bool> {
  static void Load(const Json& v, bool& out, LoadContext& ctx) {
    if (!v.is_boolean()) ctx.Fail("expected true or false, found " + QuoteInput(v.dump()));
    out = v.get<bool>();
  }
  static Json Save(bool v) { return v; }
};
template <>
struct FieldCodec<std::string> {
  static void Load(const Json& v, std::string& out, LoadContext& ctx) {
    if (!v.is_string()) ctx.Fail("expected a string, found " + QuoteInput(v.dump()));
    out = v.get<std::string>();
  }
  static Json Save(const std::string& v) { return v; }
};
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Load(const Json& v, E& out, LoadContext& ctx) {
    if (!v.is_number_integer()) ctx.Fail("expected an integer enumeration value, found " + QuoteInput(v.dump()));
    int value = 0;
    FieldCodec<int>::Load(v, value, ctx);
    out = static_cast<E>(value);
  }
  static Json Save(E v) { return static_cast<int>(v); }
};

void LoadFloats(const Json& v, float* out, int n, LoadContext& ctx);

template <>
struct FieldCodec<Vector2> {
  static void Load(const Json& v, Vector2& out, LoadContext& ctx) { LoadFloats(v, &out.x, 2, ctx); }
  static Json Save(Vector2 v) { return Json::array({v.x, v.y}); }
};
template <>
struct FieldCodec<Vector3> {
  static void Load(const Json& v, Vector3& out, LoadContext& ctx) { LoadFloats(v, &out.x, 3, ctx); }
  static Json Save(Vector3 v) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct FieldCodec<Vector4> {
  static void Load(const Json& v, Vector4& out, LoadContext& ctx) { LoadFloats(v, &out.x, 4, ctx); }
  static Json Save(Vector4 v) { return Json::array({v.x, v.y, v.z, v.w}); }
};
template <>
struct FieldCodec<Color> {
  // [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
  static void Load(const Json& v, Color& out, LoadContext& ctx);
  static Json Save(Color c) { return Json::array({c.r, c.g, c.b, c.a}); }
};
template <>
struct FieldCodec<Quaternion> {
  // Euler angles in degrees.
  static void Load(const Json& v, Quaternion& out, LoadContext& ctx) {
    Vector3 e;
    LoadFloats(v, &e.x, 3, ctx);
    out = Quaternion::Euler(e);
  }
  static Json Save(Quaternion q) { return FieldCodec<Vector3>::Save(q.EulerAngles()); }
};
template <>
struct FieldCodec<TemplateRef> {
  static void Load(const Json& v, TemplateRef& out, LoadContext& ctx);
  static Json Save(const TemplateRef& r) { return r.path; }
};
template <>
struct FieldCodec<TextRef> {
  static void Load(const Json& v, TextRef& out, LoadContext& ctx);
  static Json Save(const TextRef& r) { return r.path; }
};
template <class T>
struct FieldCodec<Handle<T>> {
  // "#id" of an object in the same file; for a component type, that object's component.
  static void Load(const Json& v, Handle<T>& out, LoadContext& ctx) {
    if (v.is_null()) {
      out.Reset();
      return;
    }
    if (!v.is_string()) ctx.Fail("expected an object reference \"#id\", found " + QuoteInput(v.dump()));
    GameObject* o = ctx.FindObject(v.get<std::string>());
    if constexpr (std::is_same_v<T, GameObject>) {
      out = o;
    } else {
      T* c = o->GetComponent<T>();
      if (!c) ctx.Fail("object " + v.get<std::string>() + " has no component of the field's type");
      out = c;
    }
  }
  static Json Save(const Handle<T>& h) {
    if (!h) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) return h->name;
    else return h->GetGameObject()->name;
  }
};
template <class T>
struct FieldCodec<std::vector<T>> {
  static void Load(const Json& v, std::vector<T>& out, LoadContext& ctx) {
    if (!v.is_array()) ctx.Fail("expected a list, found " + QuoteInput(v.dump()));
    out.clear();
    out.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      // Built piecewise: GCC 12 warns falsely (-Wrestrict) on "[" + to_string(i) at -O2 and above.
      std::string index = "[";
      index += std::to_string(i);
      index += "]";
      ctx.where.push_back(std::move(index));
      FieldCodec<T>::Load(v[i], out[i], ctx);
      ctx.where.pop_back();
    }
  }
  static Json Save(const std::vector<T>& v) {
    Json a = Json::array();
    for (auto& e : v) a.push_back(FieldCodec<T>::Save(e));
    return a;
  }
};
// Plain records with their own Describe (not components).
template <class T>
struct FieldCodec<T, std::enable_if_t<Describable<T> && !std::is_base_of_v<Component, T>>> {
  static void Load(const Json& v, T& out, LoadContext& ctx) {
    if (!v.is_object()) ctx.Fail("expected an object, found " + QuoteInput(v.dump()));
    FieldsOf<T>().Load(&out, v, ctx);
  }
  static Json Save(const T& v) { return FieldsOf<T>().Save(&v); }
};

}  // namespace Platform
