// Level data texts: the tokeniser and the token readers every level uses.
#include <string_view>
#include <vector>

#include "core/leveldata/LevelData.h"
#include "fuzz/targets/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> tokens;
  Base::Tokenize(std::string_view(reinterpret_cast<const char*>(data), size), tokens);
  for (auto& t : tokens) {
    int i = 0;
    float f = 0;
    Base::ParseInt(t, i);
    Base::ParseFloat(t, f);
  }
  return 0;
}
