// The catalogue and the game manager's saved progress.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <map>
#include <string>

#include "game/data_provider.h"
#include "game/game_manager.h"
#include "game/pref_keys.h"
#include "mission/gameplay_scene.h"
#include "platform/core/content.h"
#include "platform/core/engine.h"
#include "platform/prefs/prefs.h"
#include "platform/trace/trace.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

// The catalogue's values are tuned in src/game/data_provider.cpp and the countdowns are checked against the bot in
// tests/mission_tuning_test.cpp; here the rules that hold whatever the figures: list order, a free first dog, a
// dearer dog never worse, rewards that grow along the list, and a story that tells the kind of mission its
// content file (content/missions/missionNN.json) plays.
TEST(CatalogueTest, TablesInListOrderWithIdsOneAboveTheirPosition) {
  auto dogs = DataProvider::GetVehiclesDataList();
  auto levels = DataProvider::GetLevelsDataList();
  ASSERT_EQ(dogs.size(), 4u);
  ASSERT_EQ(levels.size(), static_cast<size_t>(kMissionCount));
  for (size_t i = 0; i < dogs.size(); ++i) {
    EXPECT_EQ(dogs[i].Id, static_cast<int>(i) + 1);
    EXPECT_EQ(dogs[i].Name, "Dog" + std::to_string(i + 1));
    EXPECT_EQ(dogs[i].IsLocked, i != 0);
  }
  for (size_t i = 0; i < levels.size(); ++i) {
    EXPECT_EQ(levels[i].Id, static_cast<int>(i) + 1);
    EXPECT_EQ(levels[i].Name, "Level" + std::to_string(i + 1));
    EXPECT_EQ(levels[i].IsLocked, i != 0);
  }
}

TEST(CatalogueTest, DogsCostMoreAlongTheListAndAreNeverWorseForIt) {
  auto dogs = DataProvider::GetVehiclesDataList();
  ASSERT_FALSE(dogs.empty());
  EXPECT_EQ(dogs[0].Price, 0) << "the dog owned from the start costs nothing";
  for (const DogItem& d : dogs) {
    for (float stat : {d.SpeedPower, d.AttackPower, d.StaminaPower}) {
      EXPECT_GT(stat, 0.0f) << d.Name << ": a stat bar fills a share of its length";
      EXPECT_LE(stat, 1.0f) << d.Name;
    }
  }
  for (size_t i = 1; i < dogs.size(); ++i) {
    const DogItem& cheaper = dogs[i - 1];
    const DogItem& dearer = dogs[i];
    EXPECT_GT(dearer.Price, cheaper.Price) << dearer.Name;
    EXPECT_GE(dearer.SpeedPower, cheaper.SpeedPower) << dearer.Name;
    EXPECT_GE(dearer.AttackPower, cheaper.AttackPower) << dearer.Name;
    EXPECT_GE(dearer.StaminaPower, cheaper.StaminaPower) << dearer.Name;
  }
  // Winning every mission once pays for every dog: the shop never asks for more than the game can earn.
  int earnable = 0, prices = 0;
  for (const LevelItem& l : DataProvider::GetLevelsDataList()) earnable += l.MaxReward;
  for (const DogItem& d : dogs) prices += d.Price;
  EXPECT_LE(prices, earnable);
}

TEST(CatalogueTest, RewardsGrowAlongTheListAndEachStoryTellsItsMissionFilesKind) {
  // The menu's story for each kind a mission file names.
  const std::map<std::string, std::string> stories = {
      {"running", "criminal is running away, go catch him!"},
      {"planting", "man planting suspicious bag at the airport\n go get him!"},
      {"bag", "go search the suspicious bag and bring it\n back to the officer!"},
      {"killer", "criminal kill innocent guy, go get him before he escape!"},
      {"airplane", "airplane hijacked, go get the hijacker"}};
  auto levels = DataProvider::GetLevelsDataList();
  for (size_t i = 0; i < levels.size(); ++i) {
    const LevelItem& l = levels[i];
    EXPECT_GT(l.TimeSeconds, 0) << l.Name;
    EXPECT_GT(l.MaxReward, 0) << l.Name;
    if (i > 0) {
      EXPECT_GE(l.MaxReward, levels[i - 1].MaxReward) << l.Name << ": a later mission never pays less";
    }
    auto mission = Content::LoadJson(MissionFile(l.Id));
    ASSERT_TRUE(mission.has_value()) << MissionFile(l.Id);
    const std::string kind = mission->value("kind", "");
    ASSERT_TRUE(stories.count(kind)) << MissionFile(l.Id) << ": kind \"" << kind << "\"";
    char number[3];
    std::snprintf(number, sizeof number, "%02d", l.Id);
    EXPECT_EQ(l.Description, "MISSION " + std::string(number) + "\n " + stories.at(kind))
        << MissionFile(l.Id) << " is a " << kind << " mission";
    for (size_t p = l.Description.find('\n'); p != std::string::npos; p = l.Description.find('\n', p + 1))
      EXPECT_EQ(l.Description[p + 1], ' ') << "every line break is followed by one space";
  }
}

TEST(CatalogueTest, EachCallBuildsFreshRecordsWithTheCatalogueLocks) {
  auto first = DataProvider::GetLevelsDataList();
  first[4].IsLocked = false;
  EXPECT_TRUE(DataProvider::GetLevelsDataList()[4].IsLocked);
}

// A game manager on a fresh store in its own folder.
class GameManagerTest : public ::testing::Test {
 protected:
  void OpenStore() {
    Prefs::Install(PrefStore::Open(dir / "prefs.db"));
    ASSERT_NE(Prefs::Store(), nullptr);
  }
  void SetUp() override { OpenStore(); }
  void TearDown() override { Prefs::Uninstall(); }
  GameManager* StartManager() {
    auto* gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
    engine->Frame();  // Start
    return gm;
  }
  std::vector<bool> LevelLocks(GameManager* gm) {
    std::vector<bool> out;
    for (auto& l : gm->LevelsDataList) out.push_back(l.IsLocked);
    return out;
  }
  std::vector<bool> DogLocks(GameManager* gm) {
    std::vector<bool> out;
    for (auto& d : gm->DogsDataList) out.push_back(d.IsLocked);
    return out;
  }
  static std::vector<bool> OpenOnly(std::initializer_list<int> ids, int count) {
    std::vector<bool> out(static_cast<size_t>(count), true);
    for (int id : ids) out[static_cast<size_t>(id - 1)] = false;
    return out;
  }

  test::TempDir dir;
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
};

TEST_F(GameManagerTest, FirstRunOpensMissionOneAndFlushesItsKeys) {
  std::vector<std::string> events;
  int id = Trace::AddListener([&](const nlohmann::ordered_json& e) {
    std::string ev = e["ev"];
    if (ev == "pref") events.push_back("pref " + e["key"].get<std::string>() + "=" + e["value"].dump());
    if (ev == "flush") events.push_back("flush");
  });
  GameManager* gm = StartManager();
  Trace::RemoveListener(id);
  EXPECT_EQ(gm->Currency, 0);
  EXPECT_EQ(DogLocks(gm), OpenOnly({1}, 4));
  EXPECT_EQ(LevelLocks(gm), OpenOnly({1}, 15));
  EXPECT_EQ(events, (std::vector<std::string>{"pref Level1_isLocked=0", "pref Level1_earnedStars=0", "flush"}));
  EXPECT_EQ(GameManager::Instance(), gm);
  EXPECT_EQ(gm->SelectedLevel, nullptr);
  EXPECT_TRUE(gm->IsGameFirstLoop);
}

struct SavedCase {
  const char* name;
  std::vector<std::pair<std::string, int>> stored;
  std::vector<int> openLevels;
  std::vector<int> ownedDogs;
};

TEST_F(GameManagerTest, SavedStatesRestoreOnlyWhatTheRulesAllow) {
  const SavedCase cases[] = {
      {"only the mission-5 key: mission 2 still locked, so mission 1 alone", {{"Level5_isLocked", 0}}, {1}, {1}},
      {"the mission-2 key 0: every mission whose key is 0 opens",
       {{"Level2_isLocked", 0}, {"Level7_isLocked", 0}, {"Level9_isLocked", 3}},
       {1, 2, 7},
       {1}},
      {"a stored 2 for mission 2 counts as completed but keeps it locked",
       {{"Level2_isLocked", 2}, {"Level3_isLocked", 0}},
       {1, 3},
       {1}},
      {"only the dog-3 key", {{"Dog3_isLocked", 0}}, {1}, {1, 3}},
      {"a stored 2 for a dog counts as locked; dog 1 stays owned",
       {{"Dog2_isLocked", 2}, {"Dog1_isLocked", 1}},
       {1},
       {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Prefs::DeleteAll();
    for (auto& [k, v] : c.stored) Prefs::SetInt(k, v);
    GameManager* gm = StartManager();
    EXPECT_EQ(LevelLocks(gm), OpenOnly(std::initializer_list<int>(), 15).size() ? [&] {
      std::vector<bool> v(15, true);
      for (int id : c.openLevels) v[static_cast<size_t>(id - 1)] = false;
      return v;
    }() : std::vector<bool>{});
    std::vector<bool> dogs(4, true);
    for (int id : c.ownedDogs) dogs[static_cast<size_t>(id - 1)] = false;
    EXPECT_EQ(DogLocks(gm), dogs);
    Destroy(gm->gameObject());
    engine->Frame();
  }
}

TEST_F(GameManagerTest, CashChangesAreStoredAtOnceAndSaturateAtTheLimits) {
  Prefs::SetInt("FreeCash", 1000);
  Prefs::SetInt("_UpdatedVehicle", 2);
  GameManager* gm = StartManager();
  EXPECT_EQ(gm->Currency, 1000);
  EXPECT_EQ(gm->UpdatedDogIndex, 2);
  gm->IsVideoRewardEarned = false;
  gm->UpdateCurrencyStatus(-1000);
  EXPECT_EQ(gm->Currency, 0);
  EXPECT_EQ(Prefs::GetInt("FreeCash", -1), 0);
  EXPECT_TRUE(gm->IsVideoRewardEarned) << "a negative change raises the flag too";
  gm->UpdateCurrencyStatus(std::numeric_limits<int32_t>::max());
  gm->UpdateCurrencyStatus(15000);
  EXPECT_EQ(gm->Currency, std::numeric_limits<int32_t>::max()) << "saturates instead of wrapping negative";
  gm->UpdateCurrencyStatus(std::numeric_limits<int32_t>::min());
  gm->UpdateCurrencyStatus(std::numeric_limits<int32_t>::min());
  EXPECT_EQ(gm->Currency, std::numeric_limits<int32_t>::min());
  gm->UpdateVehicleIndex(3);

  // The values are durable: a new process (a fresh store on the same file) reads them back.
  Prefs::Uninstall();
  OpenStore();
  EXPECT_EQ(Prefs::GetInt("FreeCash", 0), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(Prefs::GetInt("_UpdatedVehicle", 0), 3);
}

TEST_F(GameManagerTest, ASecondManagerDestroysItselfAndTheFirstSurvivesSceneLoads) {
  engine->RegisterScene("WithManager",
                        [](SceneBuilder&) { GameObject::Create("GameManager")->AddComponent<GameManager>(); });
  engine->LoadScene("WithManager");
  engine->RunFrames(2);
  GameManager* first = GameManager::Instance();
  ASSERT_NE(first, nullptr);
  first->Currency = 77;
  engine->LoadScene("WithManager");
  engine->RunFrames(2);
  EXPECT_EQ(GameManager::Instance(), first);
  EXPECT_EQ(FindObjectsOfType<GameManager>().size(), 1u);
  EXPECT_EQ(first->Currency, 77);
}

}  // namespace
}  // namespace k9
