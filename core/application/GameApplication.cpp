/*
 * Keeps a player's progress through an ordered level list, with cash, owned items and bonus
 * stamina, and carries it between runs in one save file. Init comes first: it prepares parameters,
 * shop, texts and level collection, then LoadData fills in the progress. The level list arrives
 * separately through GenerateLevelList, which filters it against savedLevelHashes. A level is
 * found in two steps: levelIndexPos picks an entry of levelIndices, and that entry is a position
 * in both levelList and levelHashList. SaveData writes the whole progress as one snapshot,
 * whichever part changed.
 */
#include "core/application/GameApplication.h"

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <locale>
#include <stdexcept>

#include "binding/context/Context.h"
#include "core/application/LevelProgress.h"
#include "core/services/Services.h"
#include "platform/engine/Engine.h"
#include "platform/crypto/Crypto.h"
#include "platform/storage/Files.h"
#include "platform/storage/SaveWriter.h"



namespace {
Platform::Log& AppLog() { return Platform::Engine::Current().GetLog(); }
}  // namespace

GameApplication::GameApplication() = default;

GameApplication& GameApplication::Instance() { return Platform::Engine::Current().Singleton<GameApplication>(); }

// Creates nothing, unlike Instance(), and gives null when no engine is running.
GameApplication* GameApplication::Find() {
  Platform::Engine* e = Platform::Engine::CurrentOrNull();
  return e ? e->FindSingleton<GameApplication>() : nullptr;
}

void GameApplication::Init() {
  // Numbers are parsed and printed with "." decimals whatever the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  // C++ streams take the global locale when they are constructed, so this has to run before any
  // stream that reads or writes numbers is made.
  std::locale::global(std::locale::classic());
  auto& engine = Platform::Engine::Current();
  engine.targetFrameRate = 60;
  hasShownPlayApart = engine.Prefs().GetInt("PLAY_APART", 0) != 0;
  InitGameParams();
  if (initShop) initShop();
  // The data-binding tree exists before the strings are loaded into its node "s".
  Binding::Context::Init();
  localization.SetTextTree(&localizedText);
  localization.InitLocalization();
  try {
    levelCollection = LoadLevelCollection(engine.GetResources(), "LevelCollection");
  } catch (const std::exception& e) {
    AppLog().Error(std::string("[GameApplication] level collection: ") + e.what());
  }
  // A failed load is only logged, so an empty collection stands in and GetLevelData falls back to
  // using level names as scene names.
  if (!levelCollection) levelCollection = std::make_shared<LevelCollection>();
  levelCollection->Init();
  // Needs the parameters for the default stamina and the shop's activeShopItems callback, so it
  // cannot move above those steps.
  LoadData();
  localization.LoadLanguageSpriteMap();
  initialised = true;
}

GameParams GameApplication::ReadGameParams(const Ini::Document& doc) {
  GameParams p;
  p.levelCash = doc.global.GetInt("levelCash");
  p.levelVideoCashMultiplier = doc.global.GetInt("levelVideoCashMultiplier");
  p.shopVideoCash = doc.global.GetInt("shopVideoCash");
  p.cashPerNote = doc.global.GetInt("cashPerNote");
  p.bonusStamina = doc.global.GetInt("bonusStamina");
  p.bonusStaminaRefillCash = doc.global.GetInt("bonusStaminaRefillCash");
  return p;
}

// params is assigned only after both parsing and reading succeed; an exception on the way leaves
// the earlier values whole.
void GameApplication::InitGameParams() {
  auto& resources = Platform::Engine::Current().GetResources();
  auto text = resources.LoadText("Data/game_params");
  if (!text) throw Ini::Error("no game parameters: " + resources.FilePath("Data/game_params") + ".ini is missing");
  params = ReadGameParams(parser.Parse(text->text, text->file));
}

void GameApplication::GenerateLevelList(std::vector<std::string> list) {
  // Keep the current level by name: finished levels drop out of the unfinished list, so the
  // old position would name a later level.
  std::string current;
  // Without an old list, or with a position outside levelIndices, there is no level to keep and
  // levelIndexPos stays as it was.
  bool keep = levelList && levelIndexPos >= 0 && levelIndexPos < static_cast<int>(levelIndices.size());
  if (keep) current = GetLevelName();
  // A level whose cash the result screen has credited is already saved as finished, but it is
  // still the current one until the player goes on: it keeps its place in the rebuilt list.
  const LevelHash currentHash = GetHash(current);
  const bool credited = keep && savedLevelHashes.erase(currentHash) > 0;
  levelList = std::make_unique<std::vector<std::string>>(std::move(list));
  UpdateLevelList();
  // Goes back in only after the filtering, so the level still has its entry in levelIndices while
  // the next save records it as finished.
  if (credited) savedLevelHashes.insert(currentHash);
  if (keep) {
    // If the new list no longer has the current level among its entries, play resumes at the first
    // one.
    levelIndexPos = 0;
    for (size_t p = 0; p < levelIndices.size(); ++p)
      if ((*levelList)[static_cast<size_t>(levelIndices[p])] == current) {
        levelIndexPos = static_cast<int>(p);
        break;
      }
  }
}

// Rebuilds the lookup tables but leaves levelIndexPos alone, so after a call the same position may
// name another level. GenerateLevelList corrects the position itself.
void GameApplication::UpdateLevelList() {
  if (!levelList) {
    levelHashList.clear();
    levelIndices.clear();
    return;
  }
  LevelListProgress p = FilterLevelList(*levelList, savedLevelHashes);
  levelHashList = std::move(p.hashes);
  levelIndices = std::move(p.indices);
  numPlayedLevels = p.numPlayedLevels;
  startLevelNumber = p.startLevelNumber;
}

void GameApplication::GetLevelData(const std::string& name, std::string& sceneName, Platform::TextRef& data) {
  const LevelItem* item = levelCollection ? levelCollection->GetItem(name) : nullptr;
  if (item) {
    sceneName = item->scene;
    data = item->data;
  } else {
    sceneName = name;
    // Cleared so that a caller reusing its variable does not keep the previous level's data.
    data = {};
  }
}

std::string GameApplication::GetLevelName() const {
  if (isDebugMode && !testLevelName.empty()) return testLevelName;
  if (levelIndexPos < 0 || !levelList || levelList->empty()) return "";
  // Past the last unfinished level the name stays that of the list's final level instead of
  // becoming empty.
  if (levelIndexPos >= static_cast<int>(levelIndices.size())) return levelList->back();
  return (*levelList)[static_cast<size_t>(levelIndices[static_cast<size_t>(levelIndexPos)])];
}

// The 1-based place in the full list, finished levels included: with levelIndices {3, 5} and
// position 1 the result is 6. A test level or a missing list gives -1.
int GameApplication::GetLevelIndex() const {
  if (isDebugMode && !testLevelName.empty()) return -1;
  if (levelIndexPos < 0 || !levelList || levelList->empty()) return -1;
  if (levelIndexPos >= static_cast<int>(levelIndices.size())) return static_cast<int>(levelList->size());
  return levelIndices[static_cast<size_t>(levelIndexPos)] + 1;
}

int GameApplication::GetLevelNumber() const {
  if (isDebugMode && !testLevelName.empty()) return testLevelNumber;
  // Counts on from the number the filtering supplied: position 2 with startLevelNumber 4 is level
  // 6.
  if (levelIndexPos < static_cast<int>(levelIndices.size())) return levelIndexPos + startLevelNumber;
  return levelList ? static_cast<int>(levelList->size()) : 0;
}

// Also true when levelIndices is empty, since position 0 is then compared with -1.
bool GameApplication::IsAtEndLevel() const { return levelIndexPos >= static_cast<int>(levelIndices.size()) - 1; }

// Ends the level being played and moves on; the result tells whether a level is left to play.
// levelIndices is not rebuilt on a normal step, so the remaining positions stay valid.
bool GameApplication::NextLevel() {
  int count = static_cast<int>(levelIndices.size());
  if (isDebugMode) {
    // A test level is played beside the list: finishing it leaves the regular position alone,
    // otherwise the regular level there would count as finished without being played.
    bool finishedTestLevel = isAtTestLevel || leavingTestLevel;
    leavingTestLevel = false;
    if (isAtTestLevel) {
      ClearTestLevel();
    } else if (!testLevelName.empty()) {
      // A test level was chosen while a regular one was played: the test level comes next, and the
      // code below still finishes the regular one.
      isAtTestLevel = true;
    }
    if (finishedTestLevel) return levelIndexPos < count;
    // Debug mode loops: with 4 entries, finishing position 3 wipes the finished levels, saves, and
    // starts again at 0. The hashes must be cleared before the rebuild, or the finished levels
    // would stay filtered out.
    if (levelIndexPos >= count - 1) {
      levelIndexPos = 0;
      savedLevelHashes.clear();
      SaveData();
      UpdateLevelList();
      return true;
    }
  }
  if (levelIndexPos >= count) return false;
  int p = levelIndexPos;
  levelIndexPos = p + 1;
  // A negative position means no level was being played, so moving from -1 to 0 marks nothing
  // finished. With 3 entries, finishing position 2 saves that level, moves to 3 and returns false.
  if (p >= 0) {
    savedLevelHashes.insert(levelHashList[static_cast<size_t>(levelIndices[static_cast<size_t>(p)])]);
    SaveData();
  }
  RegisterPN();
  return levelIndexPos < count;
}

void GameApplication::ClearTestLevel() {
  isAtTestLevel = false;
  leavingTestLevel = false;
  testLevelName = "";
  testLevelNumber = -1;
}

// Bonus stamina and levelIndexPos keep their values; LoadData adds the active shop items again on
// its next run.
void GameApplication::ForgetProgress() {
  savedLevelHashes.clear();
  cashAmount = 0;
  savedItemHashes.clear();
  SaveData();
  UpdateLevelList();
}

void GameApplication::EnableDebugMode() {
  if (isDebugMode) return;
  if (auto* hud = Services::Get<Services::IHUD>()) hud->ShowDebugButton();
  // Set before the remaining steps, so a repeated call returns at the top and no second console is
  // created.
  isDebugMode = true;
  if (auto* ads = Services::Get<Services::IAdMediation>()) ads->TurnOffAds();
  ClearTestLevel();
  Platform::Engine& e = Platform::Engine::Current();
  Platform::GameObject* t = e.CreateGameObject("Terminal");
  e.DontDestroyOnLoad(t);  // the console lives as long as the run, like the application
  terminal = t;
  if (const Platform::TypeInfo* type = Platform::TypeRegistry::Global().Find("Terminal"))
    t->AddComponentOfType(*type);
  else
    AppLog().Error("[Debug] no \"Terminal\" component is registered: the console has no commands");
  AppLog().Info("[Debug] debug mode on");
}

void GameApplication::RegisterPN() {
  // Levels finished before the last rebuild count together with those passed since: 3 played plus
  // position 2 reaches a minimum of 5.
  if (hasRegisteredPN || levelIndexPos + numPlayedLevels < PushNotificationMinLevel) return;
  // Set before the callbacks run, so one that leads back here does not raise the event twice.
  hasRegisteredPN = true;
  for (auto& f : InitPushEvent)
    if (f) f();
}

void GameApplication::MarkShownPlayApart() {
  hasShownPlayApart = true;
  Platform::Engine::Current().Prefs().SetInt("PLAY_APART", 1);
}

void GameApplication::AddCash(int value, bool saveToDisk) {
  if (value == 0) return;
  // 64-bit sum clamped to what the file's signed 32-bit field holds.
  int64_t sum = static_cast<int64_t>(cashAmount) + value;
  // Spending more than is there stops at zero: 50 with a value of -80 gives 0, not -30.
  cashAmount = static_cast<int>(std::clamp<int64_t>(sum, 0, INT32_MAX));
  if (saveToDisk) SaveData();
}

// An empty code removes the stored hash, which makes HasDebugCode false. Text already in salted
// form is kept unchanged, because hashing it again would make the hash stand for that text instead
// of the code.
void GameApplication::SetDebugCode(const std::string& code) {
  if (code.empty())
    debugCodeHash.clear();
  else
    debugCodeHash = Platform::IsSaltedHash(code) ? code : Platform::SaltedHash(code);
}

bool GameApplication::MatchesDebugCode(const std::string& entered) const {
  return !entered.empty() && Platform::MatchesSaltedHash(debugCodeHash, entered);
}

void GameApplication::CreditLevelCash(int value) {
  // A test level of debug mode is played beside the list (see NextLevel): its cash leaves the
  // regular level where the position stands unfinished.
  bool testLevel = isDebugMode && (isAtTestLevel || leavingTestLevel);
  if (!testLevel && levelIndexPos >= 0 && levelIndexPos < static_cast<int>(levelIndices.size()))
    savedLevelHashes.insert(levelHashList[static_cast<size_t>(levelIndices[static_cast<size_t>(levelIndexPos)])]);
  // Saving is left to the next line because AddCash returns early for 0, and a level won without
  // cash must still be stored as finished.
  AddCash(value, false);
  SaveData();
}

bool GameApplication::DecBonusActiveStamina() {
  if (bonusActiveStamina <= 0) return false;
  --bonusActiveStamina;
  SaveData();
  return true;
}

void GameApplication::FillBonusActiveStamina() {
  // Compares for equality, so a count above the configured amount is lowered to it: 5 becomes 3
  // when bonusStamina is 3.
  if (bonusActiveStamina == params.bonusStamina) return;
  bonusActiveStamina = params.bonusStamina;
  SaveData();
}

void GameApplication::TurnOnAds() {
  if (hasAds) return;
  // Recorded even in debug mode, where the advert service is not called; later calls then return
  // at the top.
  hasAds = true;
  if (!isDebugMode)
    if (auto* ads = Services::Get<Services::IAdMediation>()) ads->TurnOnAds();
}

std::string GameApplication::SavePath() const {
  return Platform::JoinPath(Platform::Engine::Current().DataFolder(), SAVED_FILE_NAME);
}

void GameApplication::SaveData() {
  SaveContents c{savedLevelHashes, cashAmount, savedItemHashes, bonusActiveStamina};
  // LoadData makes the same test, so such a run neither reads nor writes progress.
  if (Platform::Engine::Current().DataFolder().empty()) return;  // an in-memory run (tools)
  std::string bytes;
  try {
    bytes = EncodeSave(c);
  } catch (const std::length_error& e) {
    // The previous file stays: a wrapped count would load as a different game.
    AppLog().Error("[Exception Catched] " + SavePath() + " not saved: " + e.what());
    return;
  }
  // Off the frame; the same bytes again (a level credited, then finished) cost no second write.
  Platform::SaveWriter::Write(SavePath(), std::move(bytes));
}

void GameApplication::LoadData() {
  savedLevelHashes.clear();
  cashAmount = 0;
  savedItemHashes.clear();
  // The defaults are set before reading, so a missing or unreadable file leaves a complete
  // starting state.
  bonusActiveStamina = params.bonusStamina;
  if (!Platform::Engine::Current().DataFolder().empty()) {
    std::string error;
    bool missing = false;
    // A missing file is the normal first run and passes silently; a file that exists but cannot be
    // read is logged.
    auto bytes = Platform::ReadInputFile(SavePath(), MAX_SAVE_FILE_BYTES, "a save file", &error, &missing);
    if (!bytes && !missing) {
      // Played from the defaults, and the next save replaces what is there: the player hears why.
      AppLog().Error("[Exception Catched] " + error + "; the progress starts again and the next save replaces it");
    } else if (bytes) {
      SaveReadResult r;
      // The stamina default goes in as an argument, to stand when the file ends before that field.
      SaveContents c = LoadSave(*bytes, bonusActiveStamina, r);
      savedLevelHashes = c.levels;
      cashAmount = c.cash;
      savedItemHashes = c.items;
      bonusActiveStamina = c.stamina;
      if (!r.complete)
        AppLog().Error("[Exception Catched] " + SavePath() + ": " + r.error + " (byte " + std::to_string(r.stoppedAt) +
                       "); the rest keeps its default");
    }
  }
  // Items are added without saving and written once at the end. On a first run the owned set is
  // empty, so an active item causes the file to be created here.
  bool added = false;
  if (activeShopItems)
    for (auto& name : activeShopItems()) added |= SaveShopItemData(name, false);
  if (added) SaveData();
}

bool GameApplication::SaveShopItemData(const std::string& itemName, bool saveToDisk) {
  // The set ignores a duplicate, so an item already owned returns false and causes no write.
  bool added = savedItemHashes.insert(GetHash(itemName)).second;
  if (added && saveToDisk) SaveData();
  return added;
}


