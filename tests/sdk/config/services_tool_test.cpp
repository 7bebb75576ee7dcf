// `minicars services config --offline`: what a developer sees of the configuration the game
// settles on without a server.
#include <gtest/gtest.h>

#include <sstream>

#include "app/ServicesTool.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(ServicesTool, AnOfflineFirstRunPrintsTheShippedDefault) {
  TestSupport::TempDir dir;
  std::ostringstream out, err;
  EXPECT_EQ(App::RunServices({"config", "--offline", "--data-dir", dir.Path()}, out, err), 0) << err.str();
  EXPECT_EQ(out.str().rfind(R"({"cfgId":"localConfig","debugCode":"")", 0), 0u) << out.str();
  EXPECT_NE(out.str().find("online answer applied: no"), std::string::npos);
}

TEST(ServicesTool, AnUnknownCommandPrintsTheUsage) {
  std::ostringstream out, err;
  EXPECT_EQ(App::RunServices({"nonsense"}, out, err), 1);
  EXPECT_NE(err.str().find("usage: minicars services"), std::string::npos);
}

}  // namespace
