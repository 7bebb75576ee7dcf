/*
 * Turns parsed JSON into component and record fields and back, and keeps the table of registered
 * component types. FieldList::Load looks up each JSON key and hands its value to that field's
 * codec, which may recurse into nested lists and records. The LoadContext passed along holds the
 * path walked so far, so a failure at any depth throws a ContentError naming the file and the
 * spot. Template and text references are resolved through the context's resources during the load.
 */
#include "platform/engine/Fields.h"

#include <algorithm>

#include "platform/engine/Resources.h"
#include "platform/text/Quote.h"

namespace Platform {

// Names are joined with dots, but parts starting with a bracket attach directly: "objects", "[2]",
// "components" gives objects[2].components.
std::string LoadContext::Place() const {
  std::string s;
  for (auto& w : where) {
    if (!s.empty() && w[0] != '[') s += ".";
    s += w;
  }
  return s;
}

void LoadContext::Fail(const std::string& what) const {
  throw ContentError(file + ": " + (where.empty() ? "" : Place() + ": ") + what);
}

GameObject* LoadContext::FindObject(const std::string& ref) const {
  if (ref.size() < 2 || ref[0] != '#') Fail("an object reference is \"#id\", found \"" + QuoteInput(ref) + "\"");
  auto it = ids.find(ref.substr(1));
  if (it == ids.end()) Fail("no object with id \"" + QuoteInput(ref.substr(1)) + "\" in this file");
  return it->second;
}

// Fields whose key is absent from obj keep the value they had.
void FieldList::Load(void* owner, const Json& obj, LoadContext& ctx, std::initializer_list<const char*> skip) const {
  for (auto& [key, value] : obj.items()) {
    if (std::find_if(skip.begin(), skip.end(), [&name = key](const char* s) { return name == s; }) != skip.end()) continue;
    const FieldInfo* f = Find(key);
    if (!f) ctx.Fail("unknown field \"" + QuoteInput(key) + "\"");
    // The key must be on the path before the codec runs, because the codec's own Fail reads it. A
    // throw skips the pop, so a context that has failed keeps the path of the error.
    ctx.where.push_back(key);
    f->load(owner, value, ctx);
    ctx.where.pop_back();
  }
}

Json FieldList::Save(const void* owner) const {
  Json j = Json::object();
  for (auto& f : fields) j[f.name] = f.save(owner);
  return j;
}

// Writes n consecutive floats from out, so callers passing the address of a first member rely on
// the members lying next to each other.
void LoadFloats(const Json& v, float* out, int n, LoadContext& ctx) {
  if (!v.is_array() || static_cast<int>(v.size()) != n)
    ctx.Fail("expected a list of " + std::to_string(n) + " numbers, found " + QuoteInput(v.dump()));
  for (int i = 0; i < n; ++i) {
    if (!v[static_cast<size_t>(i)].is_number()) ctx.Fail("expected numbers, found " + QuoteInput(v.dump()));
    out[i] = v[static_cast<size_t>(i)].get<float>();
  }
}

void FieldCodec<Color>::Load(const Json& v, Color& out, LoadContext& ctx) {
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    auto hex = [&](size_t at) {
      return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f;
    };
    bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
              std::all_of(s.begin() + 1, s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    if (!ok) ctx.Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + QuoteInput(s) + "\"");
    // The check above must come first, since stoi throws its own exception on non-hex text.
    // "#ff8000" gives 1, 128/255 (about 0.502), 0 and alpha 1.
    out = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
    return;
  }
  if (v.is_array() && v.size() == 3) {
    LoadFloats(v, &out.r, 3, ctx);
    out.a = 1;
    return;
  }
  LoadFloats(v, &out.r, 4, ctx);
}

void FieldCodec<TemplateRef>::Load(const Json& v, TemplateRef& out, LoadContext& ctx) {
  if (v.is_null()) {
    out = {};
    return;
  }
  if (!v.is_string()) ctx.Fail("expected a template path, found " + QuoteInput(v.dump()));
  out.path = v.get<std::string>();
  out.asset = ctx.resources.LoadTemplate(out.path);
  if (!out.asset) ctx.Fail("no template \"" + QuoteInput(out.path) + "\"");
}

void FieldCodec<TextRef>::Load(const Json& v, TextRef& out, LoadContext& ctx) {
  if (v.is_null()) {
    out = {};
    return;
  }
  if (!v.is_string()) ctx.Fail("expected a text resource path, found " + QuoteInput(v.dump()));
  out.path = v.get<std::string>();
  out.asset = ctx.resources.LoadText(out.path);
  if (!out.asset) ctx.Fail("no text resource \"" + QuoteInput(out.path) + "\"");
}

TypeRegistry& TypeRegistry::Global() {
  static TypeRegistry r;
  return r;
}

void TypeRegistry::Add(TypeInfo info) {
  // Copied because info is moved from before the name serves as a key.
  auto name = info.name;
  if (byName.count(name)) return;  // registering twice is harmless
  auto p = std::make_unique<TypeInfo>(std::move(info));
  // The raw pointer stays valid when the unique_ptr moves into byName, which owns the entry. A
  // type registered under two names is found by type as the later one.
  byType[p->type] = p.get();
  byName[name] = std::move(p);
}

const TypeInfo* TypeRegistry::Find(const std::string& name) const {
  auto it = byName.find(name);
  return it == byName.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  auto it = byType.find(type);
  return it == byType.end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::Names() const {
  std::vector<std::string> names;
  for (auto& [n, _] : byName) names.push_back(n);
  std::sort(names.begin(), names.end());
  return names;
}

Json DumpFields(const Component& c) {
  Json j = Json::object();
  j["type"] = c.TypeName();
  // typeid on the reference yields the dynamic type; an unregistered one is dumped without
  // "fields".
  const TypeInfo* t = TypeRegistry::Global().Find(std::type_index(typeid(c)));
  if (t && t->fields) j["fields"] = t->fields->Save(&c);
  return j;
}

}  // namespace Platform
