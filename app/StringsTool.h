#pragma once
// minicars strings expand: writes values into the context tree and prints a template's expansion.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "binding/context/Context.h"

namespace App {

int RunStrings(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Loads a language's strings under "s" of root from contentDir; false with error set when it
// cannot. By default the game's localization loads them; tests may install another.
using StringsLanguageLoader =
    std::function<bool(const std::string& code, const std::string& contentDir, Binding::Context& root, std::string& error)>;
void SetStringsLanguageLoader(StringsLanguageLoader loader);

}  // namespace App
