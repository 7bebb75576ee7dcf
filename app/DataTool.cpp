/*
 * Checks the data tables under the content folder and turns the outcome into an exit code: 0 when
 * CheckDataTables returns no problems, 1 when it returns some or the arguments are wrong.
 */
#include "app/DataTool.h"

#include "app/Options.h"
#include "core/shop/DataCheck.h"
#include "platform/engine/Resources.h"

namespace App {

int RunData(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const char* usage = "usage: minicars data check [--content-dir DIR]\n";
  if (args.empty() || args[0] != "check") {
    err << usage;
    return 1;
  }
  std::string contentDir = DefaultContentDir();
  for (size_t i = 1; i < args.size(); ++i) {
    // A final --content-dir with no value after it falls through to the unknown-argument branch.
    if (args[i] == "--content-dir" && i + 1 < args.size()) {
      contentDir = args[++i];
    } else {
      err << "minicars data check: unknown argument " << args[i] << "\n" << usage;
      return 1;
    }
  }
  Platform::Resources resources(contentDir);
  auto problems = Shop::CheckDataTables(resources);
  for (const auto& p : problems) out << p << "\n";
  if (!problems.empty()) {
    err << problems.size() << " problem(s) in the data tables\n";
    return 1;
  }
  out << "data tables ok\n";
  return 0;
}

}  // namespace App
