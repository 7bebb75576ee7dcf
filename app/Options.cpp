/*
 * Reads command lines by removal: Flag and Value take out the first match they find, so Rest
 * returns what the caller did not ask for.
 */
#include "app/Options.h"

#include <algorithm>
#include <cstdlib>

namespace App {

std::string DefaultContentDir() {
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("MINICARS_CONTENT_DIR"); env && *env) return env;
  return MINICARS_CONTENT_DIR;
}

bool Args::Flag(const std::string& name) {
  auto it = std::find(args.begin(), args.end(), name);
  if (it == args.end()) return false;
  args.erase(it);
  return true;
}

std::optional<std::string> Args::Value(const std::string& name) {
  auto it = std::find(args.begin(), args.end(), name);
  if (it == args.end()) return std::nullopt;
  if (it + 1 == args.end()) {
    error = name + " needs a value";
    args.erase(it);
    return std::nullopt;
  }
  std::string v = *(it + 1);
  args.erase(it, it + 2);
  return v;
}

}  // namespace App
