#pragma once
// Plain data records as JSON, with their fields by name in declaration order. A record lists
// its fields once with a templated Describe, which serves both these files and engine content:
//
//   struct AuthenInfo {
//     std::string advertisingId, platform;
//     template <class F> static void Describe(F& f) { f("advertisingId", &AuthenInfo::advertisingId)("platform", &AuthenInfo::platform); }
//   };
//
// Reading is bounded and checked: the text has a size cap, nesting has a depth cap and every
// value must have its field's type, so a damaged file or answer becomes a RecordError that
// names the source and the place instead of running or crashing anything.
#include <charconv>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Corvane::Records {

using Json = nlohmann::json;

// Largest record text read (bytes) and deepest nesting of arrays and objects.
inline constexpr size_t MAX_BYTES = 8u << 20;
inline constexpr int MAX_DEPTH = 32;

// A record that could not be read: the message names the source and the place in it.
class RecordError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where a read is: the source name and the path of keys and indices inside it.
class Place {
 public:
  explicit Place(std::string sourceName) : source(std::move(sourceName)) {}
  void Push(std::string part) { parts.push_back(std::move(part)); }
  void Pop() { parts.pop_back(); }
  [[noreturn]] void Fail(const std::string& what) const;
  bool strict = true;  // unknown fields are errors (they catch files of another record type)
  // When set, a field that cannot be read keeps its default and its error is added here, so one
  // bad value of an outside answer does not throw the whole record away.
  std::vector<std::string>* problems = nullptr;

 private:
  std::string source;
  std::vector<std::string> parts;
};

// Field visitors that a record's Describe is called with.
template <class C>
class FieldWriter;
template <class C>
class FieldReader;

template <class T, class = void>
struct Codec;

template <class T>
concept Record = requires(FieldWriter<T>& w) { T::Describe(w); };

// Appends the JSON text of a string (escaped; invalid UTF-8 is replaced).
void WriteString(std::string& out, std::string_view s);
// Parses text as JSON with the size and depth caps; RecordError naming source when it fails.
Json Parse(std::string_view text, const std::string& source);

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void Write(std::string& out, T v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
  }
  static void Read(const Json& j, T& out, Place& p) {
    if (j.is_number_unsigned()) {
      auto u = j.get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<T>::max())) p.Fail("integer out of range: " + j.dump());
      out = static_cast<T>(u);
    } else if (j.is_number_integer()) {
      auto s = j.get<int64_t>();
      if constexpr (std::is_signed_v<T>) {
        if (s < static_cast<int64_t>(std::numeric_limits<T>::min()) || s > static_cast<int64_t>(std::numeric_limits<T>::max()))
          p.Fail("integer out of range: " + j.dump());
      } else {
        if (s < 0) p.Fail("integer out of range: " + j.dump());
      }
      out = static_cast<T>(s);
    } else {
      p.Fail("expected an integer, found " + j.dump());
    }
  }
};
template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Write(std::string& out, T v) {
    if (v != v || v - v != 0) {  // NaN and infinities have no JSON form
      out += "null";
      return;
    }
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
  }
  static void Read(const Json& j, T& out, Place& p) {
    if (!j.is_number()) p.Fail("expected a number, found " + j.dump());
    double d = j.get<double>();
    // A double beyond the field's range has no value of the field's type.
    if (d > static_cast<double>(std::numeric_limits<T>::max()) || d < -static_cast<double>(std::numeric_limits<T>::max()))
      p.Fail("number out of range: " + j.dump());
    out = static_cast<T>(d);
  }
};
template <>
struct Codec<bool> {
  static void Write(std::string& out, bool v) { out += v ? "true" : "false"; }
  static void Read(const Json& j, bool& out, Place& p) {
    if (!j.is_boolean()) p.Fail("expected true or false, found " + j.dump());
    out = j.get<bool>();
  }
};
template <>
struct Codec<std::string> {
  static void Write(std::string& out, const std::string& v) { WriteString(out, v); }
  static void Read(const Json& j, std::string& out, Place& p) {
    if (!j.is_string()) p.Fail("expected a string, found " + j.dump());
    out = j.get<std::string>();
  }
};
template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
  using U = std::underlying_type_t<E>;
  static void Write(std::string& out, E v) { Codec<U>::Write(out, static_cast<U>(v)); }
  static void Read(const Json& j, E& out, Place& p) {
    U u{};
    Codec<U>::Read(j, u, p);
    out = static_cast<E>(u);
  }
};
template <class T>
struct Codec<std::vector<T>> {
  static void Write(std::string& out, const std::vector<T>& v) {
    out += '[';
    for (size_t i = 0; i < v.size(); ++i) {
      if (i) out += ',';
      Codec<T>::Write(out, v[i]);
    }
    out += ']';
  }
  static void Read(const Json& j, std::vector<T>& out, Place& p) {
    if (!j.is_array()) p.Fail("expected a list, found " + j.dump());
    out.clear();
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      std::string index = "[";
      index += std::to_string(i);
      index += ']';
      p.Push(std::move(index));
      Codec<T>::Read(j[i], out[i], p);
      p.Pop();
    }
  }
};
template <class T>
struct Codec<std::map<std::string, T>> {
  static void Write(std::string& out, const std::map<std::string, T>& m) {
    out += '{';
    bool first = true;
    for (auto& [k, v] : m) {
      if (!first) out += ',';
      first = false;
      WriteString(out, k);
      out += ':';
      Codec<T>::Write(out, v);
    }
    out += '}';
  }
  static void Read(const Json& j, std::map<std::string, T>& out, Place& p) {
    if (!j.is_object()) p.Fail("expected an object, found " + j.dump());
    out.clear();
    for (auto& [k, v] : j.items()) {
      p.Push(k);
      Codec<T>::Read(v, out[k], p);
      p.Pop();
    }
  }
};

template <class C>
class FieldWriter {
 public:
  FieldWriter(std::string& text, const C& rec) : out(text), record(rec) {}
  template <class T, class B>
  FieldWriter& operator()(const char* name, T B::*member) {
    out += first ? "" : ",";
    first = false;
    WriteString(out, name);
    out += ':';
    Codec<T>::Write(out, record.*member);
    return *this;
  }

 private:
  std::string& out;
  const C& record;
  bool first = true;
};

template <class C>
class FieldReader {
 public:
  FieldReader(const Json& obj, C& rec, Place& place) : json(obj), record(rec), p(place) {}
  template <class T, class B>
  FieldReader& operator()(const char* name, T B::*member) {
    ++known;
    auto it = json.find(name);
    if (it == json.end()) return *this;  // absent fields keep their defaults
    ++found;
    p.Push(name);
    if (p.problems) {
      T value = record.*member;
      try {
        Codec<T>::Read(*it, value, p);
        record.*member = std::move(value);
      } catch (const RecordError& e) {
        p.problems->push_back(std::string(e.what()) + "; it keeps its default");
      }
    } else {
      Codec<T>::Read(*it, record.*member, p);
    }
    p.Pop();
    return *this;
  }
  size_t known = 0;
  size_t found = 0;

 private:
  const Json& json;
  C& record;
  Place& p;
};

// Collects field names, to name the unknown key of a strict read.
template <class C>
class FieldNames {
 public:
  template <class T, class B>
  FieldNames& operator()(const char* name, T B::*) {
    names.emplace_back(name);
    return *this;
  }
  std::vector<std::string> names;
};

template <Record T>
struct Codec<T> {
  static void Write(std::string& out, const T& v) {
    out += '{';
    FieldWriter<T> w(out, v);
    T::Describe(w);
    out += '}';
  }
  static void Read(const Json& j, T& out, Place& p) {
    if (!j.is_object()) p.Fail("expected an object, found " + j.dump());
    FieldReader<T> r(j, out, p);
    T::Describe(r);
    if (p.strict && r.found != j.size()) {
      FieldNames<T> n;
      T::Describe(n);
      for (auto& [k, v] : j.items()) {
        bool isKnown = false;
        for (auto& name : n.names) isKnown = isKnown || name == k;
        if (!isKnown) p.Fail("unknown field \"" + k + "\"");
      }
    }
  }
};

// The JSON text of a value, without extra white space.
template <class T>
std::string ToJson(const T& value) {
  std::string out;
  Codec<T>::Write(out, value);
  return out;
}

// Reads a value of type T from JSON text; source names the text in error messages. With
// strict, fields the record does not have are errors; otherwise they are skipped.
template <class T>
T FromJson(std::string_view text, const std::string& source, bool strict = true) {
  Json j = Parse(text, source);
  Place p(source);
  p.strict = strict;
  T value{};
  Codec<T>::Read(j, value, p);
  return value;
}

// As FromJson, but a field of the wrong type keeps its default and its error is added to
// problems (the text must still be JSON holding the record's object).
template <class T>
T FromJsonTolerant(std::string_view text, const std::string& source, std::vector<std::string>& problems) {
  Json j = Parse(text, source);
  Place p(source);
  p.strict = false;
  p.problems = &problems;
  T value{};
  Codec<T>::Read(j, value, p);
  return value;
}

// Reads a value from already parsed JSON.
template <class T>
T FromParsed(const Json& j, const std::string& source, bool strict = true) {
  Place p(source);
  p.strict = strict;
  T value{};
  Codec<T>::Read(j, value, p);
  return value;
}

}  // namespace Corvane::Records
