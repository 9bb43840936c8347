// The catalogue and the game manager's saved progress.
#include <gtest/gtest.h>

#include <limits>

#include "game/data_provider.h"
#include "game/game_manager.h"
#include "game/pref_keys.h"
#include "platform/core/engine.h"
#include "platform/prefs/prefs.h"
#include "platform/trace/trace.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

TEST(CatalogueTest, TablesInListOrderWithIdsOneAboveTheirPosition) {
  auto dogs = DataProvider::GetVehiclesDataList();
  auto levels = DataProvider::GetLevelsDataList();
  ASSERT_EQ(dogs.size(), 4u);
  ASSERT_EQ(levels.size(), 15u);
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
  struct DogRow {
    int price;
    float speed, attack, stamina;
  };
  const DogRow dogRows[] = {
      {0, 0.6f, 0.5f, 0.45f}, {15000, 0.7f, 0.6f, 0.65f}, {25000, 0.8f, 0.75f, 0.8f}, {40000, 0.8f, 0.75f, 0.8f}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(dogs[i].Price, dogRows[i].price);
    EXPECT_FLOAT_EQ(dogs[i].SpeedPower, dogRows[i].speed);
    EXPECT_FLOAT_EQ(dogs[i].AttackPower, dogRows[i].attack);
    EXPECT_FLOAT_EQ(dogs[i].StaminaPower, dogRows[i].stamina);
  }
  const int seconds[] = {150, 120, 180, 150, 150, 120, 150, 120, 140, 130, 120, 130, 120, 150, 150};
  const int rewards[] = {1500, 2500,  3500,  4500,  5500,  6500,  7500, 8500,
                         9500, 10000, 11000, 12500, 13500, 14500, 15000};
  for (size_t i = 0; i < 15; ++i) {
    EXPECT_EQ(levels[i].TimeSeconds, seconds[i]) << levels[i].Name;
    EXPECT_EQ(levels[i].MaxReward, rewards[i]) << levels[i].Name;
  }
  EXPECT_EQ(levels[9].Name, "Level10");
  EXPECT_EQ(levels[2].Description, "MISSION 03\n go search the suspicious bag and bring it\n back to the officer!");
  EXPECT_EQ(levels[4].Description, "MISSION 05\n airplane hijacked, go get the hijacker");
  for (auto& l : levels) {
    char number[3];
    std::snprintf(number, sizeof number, "%02d", l.Id);
    EXPECT_EQ(l.Description.rfind("MISSION " + std::string(number) + "\n ", 0), 0u) << l.Description;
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
