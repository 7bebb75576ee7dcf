#pragma once
// A value as the context tree stores and reads it: none, a 32-bit integer, a 32-bit float, an
// interned string, any other object, or (for raw reads) a node.
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <variant>

#include "binding/context/Intern.h"

namespace Binding {

class ContextBase;

// Any other object held by an any-leaf: shared, equal when it is the same object or when both
// hold equal values of the same comparable type.
class AnyValue {
 public:
  AnyValue() = default;
  template <class T>
  static AnyValue Of(T value) {
    AnyValue a;
    a.object = std::make_shared<const T>(std::move(value));
    a.type = typeid(T);
    if constexpr (std::equality_comparable<T>)
      a.equals = [](const void* x, const void* y) { return *static_cast<const T*>(x) == *static_cast<const T*>(y); };
    return a;
  }
  explicit operator bool() const { return object != nullptr; }
  // The held object when it is a T, else null.
  template <class T>
  const T* As() const {
    return object && type == typeid(T) ? static_cast<const T*>(object.get()) : nullptr;
  }
  bool operator==(const AnyValue& other) const;

 private:
  std::shared_ptr<const void> object;
  std::type_index type{typeid(void)};
  bool (*equals)(const void*, const void*) = nullptr;
};

class ContextData {
 public:
  enum class Kind { NONE, INT, FLOAT, STRING, ANY, NODE };
  ContextData() = default;
  static ContextData Int(int32_t v) { return ContextData(Storage(std::in_place_index<1>, v)); }
  static ContextData Float(float v) { return ContextData(Storage(std::in_place_index<2>, v)); }
  static ContextData String(IStr v) { return ContextData(Storage(std::in_place_index<3>, v)); }
  static ContextData String(std::string_view v) { return String(IStr(v)); }
  // An empty AnyValue is none.
  static ContextData Any(AnyValue v) { return v ? ContextData(Storage(std::in_place_index<4>, std::move(v))) : ContextData(); }
  static ContextData Node(ContextBase* v) { return v ? ContextData(Storage(std::in_place_index<5>, v)) : ContextData(); }

  Kind GetKind() const { return static_cast<Kind>(data.index()); }
  bool IsNone() const { return data.index() == 0; }
  int32_t AsInt() const { return std::get<1>(data); }
  float AsFloat() const { return std::get<2>(data); }
  IStr AsIStr() const { return std::get<3>(data); }
  const std::string& AsString() const { return std::get<3>(data).str(); }
  const AnyValue& AsAny() const { return std::get<4>(data); }
  ContextBase* AsNode() const { return std::get<5>(data); }
  // Text form used by templates: decimal integer, default float form, the string; "" otherwise.
  std::string ToText() const;
  // Same kind and equal (strings by content, objects as AnyValue, nodes by identity).
  bool operator==(const ContextData& other) const { return data == other.data; }

 private:
  using Storage = std::variant<std::monostate, int32_t, float, IStr, AnyValue, ContextBase*>;
  explicit ContextData(Storage s) : data(std::move(s)) {}
  Storage data;
};

const char* KindName(ContextData::Kind kind);

}  // namespace Binding
