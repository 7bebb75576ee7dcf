#include "tools/devserver/Settings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace DevServer {

namespace {

// Every text setting by its name in the settings file and on the command line.
std::vector<std::pair<std::string, std::string Settings::*>> TextFields() {
  // Pointers to members let both readers assign a field found by name. A new text setting needs a
  // row here to be accepted by either of them.
  return {{"host", &Settings::host},
          {"db", &Settings::dbPath},
          {"fixtures", &Settings::fixturesDir},
          {"certDir", &Settings::certDir},
          {"token", &Settings::token},
          {"lookupMessage", &Settings::lookupMessage},
          {"remoteConfigAPI", &Settings::remoteConfigAPI},
          {"playerAuthAPI", &Settings::playerAuthAPI},
          {"trackingEventAPI", &Settings::trackingEventAPI},
          {"xPromoAPI", &Settings::xPromoAPI},
          {"impressionAPI", &Settings::impressionAPI},
          {"promoAPI", &Settings::promoAPI},
          {"pushRegisterAPI", &Settings::pushRegisterAPI},
          {"proxyPath", &Settings::proxyPath},
          {"configsPath", &Settings::configsPath}};
}

// Accepts -1 to 65535 and puts where, the option or the file and key, in front of the error text.
int ParsePort(const std::string& where, const std::string& text) {
  size_t used = 0;
  // Starts below the accepted range so that empty text is refused: stoi throws, used is 0 and
  // equals the size 0, and only value < -1 catches it.
  int value = -2;
  try {
    value = std::stoi(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // stoi stops at the first character that is not a digit, so "80x" gives 80 with used 2 against a
  // size of 3 and is refused.
  if (used != text.size() || value < -1 || value > 65535)
    throw std::runtime_error(where + ": expected a port number (0..65535), got \"" + text + "\"");
  return value;
}

}  // namespace

void LoadSettingsFile(const std::string& path, Settings& settings) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot read the settings file");
  std::stringstream text;
  // Read whole before parsing, so a file that is not valid JSON is reported before any setting
  // changes.
  text << in.rdbuf();
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text.str());
  } catch (const nlohmann::json::parse_error& e) {
    throw std::runtime_error(path + ": not valid JSON (" + e.what() + ")");
  }
  if (!j.is_object()) throw std::runtime_error(path + ": expected a JSON object of settings");
  auto fields = TextFields();
  for (auto& [key, value] : j.items()) {
    std::string where = path + ": " + key;
    bool known = false;
    for (auto& [name, member] : fields) {
      if (name != key) continue;
      // Text settings are not converted from other JSON types: a token written as 123 without
      // quotes is an error.
      if (!value.is_string()) throw std::runtime_error(where + ": expected a string");
      settings.*member = value.get<std::string>();
      known = true;
    }
    if (known) continue;
    if (key == "port" || key == "httpsPort") {
      if (!value.is_number_integer()) throw std::runtime_error(where + ": expected a port number");
      // Goes back through text so that the file and the command line share one range check; 70000
      // becomes "70000" and is refused there.
      int port = ParsePort(where, std::to_string(value.get<long long>()));
      (key == "port" ? settings.port : settings.httpsPort) = port;
    } else if (key == "seed") {
      // The parser marks whole numbers without a minus sign as unsigned, so -5 and 1.5 both fail
      // here.
      if (!value.is_number_unsigned()) throw std::runtime_error(where + ": expected a whole number");
      settings.seed = value.get<unsigned long long>();
    } else {
      // Unknown keys are errors, so a misspelt setting does not go unnoticed.
      throw std::runtime_error(where + ": unknown setting");
    }
  }
}

// Options are applied from left to right, each taking the next argument as its value. Help returns
// false at once, leaving the options before it applied and those after it unread.
bool ParseArguments(const std::vector<std::string>& args, Settings& settings) {
  auto fields = TextFields();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") return false;
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    if (a.rfind("--", 0) != 0) throw std::runtime_error("unexpected argument \"" + a + "\"");
    if (i + 1 >= args.size()) throw std::runtime_error(a + ": expected a value");
    std::string name = a.substr(2);
    // Moves i onto the value, so the loop's own increment goes to the next option. The reference a
    // still names the option for error messages.
    const std::string& value = args[++i];
    if (name == "config") {
      // The file is applied at this point in the order: with --port 8080 --config FILE, a port in
      // the file replaces 8080, while a --port after it would win.
      LoadSettingsFile(value, settings);
      continue;
    }
    if (name == "port" || name == "https-port") {
      (name == "port" ? settings.port : settings.httpsPort) = ParsePort(a, value);
      continue;
    }
    if (name == "seed") {
      try {
        size_t used = 0;
        settings.seed = std::stoull(value, &used);
        // Thrown only to reach the catch below, so "12x" gets the same message as text that is no
        // number at all.
        if (used != value.size()) throw std::invalid_argument("trailing text");
      } catch (const std::exception&) {
        throw std::runtime_error(a + ": expected a whole number, got \"" + value + "\"");
      }
      continue;
    }
    // The two dashed spellings become the table's names; --certDir and --lookupMessage work as
    // well because they match it directly.
    if (name == "cert-dir") name = "certDir";
    if (name == "lookup-message") name = "lookupMessage";
    bool known = false;
    for (auto& [field, member] : fields) {
      if (field != name) continue;
      settings.*member = value;
      known = true;
    }
    if (!known) throw std::runtime_error("unknown option " + a + " (see --help)");
  }
  return true;
}

std::string Usage() {
  return "Usage: minicars-devserver --port P [--https-port Q] [--db FILE] [--fixtures DIR]\n"
         "                          [--cert-dir DIR] [--token TOKEN] [--config FILE] [--host ADDR]\n"
         "                          [--seed N] [--lookup-message TEXT] [--remoteConfigAPI PATH] ...\n"
         "\n"
         "Serves the publisher's routes from local fixtures and records every request in SQLite.\n"
         "  --port P             HTTP port (0: a free one)\n"
         "  --https-port Q       HTTPS port with a self-signed certificate made at start\n"
         "  --db FILE            request database (default: $XDG_DATA_HOME/minicars-devserver/requests.db,\n"
         "                       else ~/.local/share/...; \":memory:\" keeps none)\n"
         "  --fixtures DIR       folder with configs/<name>.json and promo.json (default: tools/devserver/fixtures)\n"
         "  --cert-dir DIR       where the certificate is written (default: ./devserver-certs)\n"
         "  --token TOKEN        the Corvane-Token the API and admin routes require; prefer\n"
         "                       MINICARS_DEVSERVER_TOKEN: every user sees this value in `ps`\n"
         "  --config FILE        JSON settings: any of host, port, httpsPort, db, fixtures, certDir,\n"
         "                       token, seed, lookupMessage, remoteConfigAPI, playerAuthAPI,\n"
         "                       trackingEventAPI, xPromoAPI, impressionAPI, promoAPI,\n"
         "                       pushRegisterAPI, proxyPath, configsPath\n"
         "  --lookup-message T   the lookup answer; {base} becomes this server's address\n"
         "Route options take the setting's name: --playerAuthAPI player/auth.\n"
         "Campaigns: player/promo/fetch/v2 answers DIR/promo.json; its links that start with \"/\"\n"
         "       (\"/files/promo_parking.png\") come back absolute on the scheme, address and port\n"
         "       the request came to; GET /promo/impression/NAME and /promo/click/NAME answer 200.\n"
         "Admin: POST /_admin/routes {path, status, delayMs, body, drop, times, headers};\n"
         "       DELETE /_admin/routes clears; GET /_admin/requests lists what was received.\n";
}

}  // namespace DevServer
