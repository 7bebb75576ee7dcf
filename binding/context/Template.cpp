// Template expansion: "Level [lvl_id]", "[/s.[/s.B]]", "[v:,]", "[name@/player:U]".
#include "binding/context/Context.h"
#include "binding/context/StringUtils.h"

namespace Binding {
namespace {
constexpr size_t NPOS = std::string_view::npos;

std::string Expand(Context* node, std::string_view templ, int depth, bool& hasError) {
  if (depth > Context::PROCESS_RECURSE_MAX) {
    ContextError("Process has recursed too many times, current string: " + std::string(templ));
    return {};
  }
  size_t first = templ.find('[');
  if (first == NPOS || templ.find(']') == NPOS) return std::string(templ);
  hasError = false;

  std::string out;
  out.reserve(templ.size());  // one buffer; text between groups is copied by ranges
  out.append(templ.substr(0, first));
  size_t pos = first;
  while (true) {
    size_t open = templ.find('[', pos);
    if (open == NPOS) {
      out.append(templ.substr(pos));
      break;
    }
    // Its matching "]", counting nested groups.
    size_t close = NPOS;
    bool nested = false;
    int level = 0;
    for (size_t j = open; j < templ.size(); ++j) {
      if (templ[j] == '[') {
        if (j > open) nested = true;
        ++level;
      } else if (templ[j] == ']' && --level == 0) {
        close = j;
        break;
      }
    }
    if (close == NPOS) {
      out.append(templ.substr(pos));
      break;
    }
    out.append(templ.substr(pos, open - pos));
    if (nested) {
      // The inner group is expanded by this loop; the whole text is expanded again after.
      out += '[';
      pos = open + 1;
      continue;
    }
    std::string_view inside = templ.substr(open + 1, close - open - 1);
    pos = close + 1;
    size_t colon = inside.find(':');
    size_t at = inside.find('@');
    if (at != NPOS && (colon == NPOS || at < colon)) {
      std::string_view atPath = inside.substr(at + 1, colon == NPOS ? NPOS : colon - at - 1);
      Context* target = node->Exists(atPath);
      if (!target) {
        out += ' ';
        hasError = true;
        continue;
      }
      std::string group;
      group.reserve(inside.size() + 2);
      group += '[';
      group.append(inside.substr(0, at));
      if (colon != NPOS) group.append(inside.substr(colon));
      group += ']';
      bool innerError = false;
      out += Expand(target, group, depth + 1, innerError);
      continue;
    }
    std::string_view key = inside.substr(0, colon);
    std::string_view format = colon == NPOS ? std::string_view() : inside.substr(colon + 1);
    ContextData value = node->GetData(key);
    std::string text;
    bool present = !value.IsNone() && value.GetKind() != ContextData::Kind::NODE;
    if (present) {
      text = value.ToText();
    } else if (colon != NPOS && StringUtils::FormatDefault(format, text)) {
      present = true;
    }
    if (!present) {
      out += ' ';
      hasError = true;
      continue;
    }
    if (text.find('[') != std::string::npos) {
      bool innerError = false;
      text = Expand(node, text, depth + 1, innerError);
      hasError = hasError || innerError;
    }
    if (colon != NPOS) text = StringUtils::ApplyFormat(text, format);
    out += text;
  }

  if (hasError) return out;
  size_t firstOpen = out.find('[');
  if (firstOpen == std::string::npos) return out;
  size_t lastClose = out.rfind(']');
  if (lastClose != std::string::npos && firstOpen < lastClose) return Expand(node, out, depth + 1, hasError);
  return out;
}
}  // namespace

std::string Context::Process(std::string_view templ) {
  bool hasError = false;
  return Expand(this, templ, 0, hasError);
}

std::string Context::Process(std::string_view templ, bool& hasError) {
  hasError = false;
  return Expand(this, templ, 0, hasError);
}

}  // namespace Binding
