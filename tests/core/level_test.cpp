#include <gtest/gtest.h>

#include <functional>

#include "core/level/Level.h"
#include "core/level/Pool.h"
#include "core/leveldata/LevelData.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

namespace {
std::vector<std::string>* events = nullptr;
void Note(const std::string& s) {
  if (events) events->push_back(s);
}

class TLevel;
class TItem : public Base::LevelItemGeneric<TLevel, TItem> {
 public:
  std::string id;
  int deleteAtUpdate = -1;  // marks itself deleted in its n-th update
  bool spawnOnFirstUpdate = false;
  int updates = 0;
  void BeginLevel() override {
    LevelItemGeneric::BeginLevel();
    Note("begin " + id);
  }
  void EndLevel() override {
    LevelItemGeneric::EndLevel();
    Note("end " + id);
  }
  void UpdateLevel(float) override;
  void FixedUpdateLevel(float) override { Note("fixed " + id); }
  void LateUpdateLevel(float) override { Note("late " + id); }
  void ProcessPointerDown(PointerEventData&) override { Note("press " + id); }
};

class TLevel : public Base::LevelGeneric<TLevel, TItem> {
 public:
  void OnCreated() override {
    SetTemplatePath("Prefabs/Sample");
    LevelGeneric::OnCreated();
  }
  void LoadData(const std::vector<std::string>& words, int count) override {
    Note("data " + std::to_string(count));
    for (int i = 0; i < count; ++i) {
      TItem* it = MakeItem(words[static_cast<size_t>(i)]);
      AddItem(it);
    }
  }
  TItem* MakeItem(const std::string& id) {
    auto* it = Engine::Current().CreateGameObject(id)->AddComponent<TItem>();
    it->id = id;
    return it;
  }
};

void TItem::UpdateLevel(float) {
  ++updates;
  Note("update " + id);
  if (updates == deleteAtUpdate) Delete();
  if (spawnOnFirstUpdate && updates == 1) GetLevel()->AddItem(GetLevel()->MakeItem(id + "+"));
}

struct LevelFixture {
  TestSupport::TestEngine t;
  std::vector<std::string> log;
  TLevel* level;
  LevelFixture() {
    events = &log;
    level = t->CreateGameObject("level")->AddComponent<TLevel>();
  }
  ~LevelFixture() { events = nullptr; }
};
}  // namespace

TEST(LevelData, ReaderNamesTheTokenAndTheExpectation) {
  std::vector<std::string> t{"none", "6", "x"};
  LevelData::Reader r(t, "Levels/X", 3);
  EXPECT_EQ(r.Word("tutorial"), "none");
  EXPECT_EQ(r.Int("width"), 6);
  try {
    r.Int("height");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Levels/X: token 2 'x': expected an integer for height");
  }
  EXPECT_THROW(r.Word("more"), std::runtime_error);
  float f;
  EXPECT_TRUE(Base::ParseFloat("-1.25", f));
  EXPECT_FLOAT_EQ(f, -1.25f);
  EXPECT_FALSE(Base::ParseFloat("1,5", f));
  int i;
  EXPECT_FALSE(Base::ParseInt("1.0", i));
  // One sign at most: "+-12" is no number.
  struct SignCase {
    const char* text;
    bool ok;
    int value;
  } signs[] = {{"+12", true, 12}, {"-12", true, -12}, {"+-12", false, 0}, {"-+12", false, 0},
               {"+", false, 0},   {"--1", false, 0}};
  for (auto& c : signs) {
    int n = 0;
    float x = 0;
    EXPECT_EQ(Base::ParseInt(c.text, n), c.ok) << c.text;
    EXPECT_EQ(Base::ParseFloat(c.text, x), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(n, c.value);
      EXPECT_FLOAT_EQ(x, static_cast<float>(c.value));
    }
  }
  // A bad token is quoted short and with its control bytes escaped.
  std::vector<std::string> raw{std::string(5'000'000, '7') + "x", "[2J"};
  LevelData::Reader bad(raw, "Levels/Y", 2);
  for (int k = 0; k < 2; ++k) {
    try {
      bad.Int("width");
      ADD_FAILURE();
    } catch (const std::runtime_error& e) {
      std::string m = e.what();
      EXPECT_LT(m.size(), 200u) << m.substr(0, 200);
      EXPECT_EQ(m.find('\x1B'), std::string::npos) << m;
      if (k == 1) {
        EXPECT_EQ(m, "Levels/Y: token 1 '\\x1B[2J\\x07': expected an integer for width");
      }
    }
  }
}

TEST(Level, PlacedItemsBeginBeforeTheDataAndSpawnedOnesAfterInOrder) {
  LevelFixture f;
  f.level->MakeItem("placedA");
  f.level->MakeItem("placedB");
  auto text = std::make_shared<TextAsset>();
  text->text = "s1 s2";
  f.level->data = {"inline", text};
  f.level->BeginLevel(false);
  EXPECT_EQ(f.log, (std::vector<std::string>{"begin placedA", "begin placedB", "data 2", "begin s1", "begin s2"}));
  EXPECT_TRUE(f.level->processTouch);
}

TEST(Level, AnItemSpawnedBeforeTheBaseBeginIsAdoptedOnce) {
  // A level that spawns its car and then runs the base begin with automatic adoption on: the
  // car is among the scene's items, and must begin once and get one fixed step a step.
  LevelFixture f;
  f.level->MakeItem("placed");
  f.level->AddItem(f.level->MakeItem("spawned"));
  f.level->BeginLevel(false);
  EXPECT_EQ(f.log, (std::vector<std::string>{"begin spawned", "begin placed"}));
  ASSERT_EQ(f.level->levelItems.size(), 2u);
  f.log.clear();
  f.level->FixedUpdateLevel(0.02f);
  EXPECT_EQ(f.log, (std::vector<std::string>{"fixed spawned", "fixed placed"}));
}

TEST(Level, ItemsDeletedOrAddedDuringAnUpdateKeepTheListInOrder) {
  LevelFixture f;
  f.level->autoAddLevelItems = false;
  f.level->BeginLevel(false);
  for (const char* id : {"a", "b", "c"}) f.level->AddItem(f.level->MakeItem(id));
  f.level->levelItems[1]->deleteAtUpdate = 1;
  f.level->levelItems[0]->spawnOnFirstUpdate = true;
  Handle<GameObject> b = f.level->levelItems[1]->GetGameObject();
  f.log.clear();
  f.level->UpdateLevel(0.1f);  // b marks itself; a adds a+ beyond the pass
  f.level->UpdateLevel(0.1f);  // b is ended and destroyed, a+ updates for the first time
  f.t->StepFrames(1);
  f.level->UpdateLevel(0.1f);
  std::vector<std::string> expected{"update a", "begin a+", "update b", "update c",  // first pass
                                    "update a", "end b",    "update c", "update a+",  // second
                                    "update a", "update c", "update a+"};
  EXPECT_EQ(f.log, expected);
  EXPECT_FALSE(b);
  ASSERT_EQ(f.level->levelItems.size(), 3u);
  EXPECT_EQ(f.level->levelItems[2]->id, "a+");
}

TEST(Level, DestroyedItemsAreSkippedByEveryHook) {
  LevelFixture f;
  f.level->autoAddLevelItems = false;
  f.level->BeginLevel(false);
  TItem* a = f.level->MakeItem("a");
  f.level->AddItem(a);
  TItem* live = f.level->MakeItem("live");
  f.level->AddItem(live);
  f.log.clear();
  a->Delete();
  // Marked but not yet destroyed: the fixed-step and late passes must skip it.
  f.level->FixedUpdateLevel(0.02f);
  f.level->LateUpdateLevel(0.02f);
  f.level->Cleanup();  // destroys a, keeps it listed
  f.level->FixedUpdateLevel(0.02f);
  f.level->LateUpdateLevel(0.02f);
  EXPECT_EQ(f.log, (std::vector<std::string>{"fixed live", "late live", "fixed live", "late live"}));
  live->Delete();
  f.level->Cleanup();
  f.t->StepFrames(1);  // the items' memory is gone now
  f.log.clear();
  // Every pass runs again over the freed item: each must see that it is gone.
  f.level->FixedUpdateLevel(0.02f);
  f.level->LateUpdateLevel(0.02f);
  f.level->Cleanup();
  f.level->EndLevel(false);
  f.level->UpdateLevel(0.1f);
  EXPECT_TRUE(f.log.empty());
  EXPECT_TRUE(f.level->levelItems.empty());
}

TEST(Level, TouchesOnlyBetweenBeginAndEnd) {
  LevelFixture f;
  TItem* a = f.level->MakeItem("a");
  PointerEventData e;
  BaseEventData notPointer;
  a->OnPointerDown(e);
  f.level->BeginLevel(false);
  a->OnPointerDown(notPointer);
  a->OnPointerDown(e);
  f.level->EndLevel(false);
  a->OnPointerDown(e);
  EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "press a"), 1);
}

TEST(Level, RandomGroupsAndTemplates) {
  LevelFixture f;
  f.level->RegisterTemplateGroup("one", "Beacon");
  EXPECT_EQ(f.level->SpawnRandomGroupItem("missing", nullptr), nullptr);
  EXPECT_EQ(f.level->GetTemplate("Nothing"), nullptr);
  EXPECT_EQ(f.level->templateCache.count("Nothing"), 1u);  // misses are cached too
  // The sample beacon is not an item of this level type: spawning it as one is a content error.
  EXPECT_THROW(f.level->SpawnRandomGroupItem("one", nullptr), ContentError);
  GameObject* o = f.level->SpawnObject("Beacon", {1, 0, 2}, Quaternion::Identity(), nullptr);
  EXPECT_EQ(o->name, "Beacon");
  EXPECT_NEAR(o->GetPosition().z, 2, 1e-5);
}

TEST(Pool, ReusesIdleItemsLastInFirstOut) {
  struct P : Base::IPoolItem {
    int active = 0;
    void Active() override { ++active; }
    void Deactive() override { --active; }
  };
  Base::Pool<P> pool;
  int created = 0;
  pool.OnItemCreated = [&](P*) { ++created; };
  P* a = pool.GetItem();
  P* b = pool.GetItem();
  pool.ReturnItem(a);
  pool.ReturnItem(b);
  EXPECT_EQ(pool.GetItem(), b);
  EXPECT_EQ(pool.GetItem(), a);
  EXPECT_EQ(created, 2);
  EXPECT_EQ(a->active, 1);
}

// The kit's reader: each kind of read names the token, the file and what it expected.
TEST(LevelData, EachReadNamesWhatItExpectedAndBoundsComeFirst) {
  struct Case {
    const char* name;
    const char* text;
    std::function<void(LevelData::Reader&)> read;
    int tokenIndex;
    const char* message;
  } cases[] = {
      {"CountAboveItsBound", "50000 50000", [](LevelData::Reader& r) { r.Count("rows", 64); }, 0,
       "L: token 0 '50000': expected an integer from 0 to 64 for rows"},
      {"PositiveCountOfZero", "0", [](LevelData::Reader& r) { r.PositiveCount("width", 8); }, 0,
       "L: token 0 '0': expected an integer from 1 to 8 for width"},
      {"DecimalOutOfRange", "180.5", [](LevelData::Reader& r) { r.Decimal("fov", 1, 179); }, 0,
       "L: token 0 '180.5': expected a decimal number from 1 to 179 for fov"},
      {"DataEndsEarly", "1", [](LevelData::Reader& r) { r.Int("a"), r.Int("b"); }, 1,
       "L: token 1: expected b, but the data ends here"},
      {"TrailingToken", "1 2", [](LevelData::Reader& r) { r.Int("a"), r.End(); }, 1,
       "L: token 1 '2': expected the data to end here"},
      {"OneRecordTooMany", "a b c",
       [](LevelData::Reader& r) {
         for (size_t n = 0; r.NextRecord(n, 2, "cars"); ++n) r.Word("car");
       },
       2, "L: token 2 'c': expected at most 2 cars"},
      {"WholeTextFault", "x", [](LevelData::Reader& r) { r.Fail(-1, "no car"); }, -1, "L: no car"},
  };
  for (const Case& c : cases) {
    try {
      LevelData::ReadText(c.text, "L", [&](LevelData::Reader& r) { c.read(r); return 0; });
      ADD_FAILURE() << c.name << ": read without error";
    } catch (const LevelData::ParseError& e) {
      EXPECT_EQ(e.TokenIndex(), c.tokenIndex) << c.name;
      EXPECT_STREQ(e.what(), c.message) << c.name;
      EXPECT_EQ(e.File(), "L") << c.name;
    }
  }
}
