// The game in a window (an X display: $DISPLAY, else an Xvfb of its own on :78), run as a player runs it, each
// run a process of its own, its frames read from --frame-log. Five runs of each, printed min / median / max with
// the machine's load:
//   first frame: from starting the game to its first boot frame shown, against the platform's own start of a
//     window (k9_window_probe: SDL, a window, a GL context, one cleared frame), goal within 100 ms of it;
//   hitches: mission 6 played by the bot for 30 s after its first second, the longest frame against the median
//     frame, goal at most 2 x.
// Sound goes to SDL's dummy driver (the machine may have no sound card). Skipped where no display can be had.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "figures.h"
#include "platform/core/paths.h"

extern char** environ;

namespace {

using k9::bench::Load;
using k9::bench::Median;
using k9::bench::Span;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;

long long Micros(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

// Starts `argv`; its output goes to `out` (or nowhere). The process id, or -1.
pid_t Spawn(const std::vector<std::string>& argv, const fs::path& out = {}) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string target = out.empty() ? "/dev/null" : out.string();
  posix_spawn_file_actions_addopen(&actions, 1, target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The display the runs use: $DISPLAY, else an Xvfb started here on :78 (stopped when the benchmark ends).
class Display {
 public:
  static bool Ready() {
    static Display display;
    return display.ready_;
  }

 private:
  Display() {
    if (const char* d = std::getenv("DISPLAY"); d && *d) {
      ready_ = true;
      return;
    }
    const fs::path socket = "/tmp/.X11-unix/X78";
    if (!fs::exists(socket)) {
      pid_ = Spawn({"Xvfb", ":78", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
      for (int i = 0; i < 100 && pid_ > 0 && !fs::exists(socket); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ready_ = fs::exists(socket);
    if (ready_) setenv("DISPLAY", ":78", 1);
  }
  ~Display() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      Wait(pid_);
    }
  }
  pid_t pid_ = -1;
  bool ready_ = false;
};

struct Frame {
  long long shownAt = 0;  // µs, steady clock
  double ms = 0;
  std::string scene;
};

std::vector<Frame> ReadFrames(const fs::path& file) {
  std::vector<Frame> frames;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    Frame f;
    if (words >> f.shownAt >> f.ms >> f.scene) frames.push_back(f);
  }
  return frames;
}

fs::path BuildDir() { return k9::Paths::ExecutableDir().parent_path(); }  // bench/ is one folder down

// A game run in the window with a fresh frame log; the frames it showed (none when it failed).
std::vector<Frame> RunGame(const fs::path& dataDir, std::vector<std::string> extra, const fs::path& script,
                           Clock::time_point* started) {
  const fs::path log = dataDir / "frames.log";
  fs::remove(log);
  std::vector<std::string> argv = {(BuildDir() / "airport-k9").string(),
                                   "--data-dir",
                                   dataDir.string(),
                                   "--frame-log",
                                   log.string(),
                                   "--script",
                                   script.string()};
  argv.insert(argv.end(), extra.begin(), extra.end());
  *started = Clock::now();
  const pid_t pid = Spawn(argv);
  if (pid < 0 || Wait(pid) != 0) return {};
  return ReadFrames(log);
}

fs::path Scratch(const char* name) {
  fs::path dir = fs::temp_directory_path() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

fs::path Script(const fs::path& dir, const char* text) {
  fs::path file = dir / "run.k9";
  std::ofstream(file) << text;
  return file;
}

void BM_WindowFirstFrame(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!Display::Ready()) {
    state.SkipWithError("no X display and no Xvfb to start");
    return;
  }
  const fs::path dir = Scratch("k9-window-first-frame");
  const fs::path script = Script(dir, "wait 0.3\nquit\n");
  const fs::path probe = k9::Paths::ExecutableDir() / "k9_window_probe";
  std::vector<double> game, platform, over;
  for (auto _ : state) {
    // One of each first, uncounted: the files the runs read come into the page cache.
    for (int run = -1; run < kRuns; ++run) {
      const fs::path printed = dir / "probe.txt";
      const Clock::time_point probeStart = Clock::now();
      const pid_t pid = Spawn({probe.string()}, printed);
      if (pid < 0 || Wait(pid) != 0) {
        state.SkipWithError("k9_window_probe could not open a window");
        return;
      }
      long long shown = 0;
      std::ifstream(printed) >> shown;
      const double platformMs = static_cast<double>(shown - Micros(probeStart)) / 1000.0;
      Clock::time_point started;
      const std::vector<Frame> frames = RunGame(dir / "data", {}, script, &started);
      if (frames.empty()) {
        state.SkipWithError("the game did not show a frame in the window");
        return;
      }
      const double gameMs = static_cast<double>(frames.front().shownAt - Micros(started)) / 1000.0;
      if (run < 0) continue;
      game.push_back(gameMs);
      platform.push_back(platformMs);
      over.push_back(gameMs - platformMs);
    }
  }
  state.counters["first_frame_ms"] = Median(game);
  state.counters["window_start_ms"] = Median(platform);
  state.counters["over_ms"] = Median(over);
  std::printf(
      "first boot frame in a window, %d runs (min / median / max, %s): game %s ms, the platform's own window and GL "
      "start %s ms, the game over it %s ms; goal within 100 ms at the median, ratio %.2f\n",
      kRuns, Load().c_str(), Span(game).c_str(), Span(platform).c_str(), Span(over).c_str(), Median(over) / 100.0);
}
BENCHMARK(BM_WindowFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WindowMissionHitches(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!Display::Ready()) {
    state.SkipWithError("no X display and no Xvfb to start");
    return;
  }
  const fs::path dir = Scratch("k9-window-hitches");
  // The first second of the mission is let pass, then 30 s are measured.
  const fs::path script = Script(dir, "until scene name=GamePlay timeout 60\nwait 31.5\nquit\n");
  std::vector<double> ratios, medians, worst;
  int over = 0;
  for (auto _ : state) {
    for (int run = 0; run < kRuns; ++run) {
      Clock::time_point started;
      const std::vector<Frame> frames =
          RunGame(dir / "data", {"--mission", "6", "--dog", "1", "--autoplay"}, script, &started);
      auto first = std::find_if(frames.begin(), frames.end(), [](const Frame& f) { return f.scene == "GamePlay"; });
      if (first == frames.end()) {
        state.SkipWithError("the mission did not start in the window");
        return;
      }
      const long long from = first->shownAt + 1'000'000, to = from + 30'000'000;
      std::vector<double> ms;
      for (auto f = first; f != frames.end(); ++f)
        if (f->shownAt > from && f->shownAt <= to) ms.push_back(f->ms);
      if (ms.size() < 30) {
        state.SkipWithError("too few frames in the measured window");
        return;
      }
      const double median = Median(ms), longest = *std::max_element(ms.begin(), ms.end());
      std::string late;  // when the long frames came, seconds into the mission
      for (auto f = first; f != frames.end(); ++f)
        if (f->shownAt > from && f->shownAt <= to && f->ms > 2 * median) {
          char at[48];
          std::snprintf(at, sizeof at, " %.1f s (%.0f ms)", static_cast<double>(f->shownAt - first->shownAt) / 1e6,
                        f->ms);
          late += at;
        }
      if (!late.empty())
        std::printf("  run %d, frames over 2 x the median %.1f ms at:%s\n", run + 1, median, late.c_str());
      over += static_cast<int>(std::count_if(ms.begin(), ms.end(), [&](double m) { return m > 2 * median; }));
      medians.push_back(median);
      worst.push_back(longest);
      ratios.push_back(longest / median);
    }
  }
  state.counters["max_over_median"] = Median(ratios);
  std::printf(
      "mission 6 in a window, 30 s after its first second, %d runs (min / median / max, %s): median frame %s ms, "
      "longest %s ms, longest / median %s; %d frames over 2 x the median in all; goal at most 2 x in every run, "
      "ratio of the worst run %.2f\n",
      kRuns, Load().c_str(), Span(medians, "%.1f").c_str(), Span(worst, "%.1f").c_str(), Span(ratios, "%.2f").c_str(),
      over, *std::max_element(ratios.begin(), ratios.end()) / 2.0);
}
BENCHMARK(BM_WindowMissionHitches)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
