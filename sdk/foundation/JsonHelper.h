#pragma once
// Bare JSON arrays of records: read by wrapping them in an object with one "array" field, and
// written as the items' JSON joined by ",". Unknown fields of the items are skipped, as a
// reader of outside JSON should; wrong value types are Corvane::Records::RecordError.
#include <string>
#include <vector>

#include "sdk/foundation/Records.h"

class JsonHelper {
 public:
  template <class T>
  struct Wrapper {
    std::vector<T> array;
    template <class F>
    static void Describe(F& f) {
      f("array", &Wrapper::array);
    }
  };

  // The items of a bare JSON array such as "[{...},{...}]"; source names it in errors.
  template <class T>
  static std::vector<T> getJsonArray(const std::string& json, const std::string& source = "JSON array") {
    // Built piecewise: GCC 12 warns falsely (-Wrestrict) on literal + string chains at -O2.
    std::string wrapped = "{ \"array\": ";
    wrapped += json;
    wrapped += "}";
    return Corvane::Records::FromJson<Wrapper<T>>(wrapped, source, false).array;
  }

  // The items of a bare JSON array that can be read; an item that cannot is dropped alone and
  // its error added to problems. A text that is no JSON array throws RecordError.
  template <class T>
  static std::vector<T> getJsonArrayDroppingBadItems(const std::string& json, const std::string& source,
                                                     std::vector<std::string>& problems) {
    Corvane::Records::Json parsed = Corvane::Records::Parse(json, source);
    if (!parsed.is_array()) throw Corvane::Records::RecordError(source + ": expected a list, found " + parsed.type_name());
    std::vector<T> items;
    for (size_t i = 0; i < parsed.size(); ++i) {
      try {
        items.push_back(Corvane::Records::FromParsed<T>(parsed[i], source + "[" + std::to_string(i) + "]", false));
      } catch (const Corvane::Records::RecordError& e) {
        problems.push_back(std::string(e.what()) + "; the item is dropped");
      }
    }
    return items;
  }

  // "[" + the items' JSON texts joined by "," + "]".
  template <class T>
  static std::string getString(const std::vector<T>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) {
      if (i) out += ",";
      out += Corvane::Records::ToJson(items[i]);
    }
    out += "]";
    return out;
  }
};
