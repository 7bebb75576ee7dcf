// minicars-configgen SOURCE LEVELLIST OUTPUT: writes the shipped default configuration. The
// output is rewritten only when its text changes, so a build leaves an up-to-date file alone.
#include <iostream>

#include "platform/storage/Files.h"
#include "sdk/config/DefaultConfig.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: minicars-configgen SOURCE.json LEVELLIST.txt OUTPUT\n";
    return 2;
  }
  auto source = Platform::ReadFile(argv[1]);
  auto levels = Platform::ReadFile(argv[2]);
  if (!source || !levels) {
    std::cerr << "minicars-configgen: cannot read " << (source ? argv[2] : argv[1]) << "\n";
    return 1;
  }
  try {
    std::string text = Corvane::SDK::BuildDefaultConfig(*source, argv[1], *levels);
    if (Platform::ReadFile(argv[3]) == text) return 0;
    std::string error;
    if (!Platform::WriteFileAtomically(argv[3], text, &error)) {
      std::cerr << "minicars-configgen: " << error << "\n";
      return 1;
    }
  } catch (const std::exception& e) {
    std::cerr << "minicars-configgen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
