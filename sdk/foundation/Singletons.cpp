/*
 * Derives the bare class name that the auto-creating bases give to new objects and log entries.
 */
#include "sdk/foundation/Singletons.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Corvane::Utilities::Detail {

std::string TypeName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle allocates with malloc, so the buffer must go back through free.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string full = status == 0 && demangled ? demangled.get() : type.name();
  // The last "::" outside template arguments starts the class's own name.
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i + 1 < full.size(); ++i) {
    // The depth count makes Corvane::Box<Corvane::Item> yield Box<Corvane::Item>, not Item>.
    if (full[i] == '<') ++depth;
    else if (full[i] == '>') --depth;
    else if (depth == 0 && full[i] == ':' && full[i + 1] == ':') start = i + 2;
  }
  return full.substr(start);
}

}  // namespace Corvane::Utilities::Detail
