/*
 * Looks up request headers by a linear scan that ignores case, and sets them in place.
 */
#include "platform/http/HttpRequest.h"

#include <algorithm>
#include <cctype>

namespace Platform {

bool SameHeaderName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative char values, hence the casts.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A replaced header keeps its position and first spelling: setting "accept" after "Accept" changes
// just the value.
void HttpRequest::SetHeader(const std::string& name, const std::string& value) {
  for (auto& h : headers) {
    if (SameHeaderName(h.first, name)) {
      h.second = value;
      return;
    }
  }
  headers.emplace_back(name, value);
}

const std::string* HttpRequest::FindHeader(const std::string& name) const {
  for (auto& h : headers)
    if (SameHeaderName(h.first, name)) return &h.second;
  return nullptr;
}

}  // namespace Platform
