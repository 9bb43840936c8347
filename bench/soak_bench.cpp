// Soak: one process plays mission after mission through the menus, as a player who never quits would: each of
// the fifteen missions is won by the route bot, restarted and won twice more, then left by the complete panel's
// next button (every fifth by home and the mission list instead). The game runs headless on the
// simulated clock, driven by a script through the same path as --script --autoplay. After each mission it prints
// the resident memory (VmRSS), the open files and the threads of the process.
// Goal: flat memory, at most 0.1 MB a mission from the fourth mission on (measured: about 0.04 MB a mission over
// 45 missions); open files and threads the same at the end as after the first mission.
// Counters: missions, rss_mb_per_mission (growth from mission 3 to the last, a mission), rss_first_mb,
// rss_last_mb, fd_growth, thread_growth.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "platform/trace/trace.h"

namespace {

namespace fs = std::filesystem;

struct Sample {
  int level = 0;
  std::string outcome;
  double rssMb = 0;
  int files = 0;
  int threads = 0;
};

// A number field of /proc/self/status ("VmRSS:   12345 kB" gives 12345).
long StatusField(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  return -1;
}

int OpenFiles() {
  std::error_code ec;
  int n = 0;
  for (auto it = fs::directory_iterator("/proc/self/fd", ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    ++n;
  return n - 1;  // the iterator's own descriptor
}

// The menu steps between missions, in the script language of docs/scripts.md.
const char* const kWin =
    "until scene name=GamePlay timeout 20\n"
    "until mission outcome=complete timeout 400\n"
    "until active name=MissionCompletePanel value=true timeout 10\n"
    "wait 1.2\n"
    "press Rate 3\n"
    "wait 0.2\n"
    "press Thanks\n"
    "wait 0.5\n";
const char* const kRestart = "press OnRestartClick\n";
const char* const kBackToMenu =
    "wait 2\n"
    "press SwitchScene\n"
    "until scene name=MainMenu timeout 5\n"
    "wait 0.6\n";
const char* const kNext = "press OnNextLevelClick\n";
// Home opens the menu on the mission list, with the next mission selected.
const char* const kHome = "press OnHomeClick\n";
const char* const kPlayFromList = "press OnLevelSelectionPlayClicked\n";
const char* const kPlaySelected =
    "press OnDogSelectionPlayClicked\n"
    "wait 0.6\n"
    "press OnLevelSelectionPlayClicked\n";

constexpr int kMissions = 15;
constexpr int kPlaysEach = 3;

std::string SoakScript() {
  std::ostringstream s;
  s << "until loading scene=MainMenu timeout 10\nwait 0.2\npress SwitchScene\nuntil scene name=MainMenu timeout 5\n"
       "wait 0.6\n"
    << kPlaySelected;
  for (int m = 1; m <= kMissions; ++m) {
    for (int play = 0; play < kPlaysEach; ++play) {
      s << kWin;
      if (play + 1 < kPlaysEach) s << kRestart;
    }
    if (m == kMissions) break;
    if (m % 5 == 0)
      s << kHome << kBackToMenu << kPlayFromList;
    else
      s << kNext << kBackToMenu << kPlaySelected;
  }
  s << "quit\n";
  return s.str();
}

void BM_SoakManyMissions(benchmark::State& state) {
  for (auto _ : state) {
    fs::path dir = fs::temp_directory_path() / "k9-soak-bench";
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    fs::path script = dir / "soak.k9";
    std::ofstream(script) << SoakScript();

    std::vector<Sample> samples;
    int listener = k9::Trace::AddListener([&](const nlohmann::ordered_json& e) {
      if (e.value("ev", "") != "mission" || !e.contains("outcome")) return;
      Sample s;
      s.level = e.value("level", 0);
      s.outcome = e.value("outcome", "");
      s.rssMb = static_cast<double>(StatusField("VmRSS")) / 1024.0;
      s.files = OpenFiles();
      s.threads = static_cast<int>(StatusField("Threads"));
      std::printf("soak: mission %2zu (level %2d, %s): VmRSS %7.2f MB, %3d open files, %2d threads\n",
                  samples.size() + 1, s.level, s.outcome.c_str(), s.rssMb, s.files, s.threads);
      std::fflush(stdout);
      samples.push_back(std::move(s));
    });

    k9::AppOptions options;
    options.headless = true;
    options.autoplay = true;
    options.dataDir = dir / "data";
    options.scriptFile = script;
    options.traceFile = dir / "trace.jsonl";  // a failed step of the script is told there
    int code = k9::Run(options);
    k9::Trace::RemoveListener(listener);

    const int expected = kMissions * kPlaysEach;
    if (code != 0 || static_cast<int>(samples.size()) != expected) {
      state.SkipWithError(("the soak run ended early (exit " + std::to_string(code) + ", " +
                           std::to_string(samples.size()) + " of " + std::to_string(expected) + " missions)")
                              .c_str());
      return;
    }
    // Growth is measured from the third mission: the first ones fill caches (meshes, fonts, the driver's).
    const Sample& from = samples[2];
    const Sample& last = samples.back();
    state.counters["missions"] = static_cast<double>(samples.size());
    state.counters["rss_first_mb"] = samples.front().rssMb;
    state.counters["rss_last_mb"] = last.rssMb;
    state.counters["rss_mb_per_mission"] = (last.rssMb - from.rssMb) / static_cast<double>(samples.size() - 3);
    state.counters["fd_growth"] = last.files - samples.front().files;
    state.counters["thread_growth"] = last.threads - samples.front().threads;
  }
}
BENCHMARK(BM_SoakManyMissions)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
