#pragma once
// Settings of the development server: ports, files and the route paths the game is built with.
#include <map>
#include <string>
#include <vector>

namespace DevServer {

struct Settings {
  std::string host = "127.0.0.1";  // address to listen on (loopback unless told otherwise)
  int port = 0;                    // HTTP port; 0 picks a free one
  int httpsPort = -1;              // HTTPS port; 0 picks a free one, -1 serves no HTTPS
  std::string dbPath = ":memory:"; // SQLite file of received requests
  std::string fixturesDir;         // folder with configs/<name>.json and promo.json
  std::string certDir;             // where the self-signed certificate is generated
  std::string token;               // the "Corvane-Token" value the API routes require
  unsigned long long seed = 0;     // seed of the handed-out ids; 0 draws one from the system
  int readTimeoutMs = 1000;        // a client silent this long mid-request (or idle) is let go
  int workers = 128;               // requests served at once (slow ones included)
  // Lookup answer; "{base}" becomes this server's HTTP address ("http://127.0.0.1:P/").
  std::string lookupMessage = "{base}configs/default.json";
  // Route paths, appended to the server address as the game appends them to its base address.
  std::string remoteConfigAPI = "config/lookup";
  std::string playerAuthAPI = "player/auth";
  std::string trackingEventAPI = "tracking/event";
  std::string xPromoAPI = "tracking/xpromo";
  std::string impressionAPI = "tracking/impression";
  std::string promoAPI = "player/promo/fetch/v2";
  std::string pushRegisterAPI = "player/push/registration";
  std::string proxyPath = "game/proxy";
  std::string configsPath = "configs";
};

// Reads a JSON settings file over the given settings (keys as the field names above).
// Throws std::runtime_error naming the file and the bad key or place.
void LoadSettingsFile(const std::string& path, Settings& settings);

// Reads command-line options over the given settings; throws std::runtime_error on a bad one.
// Returns false when help was asked for.
bool ParseArguments(const std::vector<std::string>& args, Settings& settings);

// The usage text of minicars-devserver.
std::string Usage();

}  // namespace DevServer
