// Navigation: meshes built from floors and obstacles, agents that walk them, and bad input that is logged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/paths.h"
#include "platform/core/scene.h"
#include "platform/log/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_mesh.h"
#include "platform/trace/trace.h"

namespace k9 {
namespace {

// Collects the debug log lines written while it lives.
class LogCapture {
 public:
  // The listener keeps a pointer to this object, so a LogCapture must stay where it was made. The
  // console is switched off meanwhile, as these tests provoke errors on purpose.
  LogCapture() {
    Log::SetConsole(false);
    id_ = Trace::AddListener([this](const nlohmann::ordered_json& e) {
      if (e.value("ev", "") == "log") lines.push_back(e.value("text", ""));
    });
  }
  // The listener goes before the lines it appends to are destroyed. The console is turned back on
  // whatever its setting was before.
  ~LogCapture() {
    Trace::RemoveListener(id_);
    Log::SetConsole(true);
  }
  // Both texts must stand in the same log line, in either order. A name in one line and a reason
  // in another do not count.
  bool Has(const std::string& a, const std::string& b) const {
    for (const auto& l : lines)
      if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;

 private:
  int id_ = 0;
};

// Two 10 m × 10 m rooms side by side (room A at x < 0, room B at x > 0) with a wall between them at x = 0 and a
// 2 m door in it at z = −1..1.
NavBuildInput TwoRooms() {
  NavBuildInput in;
  in.name = "two-rooms";
  // Boxes are given by centre and full size. This one spans y −1..0, so the floor agents walk on
  // is at y = 0, reaching x ±10 and z ±5.
  in.AddWalkableBox({0, -0.5f, 0}, {20, 1, 10});
  // Centre z −3 with depth 4 covers z −5..−1, and the next box covers 1..5. The gap left between
  // them is the door.
  in.AddObstacleBox({0, 1.5f, -3}, {0.4f, 3, 4});
  in.AddObstacleBox({0, 1.5f, 3}, {0.4f, 3, 4});
  return in;
}

class NavTest : public ::testing::Test {
 protected:
  NavAgent* Agent(const char* name, Vec3 at) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetLocalPosition(at);
    return go->AddComponent<NavAgent>();
  }
  // Members are built in this order and destroyed in reverse: the capture misses what the engine
  // logs while it is constructed, and its listener is removed while the engine still exists.
  Engine engine;
  LogCapture logs;
};

TEST_F(NavTest, AnAgentWalksThroughTheDoorIntoTheOtherRoomWithPathPendingThenRemainingDistanceFalling) {
  ASSERT_TRUE(NavMesh::Build(TwoRooms()));
  engine.Frame();
  // Both points lie at z = −3, so the straight line between them meets the wall and only the door
  // joins them.
  const Vec3 start{-5, 0, -3}, goal{5, 0, -3};
  NavAgent* agent = Agent("walker", start);
  agent->speed = 3.5f;

  auto path = NavMesh::CalculatePath(start, goal);
  ASSERT_TRUE(path && path->complete);
  bool throughDoor = false;
  for (Vec3 c : path->corners) throughDoor |= std::abs(c.x) < 0.5f && std::abs(c.z) < 1.0f;
  EXPECT_TRUE(throughDoor) << "the path turns at the door";
  // Merely grazing the door's edge at z = −1 would give about 10.8 m, so 11 also asks that the
  // path keep some clearance from the wall.
  EXPECT_GT(path->Length(), 11.0f) << "longer than the 10 m straight line through the wall";

  EXPECT_FALSE(agent->pathPending());
  EXPECT_FLOAT_EQ(agent->remainingDistance(), 0.0f) << "no destination yet";
  ASSERT_TRUE(agent->SetDestination(goal));
  EXPECT_TRUE(agent->pathPending()) << "queued until the next after-update stage";
  EXPECT_FALSE(agent->hasPath());
  engine.Frame();
  EXPECT_FALSE(agent->pathPending());
  EXPECT_TRUE(agent->hasPath());
  // The agent's own path, computed during the frame, has to agree with the one queried directly
  // above.
  EXPECT_NEAR(agent->remainingDistance(), path->Length(), 0.05f);

  float last = agent->remainingDistance();
  bool fell = true, keptOutOfWall = true;
  // At 3.5 m/s the walk takes under four seconds. The limit of 600 frames, ten seconds at 60 a
  // second, only stops a run that never arrives.
  for (int frame = 0; frame < 600 && agent->hasPath(); ++frame) {
    engine.Frame();
    Vec3 p = agent->transform()->position();
    // The wall's faces are at x ±0.2, and 0.45 adds a margin of 0.25 m. Within that band the agent
    // may only be in the doorway, |z| < 1.
    keptOutOfWall &= std::abs(p.x) > 0.45f || std::abs(p.z) < 1.0f;
    fell &= agent->remainingDistance() <= last + 1e-4f;
    last = agent->remainingDistance();
  }
  EXPECT_TRUE(fell) << "remainingDistance only goes down";
  EXPECT_TRUE(keptOutOfWall);
  EXPECT_FALSE(agent->hasPath()) << "arrived";
  EXPECT_LT(Distance(agent->transform()->position(), goal), 0.05f);
  EXPECT_LT(agent->remainingDistance(), 0.05f);
  // The last leg runs roughly from (0, −1) to (5, −3), a direction whose x part is about 0.93.
  EXPECT_GT(agent->transform()->forward().x, 0.5f) << "faces the way it walked (out of the door, +x)";
}

TEST_F(NavTest, WithoutBrakingAnAgentKeepsFullSpeedUpToItsPointAndWithBrakingItSlowsDown) {
  NavBuildInput in;
  in.name = "corridor";
  in.AddWalkableBox({0, -0.5f, 0}, {30, 1, 4});
  ASSERT_TRUE(NavMesh::Build(in));
  engine.Frame();
  struct Case {
    bool braking;
  };
  for (Case c : {Case{false}, Case{true}}) {
    NavAgent* agent = Agent(c.braking ? "braking" : "cruising", {-10, 0, 0});
    agent->speed = 4;
    agent->acceleration = 10;
    agent->autoBraking = c.braking;
    ASSERT_TRUE(agent->SetDestination({10, 0, 0}));
    std::vector<float> speeds, remaining;
    // A path just asked for is pending and hasPath() is still false, so testing hasPath() alone
    // would end the loop before its first frame.
    for (int frame = 0; frame < 600 && (agent->pathPending() || agent->hasPath()); ++frame) {
      float x0 = agent->transform()->position().x;
      engine.Frame();
      // The corridor is straight along x, so the change in x is the whole step. Times 60 frames a
      // second it gives metres per second: 0.0667 m in a frame is 4 m/s.
      speeds.push_back((agent->transform()->position().x - x0) * 60.0f);
      remaining.push_back(agent->remainingDistance());
    }
    ASSERT_FALSE(agent->hasPath());
    EXPECT_NEAR(agent->transform()->position().x, 10.0f, 1e-3f);
    // The frames that began within 1 m of the point (the last one may stop short of a whole frame's walk).
    float slowest = 1e9f;
    // remaining[i - 1] is the distance left when frame i began, hence the start at 1. If no frame
    // qualifies, slowest stays at 1e9 and either expectation below fails.
    for (size_t i = 1; i + 1 < speeds.size(); ++i)
      if (remaining[i - 1] < 1.0f) slowest = std::min(slowest, speeds[i]);
    if (c.braking)
      EXPECT_LT(slowest, 2.0f) << "slows to half speed and less over the last metre";
    else
      EXPECT_NEAR(slowest, 4.0f, 1e-2f) << "full speed right up to the point";
    // This agent has stopped at x = 10, the goal of the next case, so it is removed and a frame is
    // run before another is created.
    Destroy(agent->gameObject());
    engine.Frame();
  }
}

TEST_F(NavTest, SpeedZeroHoldsAnAgentOnItsPathAndDisablingForgetsThePath) {
  ASSERT_TRUE(NavMesh::Build(TwoRooms()));
  NavAgent* agent = Agent("suspect", {-5, 0, 0});
  ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
  agent->speed = 0;  // held still during the tutorial
  engine.RunFor(1.0);
  EXPECT_NEAR(agent->transform()->position().x, -5.0f, 1e-4f);
  EXPECT_TRUE(agent->hasPath());
  agent->speed = 3;
  engine.RunFor(1.0);
  // A full second at 3 m/s would reach x = −2. The bound of −3 leaves a metre for getting up to
  // speed.
  EXPECT_GT(agent->transform()->position().x, -3.0f);
  agent->SetEnabled(false);
  // No frame runs in between: the path must be gone as soon as the agent is disabled.
  EXPECT_FALSE(agent->hasPath());
  float x = agent->transform()->position().x;
  engine.RunFor(1.0);
  EXPECT_FLOAT_EQ(agent->transform()->position().x, x) << "a disabled agent does not move";
}

TEST_F(NavTest, AMeshBuiltWhileItsSceneIsPreparedGoesWhenTheSceneIsReplaced) {
  SceneManager::Register("Rooms", [](SceneBuilder& b) {
    // The agent is created before the step that builds the mesh, so it also has to cope with a
    // mesh that appears after it.
    GameObject::Create("walker")->AddComponent<NavAgent>()->transform()->SetLocalPosition({-5, 0, 0});
    NavBuildInput in = TwoRooms();
    // Ties the mesh to the scene being prepared, whose replacement is what should remove it. The
    // step below captures the input by copy, so it does not depend on this local variable.
    in.scene = &b.scene();
    b.AddStep("navigation mesh", [in] { NavMesh::Build(in); });
  });
  // Builds no mesh of its own, so a mesh found after loading it could only be the one left from
  // Rooms.
  SceneManager::Register("Empty", [](SceneBuilder&) {});
  SceneManager::LoadScene("Rooms");
  engine.Frame();
  ASSERT_TRUE(NavMesh::HasMesh());
  auto* walker = FindObjectOfType<NavAgent>();
  ASSERT_NE(walker, nullptr);
  ASSERT_TRUE(walker->SetDestination({5, 0, 0}));
  engine.RunFor(1.0);
  EXPECT_GT(walker->transform()->position().x, -3.0f) << "walks the mesh of its own scene";
  SceneManager::LoadScene("Empty");
  engine.RunFrames(2);
  EXPECT_FALSE(NavMesh::HasMesh()) << "the replaced scene's mesh went with it";
}

TEST_F(NavTest, SamplePositionSnapsToTheMeshAndRefusesPointsTooFar) {
  ASSERT_TRUE(NavMesh::Build(TwoRooms()));
  auto on = NavMesh::SamplePosition({3, 1.0f, 2}, 2.0f);
  ASSERT_TRUE(on);
  EXPECT_NEAR(on->y, 0.0f, 0.02f) << "on the floor itself, not a voxel above it";
  EXPECT_NEAR(on->x, 3.0f, 1e-3f);
  EXPECT_FALSE(NavMesh::SamplePosition({3, 10, 2}, 2.0f)) << "10 m above the floor";
  // The point is in the middle of the wall's thickness. The nearest floor is at least 0.2 m away
  // in x, beyond the 0.1 m search.
  EXPECT_FALSE(NavMesh::SamplePosition({0, 0, -3}, 0.1f)) << "inside the wall";
}

TEST_F(NavTest, AMeshWithNoWalkableAreaAndAnAgentOffTheMeshAreLoggedByNameAndTheGameGoesOn) {
  NavBuildInput walls;
  walls.name = "only-walls";
  walls.AddObstacleBox({0, 1, 0}, {5, 2, 5});
  EXPECT_FALSE(NavMesh::Build(walls));
  EXPECT_TRUE(logs.Has("only-walls", "no walkable area"));

  NavBuildInput steep;
  steep.name = "too-steep";
  // Tilted by 70 degrees, the box is declared walkable but is too steep to stand on, so it must
  // end in the same error as having no floor.
  steep.AddWalkableBox({0, 0, 0}, {10, 1, 10}, EulerDegrees(0, 0, 70));
  EXPECT_FALSE(NavMesh::Build(steep));
  EXPECT_TRUE(logs.Has("too-steep", "no walkable area"));
  EXPECT_FALSE(NavMesh::HasMesh());

  ASSERT_TRUE(NavMesh::Build(TwoRooms()));
  // The floor ends at x = 10 and z = 5, far from this agent.
  NavAgent* lost = Agent("LostTraveller", {50, 0, 50});
  engine.RunFrames(5);
  EXPECT_TRUE(logs.Has("LostTraveller", "not on a navigation mesh"));
  EXPECT_FALSE(lost->isOnNavMesh());
  EXPECT_FALSE(lost->SetDestination({5, 0, 0}));
  NavAgent* fine = Agent("walker", {-5, 0, 0});
  EXPECT_FALSE(fine->SetDestination({80, 0, 0}));
  EXPECT_TRUE(logs.Has("walker", "off the navigation mesh"));
  // The same agent was just refused a destination; the refusal must not keep it from taking a
  // valid one.
  ASSERT_TRUE(fine->SetDestination({-5, 0, 3}));
  engine.RunFor(2.0);
  EXPECT_LT(Distance(fine->transform()->position(), Vec3{-5, 0, 3}), 0.05f) << "the others go on";
  EXPECT_EQ(lost->transform()->position(), (Vec3{50, 0, 50})) << "stands still";
}

// The cache: a mesh built once is read back for the same input (the same paths over it); another input names
// another file; a file that is damaged, cut short, padded, of another input or not a file at all is built again
// (and, where it can be, replaced by a good one), never read into Detour and never a crash.
TEST_F(NavTest, ACachedMeshIsReadBackAndADamagedOrStaleCacheFileIsBuiltAgain) {
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() / ("k9-nav-cache-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  // Files left by an earlier run under the same folder name would upset the file counts below.
  fs::remove_all(dir);
  Paths::SetCacheDir(dir);
  // A failed ASSERT returns from the test at once, so the cleanup sits in a destructor. Otherwise
  // later tests would go on using this cache folder.
  struct Restore {
    fs::path dir;
    ~Restore() {
      Paths::SetCacheDir({});
      fs::remove_all(dir);
    }
  } restore{dir};
  // With the error code, a folder that does not exist yet yields an empty list instead of an
  // exception.
  auto files = [&] {
    std::vector<fs::path> out;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir / "navmesh", ec); !ec && it != fs::directory_iterator(); it.increment(ec))
      out.push_back(it->path());
    return out;
  };
  const Vec3 start{-5, 0, -3}, goal{5, 0, -3};
  auto corners = [&] {
    auto path = NavMesh::CalculatePath(start, goal);
    return path ? path->corners : std::vector<Vec3>{};
  };
  auto build = [&](const NavBuildInput& in) {
    // Has() then sees only what this build logged, so a "built" from an earlier one cannot satisfy
    // a check.
    logs.lines.clear();
    return NavMesh::Build(in);
  };
  NavBuildInput rooms = TwoRooms();
  rooms.cached = true;
  ASSERT_TRUE(build(rooms));
  EXPECT_TRUE(logs.Has("two-rooms", "built"));
  const std::vector<Vec3> expected = corners();
  ASSERT_GE(expected.size(), 3u) << "round the wall through the door";
  ASSERT_EQ(files().size(), 1u);
  const fs::path file = files()[0];

  ASSERT_TRUE(build(rooms));
  EXPECT_TRUE(logs.Has("two-rooms", "read from the cache"));
  EXPECT_EQ(corners(), expected) << "the mesh read back is the mesh built";

  // The door moved to the other end of the wall: another input, another file, another way.
  NavBuildInput moved;
  // The name is deliberately the same, so only the geometry can tell the two inputs apart.
  moved.name = "two-rooms";
  moved.cached = true;
  moved.AddWalkableBox({0, -0.5f, 0}, {20, 1, 10});
  // Covers z −3..5, which leaves the opening at z −5..−3, straight between start and goal.
  moved.AddObstacleBox({0, 1.5f, 1}, {0.4f, 3, 8});
  ASSERT_TRUE(build(moved));
  EXPECT_TRUE(logs.Has("two-rooms", "built")) << "not the first input's mesh";
  ASSERT_EQ(files().size(), 2u);
  EXPECT_NE(corners(), expected);
  // Directory order is unspecified, so the new file is whichever one is not the first.
  fs::path movedFile = files()[0] == file ? files()[1] : files()[0];

  const auto good = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  // Also makes sure that the offsets spoiled below, up to byte 31, exist.
  ASSERT_GT(good.size(), 100u);
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the next build reads it.
  auto write = [&](const std::string& bytes) { std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes; };
  struct Case {
    const char* what;
    std::function<void()> spoil;
    const char* reason;
    bool replaced;  // a good file is written in its place
  };
  const Case cases[] = {
      {"cut in half", [&] { write(good.substr(0, good.size() / 2)); }, "cut short", true},
      {"one byte of the tile changed",
       [&] {
         std::string bad = good;
         // XOR with a nonzero value changes the byte whatever it held, while the file keeps its
         // length.
         bad[bad.size() / 2] = static_cast<char>(bad[bad.size() / 2] ^ 0x5a);
         write(bad);
       },
       "checksum", true},
      {"empty", [&] { write(""); }, "cut short", true},
      {"not one of ours", [&] { write(std::string(good.size(), 'x')); }, "not a navigation mesh", true},
      {"bytes past the end", [&] { write(good + "more"); }, "past its end", true},
      {"a size far too large",
       [&] {
         std::string bad = good;
         for (int i = 24; i < 32; ++i) bad[static_cast<size_t>(i)] = '\xff';
         write(bad);
       },
       "size", true},
      {"another input's file under this name",
       [&] { fs::copy_file(movedFile, file, fs::copy_options::overwrite_existing); }, "another input", true},
      {"a folder in its place",
       [&] {
         // The file must go first, since a directory cannot be created over it.
         fs::remove(file);
         fs::create_directories(file);
       },
       "not a file", false},
  };
  // Each case relies on the one before having left a good file again. The folder is not replaced,
  // so that case has to come last.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.spoil();
    ASSERT_TRUE(build(rooms));
    EXPECT_TRUE(logs.Has(file.filename().string(), c.reason));
    EXPECT_TRUE(logs.Has(file.filename().string(), "built again"));
    // The comma tells the mesh's own "built, " line from the "built again" message about the file.
    EXPECT_TRUE(logs.Has("two-rooms", "built, "));
    EXPECT_EQ(corners(), expected);
    ASSERT_TRUE(build(rooms));
    // The second build shows whether the first one repaired the file: it reads the cache where it
    // did, and builds once more where a folder blocks the way.
    EXPECT_EQ(logs.Has("two-rooms", "read from the cache"), c.replaced);
    EXPECT_EQ(corners(), expected);
  }

  // Without a cache folder nothing is kept or read.
  Paths::SetCacheDir({});
  fs::remove_all(dir);
  ASSERT_TRUE(build(rooms));
  EXPECT_TRUE(logs.Has("two-rooms", "built, "));
  // The input still has cached set, yet without a folder to use the build must not create the old
  // one anew.
  EXPECT_FALSE(fs::exists(dir));
}

}  // namespace
}  // namespace k9
