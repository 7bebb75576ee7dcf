// minicars-devserver: the publisher's development server for local play and tests.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "tools/devserver/DevServer.h"

namespace {

// The default request database lives in the user's data folder, never in the folder the server
// was started from (which is usually the checkout).
std::string DefaultDatabase() {
  std::filesystem::path base;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
    base = data;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = std::filesystem::path(home) / ".local" / "share";
  else
    return ":memory:";
  std::error_code error;
  std::filesystem::create_directories(base / "minicars-devserver", error);
  return error ? ":memory:" : (base / "minicars-devserver" / "requests.db").string();
}

}  // namespace

int main(int argc, char** argv) {
  DevServer::Settings settings;
  settings.dbPath = DefaultDatabase();
  settings.fixturesDir = MINICARS_DEVSERVER_FIXTURES;  // the fixtures beside the sources
  if (const char* token = std::getenv("MINICARS_DEVSERVER_TOKEN")) settings.token = token;
  try {
    if (!DevServer::ParseArguments(std::vector<std::string>(argv + 1, argv + argc), settings)) {
      std::cout << DevServer::Usage();
      return 0;
    }
  } catch (const std::exception& e) {
    std::cerr << "minicars-devserver: " << e.what() << "\n" << DevServer::Usage();
    return 2;
  }
  if (settings.token.empty()) {
    // No built-in token: the API routes would answer 401 to everything.
    std::cerr << "minicars-devserver: no token given: pass --token, set MINICARS_DEVSERVER_TOKEN or put "
                 "\"token\" in the --config file\n";
    return 2;
  }
  if (settings.certDir.empty()) settings.certDir = "devserver-certs";

  // SIGINT and SIGTERM are taken by this thread, so the server threads never see them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  try {
    DevServer::Server server(settings);
    server.Start();
    std::cout << "minicars-devserver: " << server.BaseUrl();
    if (server.HttpsPort() >= 0)
      std::cout << " and " << server.HttpsBaseUrl() << " (certificate " << server.CertificateFile() << ")";
    std::cout << ", requests in " << settings.dbPath << std::endl;
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
  } catch (const std::exception& e) {
    std::cerr << "minicars-devserver: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
