/*
 * Expands one text template from the command line against a freshly initialised context tree.
 * RunStrings parses all arguments first, then optionally loads a language, applies the requested
 * writes in order and prints the expansion, so a usage error never reaches the tree. Writes and
 * expansion report their problems through the context error sink rather than by return value,
 * which is why RunStrings installs a sink around both. Status 1 means bad arguments, a failed
 * language load or a refused write; 2 means the expansion itself reported an error.
 */
#include "app/StringsTool.h"

#include <algorithm>
#include <ostream>

#include "app/Options.h"
#include "core/localization/ContextTextTree.h"
#include "binding/context/Numbers.h"
#include "platform/engine/Engine.h"
#include "platform/engine/HeadlessBackend.h"

namespace App {
namespace {
const char* STRINGS_USAGE =
    "usage: minicars strings expand [--lang CODE] [--content-dir DIR] [--int KEY=V] [--float KEY=V] [--string KEY=V]... "
    "TEMPLATE\n";

// Empty until SetStringsLanguageLoader fills it; RunStrings tests for that and falls back to
// LoadLanguageStrings.
StringsLanguageLoader& Loader() {
  static StringsLanguageLoader loader;
  return loader;
}

// Loads a language as the game does, on a headless engine over the content folder whose
// preferences stay in memory (the player's stored language is never touched).
bool LoadLanguageStrings(const std::string& code, const std::string& contentDir, Binding::Context&, std::string& error) {
  Platform::EngineOptions o;
  o.contentDir = contentDir;
  o.backend = std::make_unique<Platform::HeadlessBackend>();
  Platform::Engine engine(std::move(o));
  std::vector<std::string> errors;
  // Success is judged by the log alone: each step below runs only while no error has been
  // collected, and the first one becomes the caller's message.
  engine.GetLog().SetSink([&](Platform::LogLevel level, const std::string& text) {
    if (level == Platform::LogLevel::ERROR) errors.push_back(text);
  });
  Localization localization;
  ContextTextTree tree;
  localization.SetTextTree(&tree);
  localization.LoadLanguageList();
  const auto& list = localization.languageList;
  // The list is consulted only if it loaded without an error, so a broken list is reported as such
  // and not as an unknown language.
  if (errors.empty() && std::find(list.begin(), list.end(), code) == list.end()) {
    std::string known;
    for (const auto& c : list) known += (known.empty() ? "" : ", ") + c;
    errors.push_back("no language " + code + " in LangList (" + known + ")");
  }
  if (errors.empty()) localization.LoadLanguage(code);
  if (errors.empty()) return true;
  error = errors.front();
  return false;
}

// One pending write, kept as text until Apply converts it; kind is the option name without its
// dashes, such as "int".
struct Write {
  std::string kind, key, value;
};

// Applies one --int/--float/--string write; false with a message when the value is bad.
bool Apply(const Write& w, Binding::Context& root, std::string& error) {
  if (w.key.empty()) {
    error = "--" + w.kind + " " + w.key + "=" + w.value + ": the key is empty";
    return false;
  }
  if (w.kind == "int") {
    // Parsed in 64 bits and then range-checked, so 3000000000 is refused instead of being narrowed
    // to a wrong int32_t.
    int64_t v = 0;
    if (!Binding::Numbers::ParseInt64(w.value, v) || v < INT32_MIN || v > INT32_MAX) {
      error = "--int " + w.key + "=" + w.value + ": not a 32-bit integer";
      return false;
    }
    root.SetData(w.key, static_cast<int32_t>(v));
  } else if (w.kind == "float") {
    double v = 0;
    if (!Binding::Numbers::ParseDouble(w.value, v)) {
      error = "--float " + w.key + "=" + w.value + ": not a number";
      return false;
    }
    root.SetData(w.key, static_cast<float>(v));
  } else {
    // Any kind other than int or float is stored as text, and an empty value is allowed: "name="
    // writes an empty string.
    root.SetData(w.key, w.value);
  }
  return true;
}
}  // namespace

// Installing an empty function brings the default loader back.
void SetStringsLanguageLoader(StringsLanguageLoader loader) { Loader() = std::move(loader); }

int RunStrings(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty() || args[0] != "expand") {
    err << STRINGS_USAGE;
    return 1;
  }
  std::string lang, contentDir = DefaultContentDir();
  std::vector<Write> writes;
  std::vector<std::string> positional;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // These options take the next argument whatever it looks like: "--lang --int" sets the
    // language to "--int".
    bool takesValue = a == "--lang" || a == "--content-dir" || a == "--int" || a == "--float" || a == "--string";
    if (!takesValue) {
      // A bare "--" and single-dash words such as "-x" are not treated as options; they count as
      // the template.
      if (a.rfind("--", 0) == 0 && a.size() > 2) {
        err << "minicars strings: unknown option " << a << "\n" << STRINGS_USAGE;
        return 1;
      }
      positional.push_back(a);
      continue;
    }
    if (i + 1 >= args.size()) {
      err << "minicars strings: " << a << " needs a value\n";
      return 1;
    }
    const std::string& v = args[++i];
    if (a == "--lang") {
      lang = v;
    } else if (a == "--content-dir") {
      contentDir = v;
    } else {
      // Splits at the first '=', so "--string a=b=c" gives key "a" and value "b=c".
      size_t eq = v.find('=');
      if (eq == std::string::npos) {
        err << "minicars strings: " << a << " " << v << ": expected KEY=VALUE\n";
        return 1;
      }
      writes.push_back({a.substr(2), v.substr(0, eq), v.substr(eq + 1)});
    }
  }
  if (positional.size() != 1) {
    err << "minicars strings: expected one TEMPLATE\n" << STRINGS_USAGE;
    return 1;
  }

  Binding::Context::Shutdown();
  Binding::Context::Init();
  // Root is read only after Init, since Shutdown ends the tree that was there before.
  Binding::Context& root = *Binding::Context::Root;
  std::string error;
  if (!lang.empty()) {
    // The conditional yields a temporary copy of the loader; binding it to a const reference keeps
    // it alive until the end of this block.
    const StringsLanguageLoader& load = Loader() ? Loader() : StringsLanguageLoader(LoadLanguageStrings);
    if (!load(lang, contentDir, root, error)) {
      err << "minicars strings: " << error << "\n";
      return 1;
    }
  }
  // In the order given, so a later write of a key wins; a write of another kind than the
  // key's leaf is refused.
  std::vector<std::string> rejected;
  // The sink refers to the local vector, so each way out from here must remove it first.
  Binding::SetContextErrorSink([&](const std::string& m) { rejected.push_back(m); });
  for (const Write& w : writes) {
    bool ok = Apply(w, root, error);
    // Apply returns true once it has called SetData; a refusal by the tree shows up only in
    // rejected.
    if (ok && !rejected.empty()) {
      ok = false;
      error = "--" + w.kind + " " + w.key + "=" + w.value + ": " + rejected.front();
    }
    if (!ok) {
      Binding::SetContextErrorSink(nullptr);
      err << "minicars strings: " << error << "\n";
      return 1;
    }
  }
  // A template past the expansion's bounds prints what was expanded, its one error, and fails.
  rejected.clear();
  std::string text = root.Process(positional[0]);
  Binding::SetContextErrorSink(nullptr);
  out << text << "\n";
  for (const std::string& e : rejected) err << "minicars strings: " << e << "\n";
  return rejected.empty() ? 0 : 2;
}

}  // namespace App
