/*
 * Checks how the engine turns JSON content files into scenes and templates: when files are parsed,
 * when objects appear and how bad files are reported. Some tests read fixture files through
 * FixtureEngine, others write their own files to a temporary directory before they build an engine
 * on it. An asynchronous load finishes when a frame is stepped, so its operation is read after
 * StepFrames. Synchronous loads throw ContentError, while asynchronous ones put the message in the
 * operation's error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/Engine.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

namespace {
struct Link : Component {
  Handle<GameObject> other;
  int count = 0;
  // The strings are the names content files use for the fields, and an error path ends with them,
  // as in L.components[0](Test.Link).count.
  static void Describe(Fields<Link>& f) { f("other", &Link::other)("count", &Link::count); }
};

std::string Fixtures() { return std::string(MINICARS_CONTENT_DIR) + "/../tests/fixtures/content"; }

struct FixtureEngine {
  FixtureEngine() {
    // The registry is global and each FixtureEngine registers again, so several tests run in one
    // process give Register the same name more than once. This has to come before the load of a
    // file that names Test.Link.
    TypeRegistry::Global().Register<Link>("Test.Link");
    EngineOptions o;
    o.contentDir = Fixtures();
    engine = std::make_unique<Engine>(std::move(o));
    engine->GetLog().SetSink([](LogLevel, const std::string&) {});
  }
  std::unique_ptr<Engine> engine;
};
}  // namespace

TEST(Content, ScenesLoadInALaterFrameAndUnloadDestroysTheirObjects) {
  TestSupport::TestEngine t;
  auto op = t->Scenes().LoadSceneAsync("Sample");
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(t->Scenes().GetSceneByName("Sample"), nullptr);
  t->StepFrames(1);
  ASSERT_TRUE(op->isDone);
  Scene* scene = t->Scenes().GetSceneByName("Sample");
  ASSERT_NE(scene, nullptr);
  EXPECT_NE(t->FindObjectOfType<Camera>(), nullptr);
  GameObject* kept = t->CreateGameObject("kept");
  t->DontDestroyOnLoad(kept);
  // The handle is checked after the unload instead of the raw pointer, because it turns false if
  // the object was destroyed, where the pointer would tell nothing.
  Handle<GameObject> keptHandle = kept;
  auto unload = t->Scenes().UnloadSceneAsync(scene);
  EXPECT_EQ(t->Scenes().UnloadSceneAsync(scene), nullptr);  // already unloading
  t->StepFrames(1);
  EXPECT_TRUE(unload->isDone);
  EXPECT_EQ(t->FindObjectOfType<Camera>(), nullptr);
  EXPECT_TRUE(keptHandle);
}

TEST(Content, TemplatesResolveReferencesInsideTheirOwnFile) {
  FixtureEngine f;
  auto t = f.engine->GetResources().LoadTemplate("Prefabs/Pair");
  ASSERT_TRUE(t);
  GameObject* o = f.engine->Instantiate(*t, {5, 0, 0}, Quaternion::Identity());
  auto* link = o->GetComponent<Link>();
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->count, 3);
  ASSERT_TRUE(link->other);
  EXPECT_EQ(link->other->name, "B");
  EXPECT_FALSE(link->other->IsActiveSelf());
  // The pair is placed at x = 5 and B is expected at 6, so B's offset of 1 is added to the
  // position given to Instantiate.
  EXPECT_NEAR(link->other->GetPosition().x, 6, 1e-5);
  EXPECT_EQ(f.engine->GetResources().LoadTemplate("Prefabs/Missing"), nullptr);
}

TEST(Content, BadFilesNameTheFileAndThePlace) {
  FixtureEngine f;
  struct Case {
    const char* scene;
    const char* expected[2];
  } cases[] = {
      {"BadField", {"Scenes/BadField.json", "fieldOfView: expected a number"}},
      {"BadJson", {"Scenes/BadJson.json:3:", "not valid JSON"}},
      {"Nowhere", {"no scene \"Nowhere\"", "Scenes/Nowhere.json"}},
      // A key of the wrong JSON type is named like any bad value, in scenes and in templates.
      {"BadName", {"Scenes/BadName.json: objects[1]: ", "\"name\" is a string, found 7"}},
      {"BadTemplateName", {"Prefabs/BadName.json: ", "\"name\" is a string, found [\"Car\"]"}},
      {"BadTemplatePath", {"Scenes/BadTemplatePath.json: objects[0]: ", "\"template\" is a string, found 3"}},
      {"BadCount", {"Scenes/BadCount.json: L.components[0](Test.Link).count: ", "integer out of range: 99999999999"}},
      // A long value is cut and its control bytes escaped.
      {"LongValue", {"count: expected an integer, found \"\\u001b[2Jxxxx", "\u2026(211 bytes)"}},
  };
  for (auto& c : cases) {
    try {
      f.engine->Scenes().LoadScene(c.scene);
      // Reaching this line means that no exception came. ADD_FAILURE notes it and goes on, so one
      // bad case does not hide the ones after it.
      ADD_FAILURE() << c.scene << " loaded";
    } catch (const ContentError& e) {
      for (const char* part : c.expected) EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
  }
  // An asynchronous load reports the same error on its operation.
  auto op = f.engine->Scenes().LoadSceneAsync("BadField");
  f.engine->StepFrames(1);
  // A failed load counts as done as well, so isDone alone does not mean that the scene exists;
  // error has to be read too.
  EXPECT_TRUE(op->isDone);
  EXPECT_NE(op->error.find("fieldOfView"), std::string::npos);
}

TEST(Content, AResourcePathWithANulByteIsRefused) {
  FixtureEngine f;
  // The length is given because the constructor would otherwise stop at the NUL: 12 characters for
  // Prefabs/Pair, 1 for the NUL and 5 for .json make 18.
  const std::string path("Prefabs/Pair\0.json", 18);
  // The plus turns each captureless lambda into a plain function pointer. Two lambdas have two
  // different types, and the braced list needs one.
  for (auto load : {+[](Resources& r, const std::string& p) { (void)r.LoadTemplate(p); },
                    +[](Resources& r, const std::string& p) { (void)r.LoadText(p); }}) {
    try {
      load(f.engine->GetResources(), path);
      ADD_FAILURE() << "loaded";
    } catch (const ContentError& e) {
      EXPECT_EQ(std::string(e.what()), "the resource path \"Prefabs/Pair\\x00.json\" holds a NUL byte");
    }
  }
}

TEST(Content, ParsedTemplatesOutliveAnUnloadWithinTheBudget) {
  FixtureEngine f;
  Resources& r = f.engine->GetResources();
  auto load = [&] {
    auto t = r.LoadTemplate("Prefabs/Pair");
    ASSERT_TRUE(t);
    f.engine->Instantiate(*t);
  };
  load();
  size_t parses = r.TemplateParses();
  r.UnloadUnusedAssets();
  load();
  EXPECT_EQ(r.TemplateParses(), parses);  // still parsed
  r.SetTemplateBudget(0);
  r.UnloadUnusedAssets();
  load();
  EXPECT_EQ(r.TemplateParses(), parses + 1);  // over the budget: dropped and read again
}

namespace {
struct Spawner : Component {
  TemplateRef what;
  static void Describe(Fields<Spawner>& f) { f("what", &Spawner::what); }
};

void Write(const std::string& root, const std::string& relative, const std::string& text) {
  std::filesystem::path p = std::filesystem::path(root) / relative;
  // An ofstream does not create missing folders, so they come first; folders that exist already
  // are no error. The unnamed stream below closes at the end of its statement, so the text is
  // written out when Write returns.
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
}
}  // namespace

TEST(Content, AskingForASceneParsesItAndWhatItNamesSoTheLoadFrameOnlyBuilds) {
  TypeRegistry::Global().Register<Spawner>("Test.Spawner");
  TestSupport::TempDir content;
  Write(content.Path(), "Scenes/Level.json",
        R"({"objects": [{"template": "Prefabs/Kit/Placed"},
                        {"name": "spawner", "components": [{"type": "Test.Spawner", "what": "Prefabs/Kit/Spawned"}]}]})");
  Write(content.Path(), "Prefabs/Kit/Placed.json", R"({"name": "placed", "children": [{"template": "Prefabs/Kit/Inner"}]})");
  Write(content.Path(), "Prefabs/Kit/Inner.json", R"({"name": "inner"})");
  Write(content.Path(), "Prefabs/Kit/Spawned.json", R"({"name": "spawned"})");
  Write(content.Path(), "Prefabs/Kit/Cars/Red.json", R"({"name": "red"})");
  Write(content.Path(), "Prefabs/Kit/Broken.json", R"({"name": )");
  EngineOptions o;
  o.contentDir = content.Path();
  Engine engine(std::move(o));
  Resources& r = engine.GetResources();

  auto op = engine.Scenes().LoadSceneAsync("Level");
  EXPECT_EQ(r.TemplateParses(), 4u);  // the scene, the placed template, the one inside it, the field's
  engine.StepFrames(1);
  ASSERT_TRUE(op->isDone);
  EXPECT_TRUE(op->error.empty()) << op->error;
  EXPECT_EQ(r.TemplateParses(), 4u);
  EXPECT_NE(engine.Scenes().GetSceneByName("Level"), nullptr);

  // A level's folder: what is not parsed yet, subfolders too; a broken file is left to its load.
  r.PrepareTemplates("Prefabs/Kit");
  // Of the folder's files, Placed, Inner and Spawned were parsed with the scene, so only Cars/Red
  // adds to the count: 4 + 1 = 5. Broken adds nothing and does not make PrepareTemplates throw.
  EXPECT_EQ(r.TemplateParses(), 5u);
  size_t parses = r.TemplateParses();
  ASSERT_TRUE(r.LoadTemplate("Prefabs/Kit/Cars/Red"));
  EXPECT_EQ(r.TemplateParses(), parses);
  EXPECT_THROW(r.LoadTemplate("Prefabs/Kit/Broken"), ContentError);
}

TEST(Content, AMalformedSceneAskedForFailsInItsLoadWithTheFileNamed) {
  TestSupport::TempDir content;
  // The text stops inside the array, so it cannot be parsed. LoadSceneAsync still returns an
  // operation, and the failure is read from that after the step.
  Write(content.Path(), "Scenes/Bad.json", R"({"objects": [)");
  EngineOptions o;
  o.contentDir = content.Path();
  Engine engine(std::move(o));
  engine.GetLog().SetSink([](LogLevel, const std::string&) {});
  auto op = engine.Scenes().LoadSceneAsync("Bad");
  engine.StepFrames(1);
  ASSERT_TRUE(op->isDone);
  EXPECT_NE(op->error.find("Bad.json"), std::string::npos) << op->error;
  EXPECT_EQ(engine.Scenes().GetSceneByName("Bad"), nullptr);
}
