// The committed GamePlay content is what tools/gen_gameplay.py writes: the generator run into a temporary folder
// gives, file for file, the bytes under content/. A layout edited in the script but not regenerated (or a
// content file edited by hand, to be lost at the next run) fails here, naming the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace k9 {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Files under `root`, as paths relative to it.
std::set<fs::path> FilesUnder(const fs::path& root) {
  std::set<fs::path> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.insert(fs::relative(e.path(), root));
  return out;
}

// One line for each file whose bytes differ between the generated folder and the committed one, with the first
// line that differs; and for each committed file in `ownFolder` (which the generator alone fills) that it no
// longer writes.
std::vector<std::string> Differences(const fs::path& generated, const fs::path& committed,
                                     const fs::path& ownFolder = "missions") {
  std::vector<std::string> out;
  std::set<fs::path> written = FilesUnder(generated);
  for (const fs::path& rel : written) {
    if (!fs::exists(committed / rel)) {
      out.push_back("content/" + rel.generic_string() + ": written by the generator, not committed");
      continue;
    }
    std::string a = ReadBytes(generated / rel), b = ReadBytes(committed / rel);
    if (a == b) continue;
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    int line = 1;
    for (size_t i = 0; i < at; ++i) line += a[i] == '\n';
    out.push_back("content/" + rel.generic_string() + ": differs from the generator's output from line " +
                  std::to_string(line));
  }
  for (const fs::path& rel : FilesUnder(committed / ownFolder))
    if (!written.count(ownFolder / rel))
      out.push_back("content/" + (ownFolder / rel).generic_string() + ": committed, no longer generated");
  return out;
}

// Runs the generator into `out`; its exit status, with its output in `log`.
int Generate(const fs::path& out, std::string* log) {
  fs::path logFile = out.parent_path() / "generator.txt";
  std::string cmd = std::string("'") + K9_PYTHON + "' '" + K9_SOURCE_DIR + "/tools/gen_gameplay.py' '" + out.string() +
                    "' > '" + logFile.string() + "' 2>&1";
  int status = std::system(cmd.c_str());
  *log = ReadBytes(logFile);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ContentGenerator, WritesExactlyTheCommittedGamePlayContent) {
  test::TempDir dir;
  const fs::path generated = dir / "content";
  std::string log;
  ASSERT_EQ(Generate(generated, &log), 0) << log;
  const fs::path committed = fs::path(K9_SOURCE_DIR) / "content";
  // The GamePlay scene and the fifteen missions; the menus, the boot and menu scenes are written by hand.
  ASSERT_EQ(FilesUnder(generated).size(), 16u);
  for (const std::string& d : Differences(generated, committed))
    ADD_FAILURE() << d << " (run tools/gen_gameplay.py and commit the result)";

  // The comparison sees a change of one byte, and a mission file the generator stopped writing.
  fs::path changed = dir / "changed";
  fs::copy(generated, changed, fs::copy_options::recursive);
  std::string mission = ReadBytes(changed / "missions" / "mission07.json");
  mission[mission.size() / 2] ^= 1;
  std::ofstream(changed / "missions" / "mission07.json", std::ios::binary) << mission;
  fs::remove(generated / "missions" / "mission15.json");
  EXPECT_EQ(Differences(generated, changed),
            (std::vector<std::string>{
                "content/missions/mission07.json: differs from the generator's output from line " +
                    std::to_string(1 + std::count(mission.begin(), mission.begin() + mission.size() / 2, '\n')),
                "content/missions/mission15.json: committed, no longer generated"}));
}

}  // namespace
}  // namespace k9
