/*
 * Checks the localised texts of a content folder through CheckStrings and prints its report,
 * either as one JSON object or as text per language followed by the general problems and warnings.
 * Both forms come from the same report, and the exit code does not depend on the form: 0 when the
 * report is ok, 2 when it is not, 1 for wrong arguments.
 */
#include "app/StringsCheck.h"

#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "core/localization/StringsCheck.h"

namespace App {

namespace {
// Puts the separator before each id but the first, so {"A", "B"} gives "A, B" and an empty list
// gives an empty string.
std::string List(const std::vector<std::string>& ids) {
  std::string s;
  for (const auto& id : ids) s += (s.empty() ? "" : ", ") + id;
  return s;
}
}  // namespace

int RunStringsCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Args a(args);
  // Tested before the argument errors, so asking for help succeeds even beside an unknown
  // argument.
  if (a.Flag("--help")) {
    out << "usage: minicars strings check [--json] [--content-dir DIR]\n";
    return 0;
  }
  bool json = a.Flag("--json");
  auto dir = a.Value("--content-dir");
  // Rest is looked at only after the known options were taken, so whatever remains is unexpected.
  // An error from Args is reported in preference to a leftover argument.
  if (!a.error.empty() || !a.Rest().empty()) {
    err << "minicars strings check: " << (a.error.empty() ? "unexpected argument " + a.Rest().front() : a.error)
        << "\nusage: minicars strings check [--json] [--content-dir DIR]\n";
    return 1;
  }
  Platform::Resources resources(dir.value_or(DefaultContentDir()));
  StringsCheckReport r = CheckStrings(resources);
  if (json) {
    nlohmann::json j;
    j["ok"] = r.Ok();
    j["reference"] = r.reference;
    j["languages"] = nlohmann::json::array();
    for (const auto& l : r.languages)
      j["languages"].push_back(
          {{"code", l.code}, {"textIds", l.textIds}, {"missing", l.missing}, {"extra", l.extra}, {"errors", l.errors}});
    j["problems"] = r.problems;
    j["warnings"] = r.warnings;
    out << j.dump(2) << "\n";
  } else {
    for (const auto& l : r.languages) {
      out << l.code << ": " << l.textIds << " text ids";
      if (l.Ok()) out << ", complete";
      out << "\n";
      if (!l.missing.empty()) out << "  missing against " << r.reference << ": " << List(l.missing) << "\n";
      if (!l.extra.empty()) out << "  not in " << r.reference << ": " << List(l.extra) << "\n";
      for (const auto& e : l.errors) out << "  " << e << "\n";
    }
    for (const auto& p : r.problems) out << p << "\n";
    for (const auto& w : r.warnings) out << "warning: " << w << "\n";
    out << (r.Ok() ? "strings: ok\n" : "strings: problems found\n");
  }
  return r.Ok() ? 0 : 2;
}

}  // namespace App
