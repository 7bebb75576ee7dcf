/*
 * Builds small scenes of binder components and checks what their Text, Image or Toggle shows as
 * the context tree is written. The usual test creates its objects inactive, sets paths and
 * templates as plain fields, then activates them and runs a frame so that the binders start. From
 * then on a write to an observed key reaches an active display at once, with no further frame. The
 * last test goes without the fixture and reads the tree that a play session fills.
 */
#include <gtest/gtest.h>

#include "binding/components/ContextBinders.h"
#include "app/Play.h"
#include "binding/components/ContextServices.h"
#include "core/game/Game.h"
#include "binding/components/LocalizationBinding.h"
#include "core/application/GameApplication.h"
#include "core/localization/ContextTextTree.h"
#include "binding/components/SceneDisposal.h"
#include "binding/context/ContextLeaves.h"
#include "binding/context/ContextList.h"
#include "platform/engine/Resources.h"
#include "tests/support/TestSupport.h"

using namespace Binding;
using Platform::GameObject;

namespace {
// A text binder that counts its draws.
struct CountingText : ContextText {
  int draws = 0;
  void UpdateValue(Context* c) override {
    ++draws;
    ContextText::UpdateValue(c);
  }
};

struct Fonts : IFontProvider {
  std::string font = "Main";
  std::string GetCurrentFont() override { return font; }
  // With the font Main, normal gives Main-normal; a name other than normal gives an empty string,
  // which stands for a missing material.
  std::string GetFontMaterial(const std::string& name) override { return name == "normal" ? font + "-normal" : ""; }
};

class BindingComponents : public ::testing::Test {
 protected:
  void SetUp() override {
    Context::Shutdown();
    InstallContextServices(*t.engine);
    t->GetLog().SetSink([this](Platform::LogLevel l, const std::string& s) {
      if (l == Platform::LogLevel::ERROR) errors.push_back(s);
    });
  }
  // Runs before the fixture's members are destroyed, so the tree goes while the engine is still
  // there.
  void TearDown() override { Context::Shutdown(); }
  ContextMap& Root() { return *Context::Root; }

  // An inactive object: fields are set before its components are created.
  GameObject* Object(const std::string& name, GameObject* parent = nullptr) {
    GameObject* o = t->CreateGameObject(name, parent);
    o->SetActive(false);
    return o;
  }
  ContextPathComponent* Path(GameObject* o, const std::string& path) {
    auto* p = o->AddComponent<ContextPathComponent>();
    p->path = path;
    return p;
  }
  template <class T = ContextText>
  T* Label(GameObject* o, const std::string& templ) {
    // The Text is added first so that it is there when the binder starts. The binder is returned
    // and not the Text, which Shown reads.
    o->AddComponent<Platform::Text>();
    auto* c = o->AddComponent<T>();
    c->sourceText = templ;
    return c;
  }
  static std::string Shown(GameObject* o) { return o->GetComponent<Platform::Text>()->text; }
  // Activates objects and runs a frame so that binders start.
  void Activate(std::initializer_list<GameObject*> objects) {
    // Takes the objects in the order given and does not touch their parents, so a test with nested
    // objects activates those itself.
    for (GameObject* o : objects) o->SetActive(true);
    t->StepFrames(1);
  }

  TestSupport::TestEngine t;
  std::vector<std::string> errors;
};
}  // namespace

TEST_F(BindingComponents, TextShowsTitleAndFollowsLanguageReloads) {
  Root().SetData("s.LEVEL_TITLE", "Level");
  GameObject* o = Object("title");
  Label(o, "[/s.LEVEL_TITLE]");
  Activate({o});
  EXPECT_EQ(Shown(o), "Level");
  Root().SetData("s.LEVEL_TITLE", "Niveau");
  EXPECT_EQ(Shown(o), "Niveau");
}

TEST_F(BindingComponents, NestedPathsComposeAndCascade) {
  Root().SetData("a.b.name", "ab");
  Root().SetData("c.b.name", "cb");
  GameObject* outer = Object("outer");
  GameObject* inner = Object("inner", outer);
  GameObject* label = Object("label", inner);
  auto* outerPath = Path(outer, "a");
  Path(inner, "b");
  auto* text = Label(label, "[name]");
  outer->SetActive(true);
  inner->SetActive(true);
  Activate({label});
  EXPECT_EQ(text->FullContextPath(), "a.b");
  EXPECT_EQ(Shown(label), "ab");
  // The change is made two levels above the label: the label's path has to be built again, its
  // text redrawn, and its observation moved from a.b to c.b.
  outerPath->SetPath("c");
  EXPECT_EQ(text->FullContextPath(), "c.b");
  EXPECT_EQ(Shown(label), "cb");
  Root().SetData("a.b.name", "old");
  Root().SetData("c.b.name", "new");
  EXPECT_EQ(Shown(label), "new") << "observes the new path only";
}

TEST_F(BindingComponents, AbsolutePathIgnoresEverythingAbove) {
  Root().SetData("x.name", "rooted");
  GameObject* outer = Object("outer");
  GameObject* inner = Object("inner", outer);
  Path(outer, "a");
  Path(inner, "/x");
  auto* text = Label(inner, "[name]");
  outer->SetActive(true);
  Activate({inner});
  EXPECT_EQ(text->FullContextPath(), "/x");
  EXPECT_EQ(Shown(inner), "rooted");
}

// src and other are not parent and child, so p can reach the label through the link alone; the
// link then adds its own q. r.q.v is written before the source moves, so the new container is
// there to bind to.
TEST_F(BindingComponents, LinkTakesThePathFromItsSource) {
  Root().SetData("p.q.v", 3);
  GameObject* src = Object("src");
  GameObject* other = Object("other");
  auto* source = Path(src, "p");
  auto* link = other->AddComponent<ContextPathLinkComponent>();
  link->link = source;
  link->path = "q";
  auto* text = Label(other, "[v]");
  src->SetActive(true);
  Activate({other});
  EXPECT_EQ(text->FullContextPath(), "p.q");
  EXPECT_EQ(Shown(other), "3");
  Root().SetData("r.q.v", 4);
  source->SetPath("r");
  EXPECT_EQ(Shown(other), "4");
}

// The text's component takes the other one as its base: b in front, its own a behind, hence b.a.
TEST_F(BindingComponents, TwoPathComponentsOnOneObjectDoNotRecurse) {
  GameObject* o = Object("o");
  Path(o, "a");
  Path(o, "b");
  auto* text = Label(o, "[v]");
  Activate({o});
  // Each derives from the other; the one asked again mid-build answers with its cached path.
  EXPECT_EQ(text->FullContextPath(), "b.a");
}

// Two writes while the object is off are kept as one pending redraw, which reads the value at that
// time, 3. The second off and on has no write in between, so the count stays at 2.
TEST_F(BindingComponents, InactiveBinderRedrawsOnceWhenActivated) {
  Root().SetData("v", 1);
  GameObject* o = Object("o");
  auto* text = Label<CountingText>(o, "[v]");
  Activate({o});
  ASSERT_EQ(text->draws, 1);
  o->SetActive(false);
  Root().SetData("v", 2);
  Root().SetData("v", 3);
  EXPECT_EQ(text->draws, 1);
  EXPECT_EQ(Shown(o), "1");
  o->SetActive(true);
  EXPECT_EQ(text->draws, 2);
  EXPECT_EQ(Shown(o), "3");
  o->SetActive(false);
  o->SetActive(true);
  EXPECT_EQ(text->draws, 2) << "nothing postponed";
}

TEST_F(BindingComponents, UpdateWhileDisabledRedrawsAtOnce) {
  Root().SetData("v", 1);
  GameObject* o = Object("o");
  auto* text = Label<CountingText>(o, "[v]");
  text->updateWhileDisabled = true;
  Activate({o});
  o->SetActive(false);
  Root().SetData("v", 2);
  EXPECT_EQ(Shown(o), "2");
}

TEST_F(BindingComponents, ImageFillConstantObservesNothing) {
  Root().SetData("f", 0.8f);
  GameObject* o = Object("o");
  auto* img = o->AddComponent<Platform::Image>();
  auto* fill = o->AddComponent<ContextImageFill>();
  // The source parses as a number, so it is the fill itself. Neither the key f nor the default of
  // 0.9 has a part in it.
  fill->sourceContext = "0.25";
  fill->defaultValue = 0.9f;
  Activate({o});
  EXPECT_FLOAT_EQ(img->fillAmount, 0.25f);
  EXPECT_EQ(fill->NumActiveBinds(), 0u);
}

TEST_F(BindingComponents, ImageFillReadsAndClampsAKey) {
  Root().SetData("hud.progress", 0.5f);
  GameObject* o = Object("o");
  Path(o, "hud");
  auto* img = o->AddComponent<Platform::Image>();
  auto* fill = o->AddComponent<ContextImageFill>();
  // A bare name counts as a key: it is wrapped to [progress] and then looked up under the path
  // hud. Values are held to the range 0 to 1, so 1.5 fills completely and -2 not at all.
  fill->sourceContext = "progress";
  Activate({o});
  EXPECT_FLOAT_EQ(img->fillAmount, 0.5f);
  EXPECT_EQ(fill->bindString, "[progress]");
  Root().SetData("hud.progress", 1.5f);
  EXPECT_FLOAT_EQ(img->fillAmount, 1.0f);
  Root().SetData("hud.progress", -2.0f);
  EXPECT_FLOAT_EQ(img->fillAmount, 0.0f);
}

// The test is for 1 and not for nonzero, so 2 leaves the toggle off.
TEST_F(BindingComponents, ToggleIsOnExactlyForOne) {
  Root().SetData("opt.sound", 2);
  GameObject* o = Object("o");
  auto* toggle = o->AddComponent<Platform::Toggle>();
  auto* bind = o->AddComponent<ContextToggle>();
  bind->sourceContext = "[opt.sound]";
  Activate({o});
  EXPECT_FALSE(toggle->IsOn());
  Root().SetData("opt.sound", 1);
  EXPECT_TRUE(toggle->IsOn());
  Root().SetData("opt.sound", 0);
  EXPECT_FALSE(toggle->IsOn());
}

TEST_F(BindingComponents, NumericSourceRule) {
  // One row per source text, with the key, template and constant expected from it. A number gives
  // a constant and no key; other nonempty text gives a key, a template and the constant 0. For
  // [a.b]tail the key is what stands in the brackets, and tail is dropped.
  struct Case {
    const char* source;
    const char* key;
    const char* bind;
    float value;
  };
  const Case cases[] = {
      {"", "", "", 0}, {"0.25", "", "", 0.25f}, {"-3", "", "", -3}, {"[a.b]tail", "a.b", "[a.b]", 0}, {"k", "k", "[k]", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    ContextBindComponent::OptionalSource s;
    std::string bind;
    ContextBindComponent::SetupOptionalBindFloat(c.source, s, bind);
    EXPECT_EQ(s.key, c.key);
    EXPECT_EQ(bind, c.bind);
    EXPECT_FLOAT_EQ(s.floatDefault, c.value);
  }
  ContextBindComponent::OptionalSource s;
  std::string bind;
  // The integer rule is stricter than the float one, which takes a text such as 0.25 as a
  // constant.
  ContextBindComponent::SetupOptionalBindInt("0.5", s, bind);
  EXPECT_EQ(s.key, "0.5") << "not an integer: a key";
  ContextBindComponent::SetupOptionalBindString("plain", s, bind);
  EXPECT_EQ(ContextBindComponent::GetOptionalBindString(Context::Root.get(), s), "plain");
}

TEST_F(BindingComponents, SetTextRebindsToTheNewTemplate) {
  Root().SetData("a", "A");
  Root().SetData("b", "B");
  GameObject* o = Object("o");
  auto* text = Label<CountingText>(o, "[a]");
  Activate({o});
  text->SetText("[b]!");
  EXPECT_EQ(Shown(o), "B!");
  EXPECT_EQ(text->GetText(), "[b]!");
  int draws = text->draws;
  Root().SetData("a", "A2");
  EXPECT_EQ(text->draws, draws) << "the old key is released";
  Root().SetData("b", "B2");
  EXPECT_EQ(Shown(o), "B2!");
}

TEST_F(BindingComponents, SetTextDuringAPassKeepsObserving) {
  Root().SetData("v", 1);
  GameObject* o = Object("o");
  auto* text = Label(o, "[v]");
  GameObject* other = Object("other");
  auto* watcher = Label<CountingText>(other, "[v]");
  Activate({o, other});
  // A view that changes a label's template from inside a redraw.
  struct Rebinder : IContextBindable {
    ContextText* target;
    // Runs inside the pass over v, the leaf that the target observes too. SetText releases the
    // label's bind and adds a new one to that same leaf, which must neither upset the running pass
    // nor lose the label for the next write.
    void UpdateBind() override { target->SetText("v=[v]"); }
    void RecreateBinds() override {}
  } rebinder;
  rebinder.target = text;
  BindHandles handles;
  Context::SetContextBinds(handles, &rebinder, nullptr, "", "[v]");
  Root().SetData("v", 2);
  EXPECT_EQ(Shown(o), "v=2");
  Root().SetData("v", 3);
  EXPECT_EQ(Shown(o), "v=3");
  EXPECT_EQ(Shown(other), "3");
  Context::RemoveContextBinds(handles, &rebinder);
  (void)watcher;
}

// The two differ after their first draw. Without dynamicBind the binder stays enabled but does not
// follow the tree, so SetText draws again; with removeAfterBind it is disabled and SetText draws
// nothing.
TEST_F(BindingComponents, OneShotAndRemoveAfterBind) {
  Root().SetData("v", 1);
  GameObject* o = Object("o");
  auto* once = Label<CountingText>(o, "[v]");
  once->dynamicBind = false;
  GameObject* p = Object("p");
  auto* removed = Label<CountingText>(p, "[v]");
  removed->removeAfterBind = true;
  Activate({o, p});
  EXPECT_EQ(once->draws, 1);
  EXPECT_EQ(removed->draws, 1);
  Root().SetData("v", 2);
  EXPECT_EQ(Shown(o), "1");
  EXPECT_EQ(Shown(p), "1");
  once->SetText("[v]");
  EXPECT_EQ(Shown(o), "2") << "a one-shot binder draws on every refresh";
  removed->SetText("[v]");
  EXPECT_EQ(removed->draws, 1) << "a removed binder never draws again";
  EXPECT_FALSE(removed->IsEnabled());
  once->SetDynamicBind(true);
  Root().SetData("v", 3);
  EXPECT_EQ(Shown(o), "3");
}

TEST_F(BindingComponents, MissingContainerDrawsNothingUntilRefresh) {
  GameObject* o = Object("o");
  Path(o, "later");
  auto* text = Label<CountingText>(o, "[v]");
  Activate({o});
  EXPECT_EQ(text->draws, 0);
  EXPECT_EQ(text->BoundContext(), nullptr);
  Root().SetData("later.v", 5);
  EXPECT_EQ(text->draws, 0);
  // The same text as before still counts as a refresh: the path is looked up again and now finds
  // its container. Creating later.v reached nobody, since there was nothing to observe.
  text->SetText("[v]");
  EXPECT_EQ(Shown(o), "5");
}

TEST_F(BindingComponents, DestroyedBinderIsDetached) {
  Root().SetData("v", 1);
  GameObject* o = Object("o");
  Label(o, "[v]");
  Activate({o});
  // Looked up after activation, because binding puts a bound leaf in place of the plain one; an
  // earlier pointer would be to the replaced leaf.
  auto* leaf = dynamic_cast<ContextBoundInt*>(Root().TryGetChild("v"));
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->ObserverCount(), 1u);
  t->Destroy(o);
  t->StepFrames(1);
  EXPECT_EQ(leaf->ObserverCount(), 0u);
  Root().SetData("v", 2);
}

TEST_F(BindingComponents, ListChildReplacementRedrawsBoundLabel) {
  Root().Get("items", NewContextList);
  Root().SetData("items.new.name", "first");
  GameObject* o = Object("o");
  Path(o, "items.0");
  Label(o, "[name]");
  Activate({o});
  EXPECT_EQ(Shown(o), "first");
  auto replacement = MakeContextMap();
  replacement->SetData("name", "replaced");
  // No value of the old child is written. The label redraws because the replacement rebinds it,
  // and it then watches the new child's name.
  Root().Exists("items")->AddNodeValue("0", replacement);
  EXPECT_EQ(Shown(o), "replaced");
  Root().SetData("items.0.name", "edited");
  EXPECT_EQ(Shown(o), "edited");
}

TEST_F(BindingComponents, FontFollowsLanguage) {
  Fonts fonts;
  t->SetService<IFontProvider>(&fonts);
  Root().SetData("lang", "EN");
  GameObject* o = Object("o");
  auto* label = o->AddComponent<Platform::Text>();
  o->AddComponent<ContextTextFont>();
  GameObject* p = Object("p");
  auto* outlined = p->AddComponent<Platform::Text>();
  p->AddComponent<ContextTextFont>()->materialName = "outline";
  Activate({o, p});
  EXPECT_EQ(label->font, "Main");
  EXPECT_EQ(label->materialName, "Main-normal");
  EXPECT_EQ(outlined->materialName, "") << "the language has no such material";
  // The provider is changed before lang is written, since the write is what makes the binders ask
  // it again.
  fonts.font = "CJK";
  Root().SetData("lang", "JP");
  EXPECT_EQ(label->font, "CJK");
  EXPECT_EQ(label->materialName, "CJK-normal");
  // fonts is a local while the engine belongs to the fixture, so the service is withdrawn before
  // fonts is gone.
  t->SetService<IFontProvider>(nullptr);
}

TEST_F(BindingComponents, CoreValuesThroughTheContextRootService) {
  auto* service = Services::Get<Services::IContextRoot>();
  ASSERT_NE(service, nullptr);
  service->SetInt("lvl_id", 4);
  service->SetString("lvl_name", "GetOut_4");
  Root().SetData("hud.visible", 1);
  GameObject* o = Object("o");
  GameObject* hud = Object("hud");
  Path(hud, "hud");
  o->SetParent(hud);
  Label(o, "Level [/lvl_id] [/lvl_name]");
  hud->SetActive(true);
  Activate({o});
  EXPECT_EQ(Shown(o), "Level 4 GetOut_4");
  service->SetInt("lvl_id", 5);
  EXPECT_EQ(Shown(o), "Level 5 GetOut_4");
}

TEST_F(BindingComponents, ErrorsGoToTheEngineLog) {
  Root().SetData("n", 1);
  // The key was made as an integer and keeps its kind even with no observer, so the text is
  // refused and one error is logged.
  Root().SetData("n", "text");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("rejects"), std::string::npos);
}

TEST_F(BindingComponents, RegisteredByNameWithAuthoredFields) {
  auto& r = Platform::TypeRegistry::Global();
  for (const char* name : {"ContextPathComponent", "ContextPathLinkComponent", "ContextText", "ContextTextFont",
                           "ContextImageFill", "ContextToggle"})
    EXPECT_NE(r.Find(name), nullptr) << name;
  const Platform::TypeInfo* info = r.Find("ContextText");
  GameObject* o = Object("o");
  o->AddComponent<Platform::Text>();
  auto* c = dynamic_cast<ContextText*>(o->AddComponentOfType(*info));
  ASSERT_NE(c, nullptr);
  Platform::LoadContext ctx(t->GetResources(), "Scenes/Test.json");
  info->fields->Load(c, Platform::Json{{"sourceText", "[v]"}, {"dynamicBind", true}}, ctx);
  Root().SetData("v", "loaded");
  Activate({o});
  EXPECT_EQ(Shown(o), "loaded");
  EXPECT_THROW(info->fields->Load(c, Platform::Json{{"sourceTxt", "x"}}, ctx), Platform::ContentError);
}

TEST_F(BindingComponents, LanguageLoadsRedrawTextsAndFonts) {
  Localization localization;
  ContextTextTree tree;
  LocalizationFonts fonts(localization);
  localization.SetTextTree(&tree);
  t->SetService<IFontProvider>(&fonts);
  localization.LoadLanguageList();
  localization.LoadLanguage("EN");
  Root().SetData("lvl_id", 12);
  GameObject* o = Object("title");
  auto* label = o->AddComponent<Platform::Text>();
  o->AddComponent<ContextText>()->sourceText = "[/s.LEVEL_TITLE]";
  o->AddComponent<ContextTextFont>();
  Activate({o});
  EXPECT_EQ(label->text, "Level 12");
  EXPECT_EQ(label->font, "DejaVu Sans");
  EXPECT_EQ(label->materialName, "DejaVuSans Normal");
  localization.LoadLanguage("JP");
  EXPECT_NE(label->text, "Level 12");
  // The title's text reads lvl_id itself, so the 12 has to appear in the other language too.
  EXPECT_NE(label->text.find("12"), std::string::npos) << label->text;
  EXPECT_EQ(label->font, localization.GetFont().asset);
  EXPECT_NE(label->font, "DejaVu Sans");
  localization.LoadLanguage("EN");
  EXPECT_EQ(label->text, "Level 12");
  // The streamed front() is evaluated only when the check fails, so an empty list is not read.
  EXPECT_TRUE(errors.empty()) << errors.front();
  t->SetService<IFontProvider>(nullptr);
}

TEST_F(BindingComponents, SafeDisposalDestroysOnceAndClears) {
  GameObject* a = t->CreateGameObject("a");
  GameObject* b = t->CreateGameObject("b");
  Platform::Handle<GameObject> ha = a;
  Platform::Handle<Platform::Text> hb = b->AddComponent<Platform::Text>();
  SafeDispose(ha);
  // Given a component, this destroys the object that holds it. Both calls clear the handle they
  // are passed, and repeating them on the cleared handles below must do no harm.
  SafeDisposeSceneObject(hb);
  EXPECT_TRUE(a->IsDestroyed());
  EXPECT_TRUE(b->IsDestroyed());
  EXPECT_FALSE(ha);
  EXPECT_FALSE(hb);
  SafeDispose(ha);
  SafeDisposeSceneObject(hb);
  t->StepFrames(1);
}

// No IFontProvider is set here, so the binder falls back to the application's own localization,
// and the expected names are read from that same object.
TEST_F(BindingComponents, FontBinderUsesTheApplicationsLanguageByDefault) {
  Localization& localization = GameApplication::Instance().localization;
  localization.LoadLanguageList();
  localization.LoadLanguage("KO");
  Root().SetData("lang", "KO");
  GameObject* o = Object("o");
  auto* label = o->AddComponent<Platform::Text>();
  o->AddComponent<ContextTextFont>()->materialName = "outline";
  Activate({o});
  EXPECT_EQ(label->font, localization.GetFont().asset);
  EXPECT_FALSE(label->font.empty());
  EXPECT_EQ(label->materialName, localization.GetFontMaterial("outline"));
}

TEST(BindingInGame, PlaySessionPublishesLevelValuesAndStrings) {
  Context::Shutdown();
  App::PlayOptions o;
  o.headless = true;
  o.level = "Sample_01";
  App::PlaySession session(o);
  session.GetEngine().GetLog().SetSink([](Platform::LogLevel, const std::string&) {});
  ASSERT_TRUE(session.Start()) << session.Error();
  // The game may need some frames to start running. The limit of 30 lets a level that never starts
  // fail the checks below instead of hanging the test.
  for (int i = 0; i < 30 && !session.GetGame()->IsRunning(); ++i) session.Frame();
  ASSERT_TRUE(Context::Root);
  EXPECT_EQ(Context::Root->GetValueOrElse("lvl_name", std::string_view("")), "Sample_01");
  EXPECT_EQ(Context::Root->GetValueOrElse("lvl_id", 0), 1);
  EXPECT_NE(Context::Root->Process("[/s.LEVEL_TITLE]"), " ") << "the language's strings are under s";
  // A bracket left in the result would mean that a template inside the title's own text was not
  // resolved.
  EXPECT_EQ(Context::Root->Process("[/s.LEVEL_TITLE]").find('['), std::string::npos);
  Context::Shutdown();
}
