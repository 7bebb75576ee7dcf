// The minicars executable: plays the game and hosts the content and support tools.
#include <iostream>
#include <string>
#include <vector>

#include "app/DataTool.h"
#include "app/LevelsTool.h"
#include "app/Play.h"
#include "app/ReplayTool.h"
#include "app/SaveTool.h"
#include "app/ServicesTool.h"
#include "app/SoundTool.h"
#include "app/StringsTool.h"
#include "app/StringsCheck.h"

namespace {
// Goes to standard output with exit code 0 for the help words, and to the error stream with exit
// code 1 after an unknown command. A command added to the dispatch in main needs its line here
// too.
const char* USAGE =
    "usage: minicars [play] [--headless] [--autoplay [--no-bonus]] [--json] [--data-dir DIR] [--seed N] [--frames N]\n"
    "                       [--level NAME] [--level-data SCENE=FILE] [--content-dir DIR]\n"
    "                       [--window-size WxH] [--screenshot FILE.png] [--fps-report] [--ads]\n"
    "                       [--offline | --server URL] [--console \"CMD; CMD\"] [--debug-code CODE] [--record FILE]\n"
    "         (the debug code and tokens are best given as MINICARS_DEBUG_CODE and MINICARS_CORVANE_TOKEN:\n"
    "          every user sees a value on the command line in `ps`)\n"
    "       minicars play --replay FILE [--headless] [--data-dir EMPTY_DIR]\n"
    "       minicars replay info FILE\n"
    "       minicars save show FILE [--levels NAME,NAME,...]\n"
    "       minicars levels check [--json] [--levels A,B] [--playtest] | solve --game GAME FILE [--json] | generate --game GAME ...\n"
    "       minicars data check [--content-dir DIR]\n"
    "       minicars sounds list | play [--headless] NAME|GROUP ...\n"
    "       minicars strings expand [--lang CODE] [--int KEY=V] [--float KEY=V] [--string KEY=V]... TEMPLATE\n"
    "       minicars strings check [--json] [--content-dir DIR]\n"
    "       minicars services config [--offline] | id | track NAME[=VALUE]... [--data-dir DIR]\n";
}

int main(int argc, char** argv) {
  // Drops the program name, so args[0] is the command word.
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    // Help is tested first because --help also starts with "--" and would otherwise be handed to
    // RunPlay as an option.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
      std::cout << USAGE;
      return 0;
    }
    // No arguments or a leading option means play. `minicars --seed 7` reaches RunPlay unchanged,
    // while `minicars play --seed 7` first loses its command word, so RunPlay sees the same list
    // both ways.
    if (args.empty() || args[0] == "play" || args[0].rfind("--", 0) == 0) {
      if (!args.empty() && args[0] == "play") args.erase(args.begin());
      return App::RunPlay(args, std::cout, std::cerr);
    }
    if (args[0] == "levels") return App::RunLevels({args.begin() + 1, args.end()}, std::cout, std::cerr);
    if (args[0] == "replay") return App::RunReplay({args.begin() + 1, args.end()}, std::cout, std::cerr);
    if (args[0] == "data") return App::RunData({args.begin() + 1, args.end()}, std::cout, std::cerr);
    if (args[0] == "sounds") return App::RunSounds({args.begin() + 1, args.end()}, std::cout, std::cerr);
    // The two-word command has to come before plain `strings`, which would take it otherwise.
    // RunStringsCheck gets what follows `check`; RunStrings still gets its subcommand as the first
    // argument.
    if (args[0] == "strings" && args.size() >= 2 && args[1] == "check")
      return App::RunStringsCheck({args.begin() + 2, args.end()}, std::cout, std::cerr);
    if (args[0] == "strings") return App::RunStrings({args.begin() + 1, args.end()}, std::cout, std::cerr);
    if (args[0] == "services") return App::RunServices({args.begin() + 1, args.end()}, std::cout, std::cerr);
    // `save` without `show` matches nothing and falls through to the usage text.
    if (args[0] == "save" && args.size() >= 2 && args[1] == "show")
      return App::RunSaveShow({args.begin() + 2, args.end()}, std::cout, std::cerr);
    std::cerr << "minicars: unknown command " << args[0] << "\n" << USAGE;
    return 1;
  } catch (const std::exception& e) {
    // A standard exception that escapes a tool ends as one line on the error stream and exit code
    // 2 instead of terminating the process.
    std::cerr << "minicars: " << e.what() << "\n";
    return 2;
  }
}
