// Template expansion: "Level [lvl_id]", "[/s.[/s.B]]", "[v:,]", "[name@/player:U]".
#include "binding/context/Context.h"
#include "binding/context/StringUtils.h"
#include "platform/text/Quote.h"

namespace Binding {
namespace {
constexpr size_t NPOS = std::string_view::npos;

// The bounds of one Process call, shared by all its recursive expansions.
struct Budget {
  size_t work = 0;
  bool stopped = false;
  bool reported = false;
  void Report(const std::string& message) {
    if (reported) return;
    reported = true;
    ContextError(message);
  }
  // Counts n more bytes scanned or written; false once the work is past its bound.
  bool Spend(size_t n) {
    work += n;
    if (work > Context::PROCESS_WORK_MAX && !stopped) {
      stopped = true;
      Report("Process stopped after " + std::to_string(Context::PROCESS_WORK_MAX) + " bytes of work");
    }
    return !stopped;
  }
  bool Fits(std::string& out) {
    if (out.size() <= Context::PROCESS_OUTPUT_MAX) return true;
    out.resize(Context::PROCESS_OUTPUT_MAX);
    if (!stopped) {
      stopped = true;
      Report("Process stopped: the text grew past " + std::to_string(Context::PROCESS_OUTPUT_MAX) + " bytes");
    }
    return false;
  }
};

std::string Expand(Context* node, std::string_view templ, int depth, bool& hasError, Budget& budget) {
  if (depth > Context::PROCESS_RECURSE_MAX) {
    budget.Report("Process has recursed too many times, current string: " + Platform::QuoteInput(templ));
    return {};
  }
  if (budget.stopped || !budget.Spend(templ.size())) {
    hasError = true;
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
    size_t j = open;
    for (; j < templ.size(); ++j) {
      if (templ[j] == '[') {
        if (j > open) nested = true;
        ++level;
      } else if (templ[j] == ']' && --level == 0) {
        close = j;
        break;
      }
    }
    if (!budget.Spend(j - open) || !budget.Fits(out)) {
      hasError = true;
      return out;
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
      out += Expand(target, group, depth + 1, innerError, budget);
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
      text = Expand(node, text, depth + 1, innerError, budget);
      hasError = hasError || innerError;
    }
    if (colon != NPOS) text = StringUtils::ApplyFormat(text, format);
    out += text;
  }

  if (!budget.Fits(out) || budget.stopped) hasError = true;
  if (hasError) return out;
  size_t firstOpen = out.find('[');
  if (firstOpen == std::string::npos) return out;
  size_t lastClose = out.rfind(']');
  if (lastClose != std::string::npos && firstOpen < lastClose) return Expand(node, out, depth + 1, hasError, budget);
  return out;
}
}  // namespace

std::string Context::Process(std::string_view templ) {
  bool hasError = false;
  Budget budget;
  return Expand(this, templ, 0, hasError, budget);
}

std::string Context::Process(std::string_view templ, bool& hasError) {
  hasError = false;
  Budget budget;
  return Expand(this, templ, 0, hasError, budget);
}

}  // namespace Binding
