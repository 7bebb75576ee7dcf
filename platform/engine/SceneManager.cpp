/*
 * Turns scene JSON into live object trees and takes scenes down again. Asynchronous requests wait
 * in pending until Poll carries them out, while LoadScene goes straight to DoLoad. DoLoad and
 * BuildObject both work in two passes: CreateTree first makes the objects, registers their ids and
 * attaches components, noting each object that has a component list; then the component fields are
 * loaded from those notes. So all ids of one description are known before its own component fields
 * are read. DoLoad alone activates what it built, and only once the scene is listed as loaded.
 */
#include "platform/engine/SceneManager.h"

#include <algorithm>
#include <string_view>

#include "platform/engine/Engine.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Resources.h"
#include "platform/text/Quote.h"

namespace Platform {

namespace {
// A string-valued key of an object description; any other JSON type is a content error.
const std::string& StringKey(const Json* v, const char* key, const LoadContext& ctx) {
  // The key must have been found already, as v is dereferenced unchecked. The returned reference
  // points into the JSON, so it lasts only as long as the description does.
  if (!v->is_string()) ctx.Fail(std::string("\"") + key + "\" is a string, found " + QuoteInput(v->dump()));
  return v->get_ref<const std::string&>();
}

// The keys an object description may have, found in one pass over it (a scene's load looks at
// every key of hundreds of objects, so each is compared once, not searched for by name).
struct ObjectKeys {
  // Null means the key is absent, which CreateTree treats differently from a default: a placed
  // template then keeps its own value.
  const Json *id = nullptr, *name = nullptr, *tag = nullptr, *layer = nullptr, *active = nullptr,
             *position = nullptr, *rotation = nullptr, *scale = nullptr, *components = nullptr,
             *children = nullptr, *templ = nullptr;
  ObjectKeys(const Json& desc, const LoadContext& ctx) {
    for (auto it = desc.begin(); it != desc.end(); ++it) {
      std::string_view k = it.key();
      const Json* v = &*it;
      const Json** slot = k == "id"           ? &id
                          : k == "name"       ? &name
                          : k == "tag"        ? &tag
                          : k == "layer"      ? &layer
                          : k == "active"     ? &active
                          : k == "position"   ? &position
                          : k == "rotation"   ? &rotation
                          : k == "scale"      ? &scale
                          : k == "components" ? &components
                          : k == "children"   ? &children
                          : k == "template"   ? &templ
                                              : nullptr;
      // An unknown key stops the load, so a misspelt "postion" is reported instead of silently
      // leaving the object at its default place.
      if (!slot) ctx.Fail("unknown key \"" + QuoteInput(std::string(k)) + "\" of an object");
      *slot = v;
    }
  }
};
}  // namespace

// The persistent scene is held outside the scenes list, so lookups by name, GetLoadedScenes and
// scene unloading pass it by.
SceneManager::SceneManager(Engine& e) : engine(e), persistent(std::make_unique<Scene>()) {
  persistent->name = "DontDestroyOnLoad";
  persistent->loaded = true;
}

SceneManager::~SceneManager() = default;

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  // The files are parsed now, in the frame that asks, so the frame that builds the scene does
  // not parse them too.
  engine.GetResources().PrepareScene(name);
  auto op = std::make_shared<AsyncOperation>();
  // A bad scene name does not fail here; it shows up in op->error after the Poll that tries the
  // load.
  pending.push_back({true, name, nullptr, op});
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene* scene) {
  if (!scene || !scene->loaded || scene->unloading || scene == persistent.get()) return nullptr;
  // Set at once so that a second request before the next Poll gets null. The scene itself stays
  // loaded and can be found until then.
  scene->unloading = true;
  auto op = std::make_shared<AsyncOperation>();
  pending.push_back({false, scene->name, scene, op});
  return op;
}

Scene* SceneManager::GetSceneByName(const std::string& name) const {
  // With the same scene loaded twice, the one loaded first is returned.
  for (auto& s : scenes)
    if (s->name == name && s->loaded) return s.get();
  return nullptr;
}

bool SceneManager::SetActiveScene(Scene* scene) {
  if (!scene || !scene->loaded) return false;
  active = scene;
  return true;
}

std::vector<Scene*> SceneManager::GetLoadedScenes() const {
  std::vector<Scene*> out;
  for (auto& s : scenes)
    if (s->loaded) out.push_back(s.get());
  return out;
}

Scene* SceneManager::LoadScene(const std::string& name) { return DoLoad(name); }

Scene* SceneManager::DoLoad(const std::string& name) {
  auto file = engine.GetResources().LoadSceneFile(name);
  if (!file) throw ContentError("no scene \"" + name + "\" (looked for " +
                                engine.GetResources().FilePath("Scenes/" + name + ".json") + ")");
  const Json& root = file->root;
  LoadContext ctx(engine.GetResources(), file->file);
  if (!root.contains("objects") || !root["objects"].is_array()) ctx.Fail("a scene has a list \"objects\"");
  auto scene = std::make_unique<Scene>();
  scene->name = name;
  scene->order = GameObject::NextStamp();
  // The scene stays local until its objects are complete, so a failed load never reaches scenes or
  // active. The raw pointer remains valid when ownership moves into the list.
  Scene* raw = scene.get();
  std::vector<std::pair<GameObject*, const Json*>> built;
  size_t i = 0;
  try {
    for (auto& desc : root["objects"]) {
      ctx.where = {"objects[" + std::to_string(i++) + "]"};
      CreateTree(desc, raw, nullptr, ctx, built);
    }
    // Entry ci of the JSON list belongs to components[ci] because CreateTree attaches in list
    // order. Only objects with a "components" key are in built, so the const lookup below always
    // finds it.
    for (auto& [obj, desc] : built) {
      ctx.where = {obj->name};
      size_t ci = 0;
      for (auto& cdesc : (*desc)["components"]) {
        Component* c = obj->components[ci].get();
        ctx.where.push_back("components[" + std::to_string(ci++) + "](" + c->TypeName() + ")");
        c->type->fields->Load(c, cdesc, ctx, {"type"});
        ctx.where.pop_back();
      }
    }
  } catch (const Json::exception& e) {
    // A type mismatch no check above names is still the content's fault, not the game's.
    for (auto& r : raw->roots) r->MarkTreeDestroyed();
    ctx.Fail(e.what());
  } catch (...) {
    // Repeated from the handler above because an exception thrown inside one handler is not caught
    // by its sibling.
    for (auto& r : raw->roots) r->MarkTreeDestroyed();
    throw;
  }
  // The scene is marked loaded, listed and, if none was, made active before any hook runs, so
  // hooks can already find it.
  raw->loaded = true;
  scenes.push_back(std::move(scene));
  if (!active) active = raw;
  // A root may move itself to the kept-objects scene in its hooks; the next root then sits in its slot.
  for (size_t k = 0; k < raw->roots.size();) {
    GameObject* r = raw->roots[k].get();
    r->AllowHooksTree();
    r->Activate();
    // With roots A, B, C, if A moves away at k = 0, B slides into slot 0 and k must stay 0 or B
    // would be skipped. r is only compared here, not dereferenced.
    if (k < raw->roots.size() && raw->roots[k].get() == r) ++k;
  }
  return raw;
}

// Does not activate the result: that is left to the caller. For a template placed in a scene,
// DoLoad does it through the scene's roots.
GameObject* SceneManager::BuildObject(const Json& desc, Scene* scene, GameObject* parent, LoadContext& ctx) {
  std::vector<std::pair<GameObject*, const Json*>> built;
  GameObject* root = nullptr;
  try {
    root = CreateTree(desc, scene, parent, ctx, built);
  } catch (const Json::exception& e) {
    ctx.Fail(e.what());
  }
  try {
    for (auto& [obj, d] : built) {
      ctx.where = {obj->name};
      size_t ci = 0;
      for (auto& cdesc : (*d)["components"]) {
        Component* c = obj->components[ci].get();
        ctx.where.push_back("components[" + std::to_string(ci++) + "](" + c->TypeName() + ")");
        c->type->fields->Load(c, cdesc, ctx, {"type"});
        ctx.where.pop_back();
      }
    }
  } catch (const Json::exception& e) {
    // The tree already hangs in the scene or under parent, so it has to be removed explicitly;
    // DoLoad can simply drop its whole scene.
    root->MarkTreeDestroyed();
    engine.DestroyNow(root);
    ctx.Fail(e.what());
  } catch (...) {
    root->MarkTreeDestroyed();
    engine.DestroyNow(root);
    throw;
  }
  return root;
}

GameObject* SceneManager::CreateTree(const Json& desc, Scene* scene, GameObject* parent, LoadContext& ctx,
                                     std::vector<std::pair<GameObject*, const Json*>>& built) {
  if (!desc.is_object()) ctx.Fail("an object description is a JSON object");
  ObjectKeys keys(desc, ctx);
  GameObject* obj = nullptr;
  if (keys.templ) {
    // A placed copy of a template; its own ids stay inside it.
    const std::string& path = StringKey(keys.templ, "template", ctx);
    auto t = engine.GetResources().LoadTemplate(path);
    if (!t) ctx.Fail("no template \"" + QuoteInput(path) + "\"");
    // A fresh context gives each copy its own id table, so placing one template twice causes no
    // duplicate ids. BuildObject also loads the template's fields before returning, while t still
    // holds the JSON.
    LoadContext inner(engine.GetResources(), t->file);
    obj = BuildObject(t->root, scene, parent, inner);
  } else {
    auto owned = std::make_unique<GameObject>(engine, keys.name ? StringKey(keys.name, "name", ctx) : "GameObject");
    obj = owned.get();
    obj->scene = scene;
    obj->parent = parent;
    GameObject::AppendTo(parent ? parent->children : scene->roots, std::move(owned));
  }
  // From here on, keys beside "template" override what the template set on its root.
  if (keys.name) obj->name = StringKey(keys.name, "name", ctx);
  if (keys.tag) obj->tag = StringKey(keys.tag, "tag", ctx);
  if (keys.layer) {
    auto& l = *keys.layer;
    // Takes a layer number or a name; anything else, such as 2.5 or true, becomes -1 and is
    // rejected below.
    int layer = l.is_number_integer() ? l.get<int>() : (l.is_string() ? NameToLayer(l.get<std::string>()) : -1);
    if (layer < 0 || layer > 31) ctx.Fail("unknown layer " + QuoteInput(l.dump()));
    obj->layer = layer;
  }
  if (keys.active) {
    if (!keys.active->is_boolean()) ctx.Fail("\"active\" is true or false");
    obj->activeSelf = keys.active->get<bool>();
  }
  // Writes three consecutive floats starting at x, so it depends on x, y and z lying next to each
  // other in Vector3.
  if (keys.position) LoadFloats(*keys.position, &obj->localPosition.x, 3, ctx);
  if (keys.rotation) {
    Vector3 e;
    LoadFloats(*keys.rotation, &e.x, 3, ctx);
    obj->localRotation = Quaternion::Euler(e);
  }
  if (keys.scale) LoadFloats(*keys.scale, &obj->localScale.x, 3, ctx);
  if (keys.id) {
    const std::string& id = StringKey(keys.id, "id", ctx);
    if (ctx.ids.count(id)) ctx.Fail("id \"" + QuoteInput(id) + "\" is used twice");
    // For a placed template this registers the copy's root under an id of the outer description.
    ctx.ids[id] = obj;
  }
  if (keys.components) {
    if (keys.templ) ctx.Fail("a placed template takes no extra components");
    if (!keys.components->is_array()) ctx.Fail("\"components\" is a list");
    for (auto& cdesc : *keys.components) {
      const Json* type = nullptr;
      if (cdesc.is_object())
        if (auto t = cdesc.find("type"); t != cdesc.end()) type = &*t;
      if (!type || !type->is_string()) ctx.Fail("a component is an object with a \"type\"");
      const std::string& typeName = type->get_ref<const std::string&>();
      const TypeInfo* info = TypeRegistry::Global().Find(typeName);
      if (!info) ctx.Fail("unknown component type \"" + QuoteInput(typeName) + "\"");
      obj->Attach(info->create(), info);
    }
    // Keeps the address of the description, so the JSON must outlive the field pass. Parents are
    // noted before their children, and their fields load in that order.
    built.push_back({obj, &desc});
  }
  if (keys.children) {
    if (!keys.children->is_array()) ctx.Fail("\"children\" is a list");
    size_t i = 0;
    for (auto& ch : *keys.children) {
      ctx.where.push_back("children[" + std::to_string(i++) + "]");
      CreateTree(ch, scene, obj, ctx, built);
      ctx.where.pop_back();
    }
  }
  return obj;
}

void SceneManager::Poll() {
  // The queue is taken out first, so a load or unload requested by a hook during this work goes
  // into the next Poll and does not alter the list being walked.
  auto work = std::move(pending);
  pending.clear();
  for (auto& p : work) {
    if (p.load) {
      try {
        DoLoad(p.name);
      } catch (const std::exception& e) {
        // A failed load still ends with isDone set, so callers must look at error to tell it from
        // success. The remaining requests go on.
        p.op->error = e.what();
        engine.GetLog().Error(std::string("scene load failed: ") + e.what());
      }
    } else {
      // Searched by address because the scene may be gone by now, for example after DestroyAll;
      // the request then just completes.
      auto it = std::find_if(scenes.begin(), scenes.end(), [&](auto& s) { return s.get() == p.scene; });
      if (it != scenes.end()) {
        for (auto& r : (*it)->roots) engine.Destroy(r.get());
        engine.FlushDestroyed();
        if (active == p.scene) {
          active = nullptr;
          // No break, so the last match wins: unloading active A with B and C loaded in that order
          // makes C active. With none left, active stays null.
          for (auto& s : scenes)
            if (s.get() != p.scene && s->loaded) active = s.get();
        }
        scenes.erase(it);
      }
    }
    p.op->progress = 1;
    p.op->isDone = true;
  }
}

void SceneManager::DestroyAll() {
  for (auto& s : scenes)
    for (auto& r : s->roots) engine.Destroy(r.get());
  // The persistent scene loses its objects but stays itself, so PersistentScene remains valid
  // afterwards.
  for (auto& r : persistent->roots) engine.Destroy(r.get());
  engine.FlushDestroyed();
  scenes.clear();
  active = nullptr;
}

}  // namespace Platform
