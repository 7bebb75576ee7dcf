#pragma once
// The application object: the ordered level list, which levels are finished, the current
// level's position, the level collection, cash, bonus stamina and the save file "game.bin".
// One per running engine (GameApplication::Instance()).
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/application/LevelCollection.h"
#include "core/application/LevelHash.h"
#include "core/application/SaveFile.h"
#include "core/ini/Ini.h"
#include "core/localization/ContextTextTree.h"
#include "core/localization/Localization.h"



// Economy numbers (cash amounts, stamina plays); "Data/game_params" replaces these defaults
// at start-up.
struct GameParams {
  int levelCash = 100;
  int levelVideoCashMultiplier = 3;
  int shopVideoCash = 300;
  int cashPerNote = 10;
  int bonusStamina = 3;
  int bonusStaminaRefillCash = 500;
};

class GameApplication {
 public:
  GameApplication();
  // The instance of the running engine, created on first use.
  static GameApplication& Instance();
  // The instance if one exists.
  static GameApplication* Find();

  // Raised once when enough levels are finished for push notifications.
  std::vector<std::function<void()>> InitPushEvent;
  int PushNotificationMinLevel = 5;
  bool hasRegisteredPN = false;
  int AdsMinLevel = 3;
  bool DisableNativeAds = true;
  bool hasSetupAdNetworks = false;
  std::shared_ptr<LevelCollection> levelCollection;
  int RateLevel = 15;
  int PlayApartLevel = 10;
  bool hasShownPlayApart = false;
  bool hasAds = false;
  std::set<LevelHash> savedLevelHashes;
  Platform::Component* game = nullptr;  // the session controller, set by it at start-up
  std::unique_ptr<std::vector<std::string>> levelList;  // absent until a configuration arrives
  std::vector<LevelHash> levelHashList;
  std::vector<int> levelIndices;
  int startLevelNumber = 1;
  int levelIndexPos = 0;
  int numPlayedLevels = 0;
  bool isDebugMode = false;
  // The remote configuration's debug code as a salted hash ("" when none): the code itself is
  // never kept, only recognised.
  std::string debugCodeHash;
  // Takes the configuration's debug code, in clear or already as a salted hash.
  void SetDebugCode(const std::string& code);
  bool HasDebugCode() const { return !debugCodeHash.empty(); }
  // True when the entered text is the configured debug code.
  bool MatchesDebugCode(const std::string& entered) const;
  bool IsDebugMode() const { return isDebugMode; }
  // Debug mode for the rest of the run (only the first call acts): the HUD's debug button,
  // adverts off, the test level cleared, and the debug console as the object "Terminal" with
  // the game's commands (the component type "Terminal" registers them).
  void EnableDebugMode();
  // The debug console's object, or null before debug mode.
  Platform::GameObject* GetTerminal() const { return terminal.Get(); }
  Platform::Handle<Platform::GameObject> terminal;
  bool isAtTestLevel = false;
  std::string testLevelName;
  int testLevelNumber = -1;
  // Set by goto while a test level is played: the level that ends next is that test level,
  // so the regular position stays where it is.
  bool leavingTestLevel = false;
  bool IsAtTestLevel() const { return !testLevelName.empty(); }
  void ClearTestLevel();
  // Forgets every finished level, the cash and the owned items, saves and rebuilds the list.
  void ForgetProgress();
  int cashAmount = 0;
  int bonusActiveStamina = 0;
  std::set<LevelHash> savedItemHashes;
  // The reader of the data tables: "#" comments, "{name}" sections.
  Ini::Reader parser{DataTableSyntax()};
  GameParams params;
  // Reads the shop catalogue during Init, after the game parameters (the catalogue sets it).
  std::function<void()> initShop;
  // Names of the active shop item of every category (the shop catalogue fills this).
  std::function<std::vector<std::string>()> activeShopItems;

  // Start-up: culture, frame rate, tables, level collection, save file. A broken or missing
  // game-parameter table throws Ini::Error naming the file: the game cannot start without it.
  void Init();
  // The markers of the data tables and language files.
  static Ini::Syntax DataTableSyntax() { return Ini::Syntax{"#", "{", "}"}; }
  // Reads "Data/game_params" into params; throws Ini::Error.
  void InitGameParams();
  // The six parameters of a parsed game-parameter table (global keys, all required).
  static GameParams ReadGameParams(const Ini::Document& doc);
  int GetLevelCash() const { return params.levelCash; }
  int GetLevelVideoCashMultiplier() const { return params.levelVideoCashMultiplier; }
  int GetCashPerNote() const { return params.cashPerNote; }
  int GetBonusStamina() const { return params.bonusStamina; }
  int GetBonusStaminaRefillCash() const { return params.bonusStaminaRefillCash; }
  int GetShopVideoCash() const { return params.shopVideoCash; }
  bool IsInitialised() const { return initialised; }
  // A routine step: true once the level list has arrived.
  bool HasData() const { return levelList != nullptr; }
  void GenerateLevelList(std::vector<std::string> list);
  void UpdateLevelList();
  static LevelHash GetHash(const std::string& name) { return LevelHash::Of(name); }
  // Scene name and data text registered for a level name (unregistered: the name, no data).
  void GetLevelData(const std::string& name, std::string& sceneName, Platform::TextRef& data);

  bool HasLevelList() const { return levelList != nullptr; }
  bool HasUnplayedLevel() const { return !levelIndices.empty(); }
  void BeginLevel() { levelIndexPos = 0; }
  std::string GetLevelName() const;
  int GetLevelIndex() const;
  int GetLevelNumber() const;
  bool IsAtEndLevel() const;
  bool NextLevel();
  void RegisterPN();
  bool HasShownPlayApart() const { return hasShownPlayApart; }
  void MarkShownPlayApart();

  int GetCashAmount() const { return cashAmount; }
  void AddCash(int value, bool saveToDisk);
  // Credits a won level's cash and marks the current level finished in one write of the save
  // file, so a process killed on the result screen neither replays nor pays the level twice.
  void CreditLevelCash(int value);
  int GetBonusActiveStamina() const { return bonusActiveStamina; }
  bool DecBonusActiveStamina();
  void FillBonusActiveStamina();

  void TurnOnAds();
  void SetupAdNetworks() { hasSetupAdNetworks = true; }
  bool HasSetupAdNetworks() const { return hasSetupAdNetworks; }

  // Writes game.bin at once (atomically, flushed); a write of the very bytes the file already
  // got from this run is skipped (finishing a credited level changes nothing more).
  void SaveData();
  void LoadData();
  // Marks a shop item owned; saves when asked. Returns whether it was newly owned.
  bool SaveShopItemData(const std::string& itemName, bool saveToDisk);
  bool IsShopItemOwned(const std::string& itemName) const { return savedItemHashes.count(GetHash(itemName)) != 0; }
  std::string SavePath() const;

  // Languages: the list, the current language's font and text ids, the flags. Its strings are
  // under the data-binding tree's node "s", so labels showing "[/s.TEXT_ID]" follow a switch.
  Localization localization;
  void InitLocalization() { localization.InitLocalization(); }
  void LoadLanguage(int index) { localization.LoadLanguage(index); }
  void LoadLanguage(const std::string& code) { localization.LoadLanguage(code); }
  int GetLanguageIndex() const { return localization.GetLanguageIndex(); }
  std::string GetLanguageName() const { return localization.GetLanguageName(); }
  std::string GetLanguageName(int index) const { return localization.GetLanguageName(index); }
  const FontData& GetFont() const { return localization.GetFont(); }
  std::string GetFontMaterial(const std::string& name) const { return localization.GetFontMaterial(name); }
  std::string GetLanguageSprite() const { return localization.GetLanguageSprite(); }
  std::string GetLanguageSprite(int index) const { return localization.GetLanguageSprite(index); }
  std::string GetRandomTextId(const std::string& startTextId, const std::string& endTextId) {
    return localization.GetRandomTextId(startTextId, endTextId);
  }
  std::string GetLocalizedText(const std::string& templ) { return localization.GetLocalizedText(templ); }
  static std::string LocalizedTextPreprocess(const std::string& text) { return ::LocalizedTextPreprocess(text); }

 private:
  ContextTextTree localizedText;
  bool initialised = false;
};


