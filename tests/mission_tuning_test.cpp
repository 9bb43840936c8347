// The tuning of the fifteen missions, played headless on the simulated clock: the bot (which plays only through
// the player's input path) wins every mission with dog 1 and at least a quarter of the countdown left, the share
// of the countdown it needs rises within each kind of mission and along the list, and a player who does
// nothing loses every mission but the tutorial (whose countdown starts only when the tutorial is skipped) —
// a fleeing suspect by reaching his exit before the countdown runs out. On the bot's runs, the dog's follow
// camera is never inside a solid in any frame of play. A player who sees only the screen wins every mission too.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "mission/bot.h"
#include "mission/guided_player.h"
#include "mission/levels_data.h"
#include "mission/player.h"
#include "mission/visual.h"
#include "platform/character/character.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/render/camera_rigs.h"
#include "platform/trace/trace.h"
#include "support/mission_world.h"

namespace k9 {
namespace {

constexpr double kPlayStart = 6.0;  // game seconds into the scene at which the countdown starts
// Metres round the camera that must be clear of solids: the near clip plane's distance, so that no wall, desk
// or seat is cut open on screen.
constexpr float kCameraClear = 0.15f;

struct Result {
  std::string outcome;     // "complete", "failed" or "" (nothing happened)
  double time = 0;         // game seconds of play (from 6 s) to the outcome
  bool escaped = false;    // the suspect reached his exit (his object went away)
  int cameraFrames = 0;    // frames in which the dog's follow camera was looked at
  int cameraInside = 0;    // of those, frames with a solid within kCameraClear of it
  std::string insideWhat;  // the first solid it was in, and where
};

// The solids a camera must keep out of: everything but the people and dogs, whom it may pass through.
bool Solid(const Collider& c) {
  const Visual* v = c.gameObject()->GetComponent<Visual>();
  return !(v && (v->kind == "Criminal" || v->kind == "Hijacker" || v->kind == "Traveller" || v->kind == "Officer" ||
                 v->kind.rfind("Dog", 0) == 0));
}

// Looks at the dog's follow camera, while it is the camera in use.
void CheckCamera(Result& r) {
  Player* dog = Player::Instance();
  auto* controller = dog ? dog->GetComponent<ThirdPersonController>() : nullptr;
  Transform* cam = controller ? controller->camera() : nullptr;
  auto* follow = cam ? cam->gameObject()->GetComponent<FollowCamera>() : nullptr;
  if (!follow || !follow->isActiveAndEnabled() || !follow->target) return;
  ++r.cameraFrames;
  const Vec3 p = cam->position();
  if (Collider* in = Physics::OverlapSphere(p, kCameraClear, Solid)) {
    if (r.cameraInside++ == 0) {
      char where[64];
      std::snprintf(where, sizeof where, " at (%.2f, %.2f, %.2f)", p.x, p.y, p.z);
      r.insideWhat = in->gameObject()->name + where;
    }
  }
}

// Who plays: nobody, the route bot (it plans on the navigation mesh), or the guided player (it sees only the
// screen: the scent trail, the camera's picture, the buttons shown).
enum class Who { Nobody, Bot, Guided };

// Plays `mission` with dog 1 until its outcome or until `seconds` of play have passed.
Result Play(test::MissionWorld& world, int mission, Who who, double seconds) {
  world.Start(mission, 1);
  std::string outcome;
  int listener = Trace::AddListener([&](const nlohmann::ordered_json& e) {
    if (outcome.empty() && e.value("ev", "") == "mission") outcome = e.value("outcome", "");
  });
  std::unique_ptr<MissionBot> bot = who == Who::Bot ? std::make_unique<MissionBot>(world.engine()) : nullptr;
  std::unique_ptr<GuidedPlayer> guided = who == Who::Guided ? std::make_unique<GuidedPlayer>(world.engine()) : nullptr;
  const double start = Time::time;
  Result r;
  while (outcome.empty() && Time::time - start < kPlayStart + seconds) {
    world.engine().Frame();
    if (who != Who::Nobody) CheckCamera(r);
  }
  Trace::RemoveListener(listener);
  r.outcome = outcome;
  r.time = bot ? bot->timeTaken() : guided ? guided->timeTaken() : Time::time - start - kPlayStart;
  GameObject* suspect = LevelsData::Instance() ? LevelsData::Instance()->CriminalTarget : nullptr;
  r.escaped = suspect && !suspect->activeInHierarchy();
  return r;
}

struct Row {
  int mission;
  const char* kind;
  bool exit;  // the suspect runs for an exit: doing nothing loses by his escape
};

constexpr std::array<Row, 15> kMissions{{
    {1, "running", true},
    {2, "planting", false},
    {3, "bag", false},
    {4, "killer", true},
    {5, "airplane", false},
    {6, "running", true},
    {7, "planting", true},
    {8, "bag", false},
    {9, "killer", true},
    {10, "bag", false},
    {11, "planting", false},
    {12, "airplane", false},
    {13, "bag", false},
    {14, "killer", true},
    {15, "killer", true},
}};

TEST(MissionTuningTest, TheBotWinsEveryMissionInTimeAndLaterMissionsOfAKindLeaveLessMargin) {
  test::MissionWorld world;
  std::array<double, 16> share{};
  std::string table;
  for (const Row& row : kMissions) {
    SCOPED_TRACE("mission " + std::to_string(row.mission));
    const int countdown = world.gm().LevelsDataList.at(static_cast<size_t>(row.mission - 1)).TimeSeconds;
    Result r = Play(world, row.mission, Who::Bot, countdown + 5.0);
    share[static_cast<size_t>(row.mission)] = r.time / countdown;
    char line[96];
    std::snprintf(line, sizeof line, "%2d %-9s %-9s %6.1f s of %3d  %3.0f%%\n", row.mission, row.kind,
                  r.outcome.c_str(), r.time, countdown, 100 * r.time / countdown);
    table += line;
    EXPECT_EQ(r.outcome, "complete");
    EXPECT_LE(r.time, 0.75 * countdown) << "a quarter of the countdown is left";
    EXPECT_GT(r.cameraFrames, 60 * r.time * 0.9) << "the dog's camera was in use through the play";
    EXPECT_EQ(r.cameraInside, 0) << "frames with the camera inside a solid, the first in " << r.insideWhat;
  }
  std::printf("%s", table.c_str());
  // Within each kind, the later mission needs a larger share of its countdown.
  const std::vector<std::vector<int>> kinds = {{1, 6}, {2, 7, 11}, {3, 8, 10, 13}, {4, 9, 14, 15}, {5, 12}};
  for (const auto& chain : kinds)
    for (size_t i = 1; i < chain.size(); ++i)
      EXPECT_LT(share[static_cast<size_t>(chain[i - 1])], share[static_cast<size_t>(chain[i])])
          << "mission " << chain[i - 1] << " before mission " << chain[i];
  // And along the list: the first missions are easy, the last ones tight.
  double first = 0, last = 0;
  for (int m = 1; m <= 5; ++m) first += share[static_cast<size_t>(m)] / 5;
  for (int m = 11; m <= 15; ++m) last += share[static_cast<size_t>(m)] / 5;
  EXPECT_LT(first, 0.30);
  EXPECT_GT(last, first + 0.20);
  EXPECT_GT(share[15], 0.50) << "the final chase is the tightest";
}

// A player who follows only what the screen shows (sniffing, running along the paw prints as the camera shows
// them, pressing the buttons that appear) wins every mission too: the guidance is enough to find the target.
TEST(MissionTuningTest, TheGuidedPlayerWinsEveryMissionFromWhatTheScreenShows) {
  test::MissionWorld world;
  std::string table;
  for (const Row& row : kMissions) {
    SCOPED_TRACE("mission " + std::to_string(row.mission));
    const int countdown = world.gm().LevelsDataList.at(static_cast<size_t>(row.mission - 1)).TimeSeconds;
    Result r = Play(world, row.mission, Who::Guided, countdown + 5.0);
    char line[96];
    std::snprintf(line, sizeof line, "%2d %-9s guided %-9s %6.1f s of %3d\n", row.mission, row.kind, r.outcome.c_str(),
                  r.time, countdown);
    table += line;
    EXPECT_EQ(r.outcome, "complete");
    EXPECT_EQ(r.cameraInside, 0) << "frames with the camera inside a solid, the first in " << r.insideWhat;
  }
  std::printf("%s", table.c_str());
}

TEST(MissionTuningTest, APlayerWhoDoesNothingLosesEveryMissionButTheTutorial) {
  test::MissionWorld world;
  for (const Row& row : kMissions) {
    if (row.mission == 1) continue;  // the tutorial holds the suspect and the countdown until it is skipped
    SCOPED_TRACE("mission " + std::to_string(row.mission));
    const int countdown = world.gm().LevelsDataList.at(static_cast<size_t>(row.mission - 1)).TimeSeconds;
    Result r = Play(world, row.mission, Who::Nobody, countdown + 5.0);
    EXPECT_EQ(r.outcome, "failed");
    EXPECT_EQ(r.escaped, row.exit) << "a suspect with an exit escapes through it; the others run out the clock";
    if (row.exit) {
      EXPECT_LT(r.time, countdown - 5.0) << "the exit is reached well before the countdown ends";
    }
    std::printf("%2d do nothing: %s after %.1f s%s\n", row.mission, r.outcome.c_str(), r.time,
                r.escaped ? " (escaped)" : "");
  }
}

}  // namespace
}  // namespace k9
