// The fuzz targets' committed inputs (fuzz/corpus/<target>/), run through the game's own readers in the ordinary
// test build: every input that once crashed a reader, or made it take gigabytes, stays fixed even where the fuzz
// build (clang, libFuzzer) is not available.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/content.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/media/image.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

namespace fs = std::filesystem;

fs::path CorpusDir(const std::string& target) { return fs::path(K9_SOURCE_DIR) / "fuzz" / "corpus" / target; }

std::vector<fs::path> Inputs(const std::string& target) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(CorpusDir(target)))
    if (e.is_regular_file()) files.push_back(e.path());
  return files;
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  return -1;
}

// Every committed picture is decoded or refused with a reason, and the address space the decoder takes stays
// under 256 MB (a 4×4 picture that declared a 2 GB data chunk once took 2 GB). Measured in a child process, so
// that the peak is this decode's alone.
TEST(FuzzCorpusTest, EveryPictureIsDecodedOrRefusedWithoutTakingGigabytes) {
  Log::SetConsole(false);
  const auto files = Inputs("png");
  ASSERT_GE(files.size(), 3u);
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string bytes = ReadAll(file);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const long before = StatusKb("VmPeak");
      std::string error;
      auto image = DecodePNG(bytes, &error);
      const long grown = StatusKb("VmPeak") - before;
      bool sound =
          image ? image->pixels.size() == static_cast<size_t>(image->width) * image->height * 4 : !error.empty();
      _exit(!sound ? 2 : grown > 256 * 1024 ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the decoder crashed";
    EXPECT_NE(WEXITSTATUS(status), 2) << "neither a picture of its size nor a reason";
    EXPECT_NE(WEXITSTATUS(status), 3) << "the decoder took more than 256 MB of address space";
  }
}

// Every committed scene, interface and mission file is read and built, or refused with an error naming the file;
// wrong types (a number for a name, an object for the children) once escaped as an uncaught exception.
TEST(FuzzCorpusTest, EveryContentFileIsBuiltOrRefusedWithoutAnException) {
  Log::SetConsole(false);
  const fs::path saved = Content::Dir();
  test::TempDir dir;
  struct Case {
    const char* target;
    const char* file;  // where the game reads such a file
  };
  const Case cases[] = {
      {"scene", "scenes/fuzz.json"}, {"interface", "ui/fuzz.json"}, {"mission", "missions/mission01.json"}};
  Content::SetDir(dir.path());
  for (const Case& c : cases) {
    for (const auto& input : Inputs(c.target)) {
      SCOPED_TRACE(input.string());
      fs::create_directories((dir.path() / c.file).parent_path());
      fs::copy_file(input, dir.path() / c.file, fs::copy_options::overwrite_existing);
      Engine engine;
      std::string error;
      EXPECT_NO_THROW({
        if (Content::LoadJson(c.file, &error))
          (void)Content::BuildFile(c.file);
        else
          EXPECT_NE(error.find(fs::path(c.file).filename().string()), std::string::npos) << error;
      });
      (void)Content::TakeErrors();
    }
  }
  Content::SetDir(saved);
}

}  // namespace
}  // namespace k9
