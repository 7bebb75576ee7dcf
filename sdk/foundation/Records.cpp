/*
 * Turns JSON text into a checked tree, escapes strings for output and builds the message of a
 * failed read.
 */
#include "sdk/foundation/Records.h"

namespace Corvane::Records {

void Place::Fail(const std::string& what) const {
  std::string where;
  for (auto& part : parts) {
    // Index parts bring their own bracket and take no dot: "cars", "[2]", "name" become
    // cars[2].name.
    if (!where.empty() && part[0] != '[') where += '.';
    where += part;
  }
  throw RecordError(source + ": " + (where.empty() ? "" : where + ": ") + what);
}

void WriteString(std::string& out, std::string_view s) {
  out += Json(std::string(s)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json Parse(std::string_view text, const std::string& source) {
  if (text.size() > MAX_BYTES)
    throw RecordError(source + ": " + std::to_string(text.size()) + " bytes is more than the limit of " +
                      std::to_string(MAX_BYTES));
  // The callback sees every value as it starts; nesting past the cap stops the read there.
  auto limitDepth = [&](int depth, Json::parse_event_t event, Json&) {
    // The outermost value starts at depth 0, so 32 nested levels pass and the 33rd is refused.
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) && depth >= MAX_DEPTH)
      throw RecordError(source + ": nesting deeper than " + std::to_string(MAX_DEPTH) + " levels");
    return true;
  };
  try {
    return Json::parse(text.begin(), text.end(), limitDepth);
  } catch (const Json::exception& e) {
    // A RecordError from the depth check is no Json::exception, so it passes this handler with its
    // own message.
    throw RecordError(source + ": not valid JSON: " + e.what());
  }
}

}  // namespace Corvane::Records
