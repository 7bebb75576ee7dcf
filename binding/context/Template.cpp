// Template expansion: "Level [lvl_id]", "[/s.[/s.B]]", "[v:,]", "[name@/player:U]".
#include "binding/context/Context.h"
#include "binding/context/Numbers.h"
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

// The text form of a value (ContextData::ToText) in text's buffer.
void AssignText(const ContextData& value, std::string& text) {
  text.clear();
  switch (value.GetKind()) {
    case ContextData::Kind::INT: Numbers::AppendInt(value.AsInt(), text); break;
    case ContextData::Kind::FLOAT: Numbers::AppendFloat(value.AsFloat(), text); break;
    case ContextData::Kind::STRING: text.assign(value.AsString()); break;
    default: break;
  }
}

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
  if (first == NPOS || templ.find(']', first) == NPOS) return std::string(templ);
  hasError = false;

  std::string out;
  out.reserve(templ.size());  // one buffer; text between groups is copied by ranges
  std::string text;           // a group's value, its buffer reused by every group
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
    // The first ":" and an "@" before it.
    size_t colon = NPOS, at = NPOS;  // one pass: groups are short
    for (size_t k = 0; k < inside.size(); ++k) {
      if (inside[k] == ':') {
        colon = k;
        break;
      }
      if (inside[k] == '@' && at == NPOS) at = k;
    }
    Context* from = node;  // the node the key is read in
    bool viaAt = at != NPOS;
    std::string_view key = inside.substr(0, viaAt ? at : colon);
    if (viaAt) {
      std::string_view atPath = inside.substr(at + 1, colon == NPOS ? NPOS : colon - at - 1);
      from = node->Exists(atPath);
      if (!from) {
        out += ' ';
        hasError = true;
        continue;
      }
      // "[key@path:codes]" is "[key:codes]" expanded in the node at path: done here without
      // building that group, spending the budget as its own expansion would. Its errors stay
      // its own, as the group's text stands for itself.
      size_t groupSize = at + (colon == NPOS ? 0 : inside.size() - colon) + 2;
      if (depth + 1 > Context::PROCESS_RECURSE_MAX) {
        std::string group(inside);
        group.erase(at, colon == NPOS ? NPOS : colon - at);
        budget.Report("Process has recursed too many times, current string: " + Platform::QuoteInput("[" + group + "]"));
        continue;
      }
      if (budget.stopped || !budget.Spend(groupSize) || !budget.Spend(groupSize - 1)) continue;
    }
    std::string_view format = colon == NPOS ? std::string_view() : inside.substr(colon + 1);
    ContextData value = from->GetData(key);
    bool present = !value.IsNone() && value.GetKind() != ContextData::Kind::NODE;
    if (present && value.GetKind() == ContextData::Kind::INT && !format.empty() && format[0] == ',') {
      // An integer grouped at once: the text of the integer would read back as the same number.
      text.clear();
      Numbers::AppendGrouped(static_cast<double>(value.AsInt()), text);
      format.remove_prefix(1);
    } else if (present) {
      AssignText(value, text);
    } else if (colon != NPOS && StringUtils::FormatDefault(format, text)) {
      present = true;
    }
    if (!present) {
      out += ' ';
      if (!viaAt) hasError = true;
      continue;
    }
    bool groupError = false;
    if (text.find('[') != std::string::npos) {
      bool innerError = false;
      text = Expand(from, text, depth + (viaAt ? 2 : 1), innerError, budget);
      groupError = innerError;
    }
    if (!format.empty()) StringUtils::ApplyFormatTo(text, format);
    if (viaAt) {
      // The group's own expansion ends by expanding its text again when it still holds a group.
      if (!budget.Fits(text) || budget.stopped) groupError = true;
      if (!groupError) {
        size_t firstOpen = text.find('[');
        size_t lastClose = firstOpen == std::string::npos ? std::string::npos : text.rfind(']');
        if (lastClose != std::string::npos && firstOpen < lastClose) text = Expand(from, text, depth + 2, groupError, budget);
      }
    } else {
      hasError = hasError || groupError;
    }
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
