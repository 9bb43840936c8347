// The one checked path every content file is read through: a broken file (wrong types, missing fields, absurd
// numbers, deep nesting, a directory or a FIFO in its place, includes without end) gives an error naming the
// file, the object path and the key, and the application ends with exit 2, in the boot, menu and mission scenes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "menu/menu_content.h"
#include "mission/visual.h"
#include "platform/core/content.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "support/run_game.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

using json = nlohmann::json;

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

// `levels` objects each holding the next as its only child, as JSON text (built as text: a JSON value that
// deep would be copied at every level on its way in).
std::string Nested(int levels) {
  std::string text = R"({"objects": [)";
  for (int i = 0; i < levels; ++i) text += R"({"name": "N", "children": [)";
  for (int i = 0; i < levels; ++i) text += "]}";
  return text + "]}";
}

// "N/N/.../N", `levels` deep.
std::string NestedPath(int levels) {
  std::string path = "N";
  for (int i = 1; i < levels; ++i) path += "/N";
  return path;
}

// Points the content folder at a temporary one for the test's life, and forgets any error kept before.
class ContentDir {
 public:
  ContentDir() : saved_(Content::Dir()) {
    Log::SetConsole(false);
    std::filesystem::create_directories(dir_.path() / "scenes");
    Content::SetDir(dir_.path());
    Content::TakeErrors();
  }
  ~ContentDir() {
    Content::TakeErrors();
    Content::SetDir(saved_);
    Log::SetConsole(true);
  }
  std::filesystem::path path(const std::string& name) const { return dir_.path() / name; }
  void Write(const std::string& name, const std::string& text) const { std::ofstream(path(name)) << text; }

 private:
  test::TempDir dir_;
  std::filesystem::path saved_;
};

struct BrokenFile {
  const char* what;
  // Makes content/scenes/x.json (a file, or something else in its place).
  std::function<void(const ContentDir&, const std::filesystem::path&)> make;
  std::string message;  // after "<file>: "
};

TEST(ContentReaderTest, EachBrokenFileIsRefusedNamingTheFileTheObjectAndTheKey) {
  const std::string deepPath = NestedPath(64);
  auto text = [](std::string t) {
    return [t](const ContentDir&, const std::filesystem::path& f) { std::ofstream(f) << t; };
  };
  const BrokenFile cases[] = {
      {"wrong type", text(R"({"objects": [{"name": "Hall", "children": [{"name": "Desk", "position": "here"}]}]})"),
       "Hall/Desk: position: must be an array of 3 numbers"},
      {"wrong type of a flag", text(R"({"objects": [{"name": "Hall", "active": "yes"}]})"),
       "Hall: active: must be true or false"},
      {"wrong type of the list", text(R"({"objects": {"name": "Hall"}})"),
       "(top level): objects: must be an array of objects"},
      {"missing name", text(R"({"objects": [{"name": "Hall", "children": [{"tag": "Desk"}]}]})"),
       "Hall/#0: name: missing"},
      {"missing objects", text(R"({"navigation": {}})"), "(top level): objects: missing"},
      {"missing component type", text(R"({"objects": [{"name": "Man", "components": [{"speed": 1}]}]})"),
       "Man: components[0].type: missing"},
      {"1e300 position", text(R"({"objects": [{"name": "Man", "position": [1e300, 0, 0]}]})"),
       "Man: position: 1e+300 is out of range"},
      {"a position beyond the airport", text(R"({"objects": [{"name": "Man", "position": [0, 0, -25000]}]})"),
       "Man: position: -25000 is out of range"},
      {"a number too large to be one", text(R"({"objects": [{"name": "Man", "position": [1e400, 0, 0]}]})"),
       "is not valid JSON"},
      {"negative speed", text(R"({"objects": [{"name": "Man", "components": [{"type": "NavAgent", "speed": -1}]}]})"),
       "Man: NavAgent.speed: must be above 0, is -1"},
      {"zero speed", text(R"({"objects": [{"name": "Dog", "components": [{"type": "Animator", "runSpeed": 0}]}]})"),
       "Dog: Animator.runSpeed: must be above 0, is 0"},
      {"a route point beyond the airport", text(R"({"objects": [{"name": "Man", "components": [
           {"type": "Traveller", "points": [[0, 0, 0], [0, 0, 1e5]]}]}]})"),
       "Man: Traveller.points[1]: 100000.0 is out of range"},
      {"100-deep nesting", text(Nested(100)), deepPath + ": children: objects nest deeper than 64 levels"},
      {"5000-deep nesting", text(Nested(5000)), deepPath + ": children: objects nest deeper than 64 levels"},
      {"5000-deep field",
       text(R"({"objects": [{"name": "Man", "components": [{"type": "Visual", "size": )" + std::string(5000, '[') +
            std::string(5000, ']') + "}]}]}"),
       "Man: Visual.size"},
      {"not JSON", text(R"({"objects": [)"), "is not valid JSON"},
      {"a directory", [](const ContentDir&, const std::filesystem::path& f) { std::filesystem::create_directory(f); },
       "cannot be read: it is a directory"},
      {"a FIFO", [](const ContentDir&, const std::filesystem::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
       "cannot be read: it is a FIFO"},
      {"no file", [](const ContentDir&, const std::filesystem::path&) {}, "cannot be read: No such file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ContentDir dir;
    const auto file = dir.path("scenes/x.json");
    c.make(dir, file);
    std::string error;
    EXPECT_FALSE(Content::LoadJson("scenes/x.json", &error).has_value());
    EXPECT_EQ(error.rfind(file.string() + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // Kept for the application, which ends the run with it.
    auto kept = Content::TakeErrors();
    EXPECT_NE(Joined(kept).find(c.message), std::string::npos) << Joined(kept);
  }
}

// Values a file cannot hold but a JSON made in memory can: the same checks, on the same path.
TEST(ContentReaderTest, NonFiniteNumbersAreRefused) {
  for (double bad : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
    json scene = {{"objects", {{{"name", "Man"}, {"position", {0.0, bad, 0.0}}}}}};
    auto errors = Content::Check(scene, "x.json");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("x.json: Man: position: "), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("out of range"), std::string::npos) << errors[0];
  }
  EXPECT_TRUE(Content::Check(json{{"objects", {{{"name", "Man"}, {"position", {1.0, 2.0, -3000.0}}}}}}, "x").empty());
}

// Every file the game ships passes the checks.
TEST(ContentReaderTest, EveryShippedFilePasses) {
  Content::TakeErrors();  // what earlier tests left
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Content::Dir())) {
    if (entry.path().extension() != ".json") continue;
    ++files;
    std::string error;
    auto relative = std::filesystem::relative(entry.path(), Content::Dir());
    EXPECT_TRUE(Content::LoadJson(relative, &error).has_value()) << error;
  }
  EXPECT_GE(files, 20);
  EXPECT_TRUE(Content::TakeErrors().empty());
}

// The builder itself, for JSON handed to it directly: deep nesting stops at the limit (built in place, not
// copied at every level), and a field of the wrong type is an error naming the object and the key, not an
// exception.
TEST(ContentReaderTest, TheBuilderStopsAtTheNestingLimitAndReportsFieldsOfTheWrongType) {
  Engine engine;
  Log::SetConsole(false);
  RegisterMissionContent();
  Content::TakeErrors();
  {
    json scene = json::parse(Nested(5000));
    ContentContext ctx("deep.json");
    auto roots = Content::BuildObjects(scene["objects"], nullptr, ctx);
    ctx.Finish(roots);
    EXPECT_TRUE(ctx.failed());
    ASSERT_EQ(roots.size(), 1u);
    int depth = 1;
    for (Transform* t = &roots[0]->transform(); !t->children().empty(); t = t->children()[0]) ++depth;
    EXPECT_EQ(depth, Content::kMaxObjectDepth);
    auto kept = Content::TakeErrors();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0], "deep.json: " + NestedPath(64) + ": children: objects nest deeper than 64 levels");
    Destroy(roots[0]);
  }
  {
    auto objects = json::parse(R"([{"name": "Hall", "children": [{"name": "Man", "components": [
        {"type": "NavAgent", "speed": "fast"}, {"type": "SphereCollider", "radius": 0.5}]}]}])");
    ContentContext ctx("people.json");
    std::vector<GameObject*> roots;
    EXPECT_NO_THROW(roots = Content::BuildObjects(objects, nullptr, ctx));
    ctx.Finish(roots);
    EXPECT_TRUE(ctx.failed());
    auto kept = Content::TakeErrors();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].rfind("people.json: Hall/Man: NavAgent.speed: ", 0), 0u) << kept[0];
    EXPECT_NE(kept[0].find("must be number, but is string"), std::string::npos) << kept[0];
    ASSERT_EQ(roots.size(), 1u);
    Destroy(roots[0]);
  }
  Log::SetConsole(true);
}

// The menu scene's includes: a file that includes itself twice would be read 2^8 times under a depth limit
// alone; the total is bounded, and an include that cannot be read stops the scene with file, object and key.
TEST(ContentReaderTest, MenuIncludesAreBoundedInTotalAndCheckedLikeAnyFile) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::string message;
  };
  // The scene includes a, a includes b ten times, b includes c ten times: 111 includes, each within the depth.
  std::string tenB = R"({"objects": [)", tenC = R"({"objects": [)";
  for (int i = 0; i < 10; ++i) {
    tenB += std::string(i ? ", " : "") + R"({"include": "ui/b.json"})";
    tenC += std::string(i ? ", " : "") + R"({"include": "ui/c.json"})";
  }
  tenB += "]}";
  tenC += "]}";
  const Case cases[] = {
      {"fan-out",
       {{"scenes/mainmenu.json", R"({"objects": [{"include": "ui/a.json"}]})"},
        {"ui/a.json", tenB},
        {"ui/b.json", tenC},
        {"ui/c.json", R"({"objects": [{"name": "Leaf"}]})"}},
       "include: \"ui/c.json\" is one include too many (a scene holds at most 64)"},
      {"a broken include",
       {{"scenes/mainmenu.json", R"({"objects": [{"name": "Canvas", "children": [{"include": "ui/a.json"}]}]})"},
        {"ui/a.json", R"({"objects": [{"name": "Panel", "scale": "big"}, {"name": "Leaf"}]})"}},
       "ui/a.json: Panel: scale: must be an array of 3 numbers"},
      {"a missing include",
       {{"scenes/mainmenu.json", R"({"objects": [{"name": "Leaf", "children": [{"include": "ui/b.json"}]}]})"}},
       "scenes/mainmenu.json: Leaf/#0: include: \"ui/b.json\" cannot be included: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ContentDir dir;
    std::filesystem::create_directories(dir.path("ui"));
    for (const auto& [name, text] : c.files) dir.Write(name, text);
    Engine engine;
    RegisterMainMenuScene(engine);
    SceneManager::LoadScene("MainMenu");
    engine.RunFrames(1);
    auto kept = Content::TakeErrors();
    EXPECT_FALSE(kept.empty());
    EXPECT_NE(Joined(kept).find(c.message), std::string::npos) << Joined(kept);
    EXPECT_LE(kept.size(), 3u) << Joined(kept);
    EXPECT_EQ(GameObject::FindIncludingInactive("Leaf"), nullptr) << "the scene is not built";
  }
}

// The game itself, pointed at a broken copy of its content: each scene's error ends the run with exit 2 and the
// message on the terminal.
TEST(ContentReaderTest, ABrokenFileInAnySceneEndsTheRunWithExitTwo) {
  struct Case {
    const char* file;
    std::function<void(json&)> breakIt;
    std::string args;
    std::string message;  // after the file's path
  };
  const Case cases[] = {
      {"scenes/boot.json",
       [](json& j) {
         j["objects"][0]["position"] = {0, 1e300, 0};
       },
       "--headless", ": position: 1e+300 is out of range"},
      {"scenes/mainmenu.json", [](json& j) { j["objects"][0]["active"] = 1; }, "--headless",
       ": active: must be true or false"},
      {"missions/mission02.json", [](json& j) { j["objects"][0]["children"] = json::object(); },
       "--headless --mission 2 --dog 1", ": Mission02: children: must be an array of objects"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    test::TempDir work;
    const auto content = work.path() / "content";
    std::filesystem::copy(Content::Dir(), content, std::filesystem::copy_options::recursive);
    json j = json::parse(std::ifstream(content / c.file));
    c.breakIt(j);
    std::ofstream(content / c.file) << j.dump(1);
    ::setenv("K9_CONTENT_DIR", content.c_str(), 1);
    auto run = test::RunGame(work.path(), c.args + " --data-dir '" + (work.path() / "data").string() + "'");
    ::unsetenv("K9_CONTENT_DIR");
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("airport-k9: " + (content / c.file).string()), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
}

}  // namespace
}  // namespace k9
