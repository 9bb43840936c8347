#include "app/application.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

#include <CLI/CLI.hpp>

#include "ads/ads_content.h"
#include "app/auto_quality.h"
#include "app/focus_keys.h"
#include "app/scenes.h"
#include "app/script_host.h"
#include "app/window.h"
#include "game/game_manager.h"
#include "mission/bot.h"
#include "mission/guided_player.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/content.h"
#include "platform/core/engine.h"
#include "platform/core/paths.h"
#include "platform/core/settings.h"
#include "platform/core/time.h"
#include "platform/device/device.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/media/video.h"
#include "platform/prefs/prefs.h"
#include "platform/render/renderer.h"
#include "platform/script/script.h"
#include "platform/trace/trace.h"
#include "platform/ui/notice.h"
#include "platform/ui/ui.h"
#include "settings/display_settings.h"

#ifndef K9_VERSION
#define K9_VERSION "unknown"
#endif

namespace k9 {
namespace {

volatile std::sig_atomic_t gStopSignal = 0;

void OnStopSignal(int) { gStopSignal = 1; }

// Creates the data folder and proves that it can be written; an error names the folder.
bool PrepareDataDir(const std::filesystem::path& dir, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir)) {
    error = "the data folder " + dir.string() + " cannot be created" + (ec ? ": " + ec.message() : "");
    return false;
  }
  // Judged after the close: the bytes reach the disk only when the stream flushes, and that is where a full
  // disk says no.
  auto probe = dir / ".write-test";
  std::ofstream out(probe);
  out << "ok";
  out.close();
  bool written = static_cast<bool>(out);
  std::filesystem::remove(probe, ec);
  if (!written) {
    error = "the data folder " + dir.string() +
            " cannot be written (is the disk full?): free some space or choose "
            "another folder with --data-dir";
    return false;
  }
  return true;
}

// The content folder must be there and readable before anything starts: without it no scene can be built. The
// error names every folder that was tried.
bool CheckContentDir(std::string& error) {
  std::filesystem::path dir = Content::Dir();
  std::error_code ec;
  if (dir.empty()) {
    error = "the game's content was not found; tried:";
    for (const auto& candidate : Paths::GameDirCandidates()) error += " " + (candidate / "content").string();
    error += ". Reinstall the game, or give the content folder with --content-dir DIR";
    return false;
  }
  if (!std::filesystem::exists(dir, ec)) {
    error = "the content folder " + dir.string() + " does not exist";
    return false;
  }
  if (!std::filesystem::is_directory(dir, ec)) {
    error = "the content folder " + dir.string() + " is not a folder" + (ec ? " (" + ec.message() + ")" : "");
    return false;
  }
  std::filesystem::directory_iterator probe(dir, ec);
  if (ec) {
    error = "the content folder " + dir.string() + " cannot be read: " + ec.message();
    return false;
  }
  return true;
}

// A content file that failed its checks ends the run (exit 2): the scene it belongs to was not built, and a game
// going on without it could not be played. The messages name the file, the object path and the key.
bool ContentFailed(int& exitCode) {
  auto errors = Content::TakeErrors();
  if (errors.empty()) return false;
  for (const auto& e : errors) std::cerr << "airport-k9: " << e << "\n";
  exitCode = kExitBadInput;
  return true;
}

// Puts the game straight into a mission, as the menus would: the boot scene first (the game manager starts and
// restores saved progress), then the mission and dog chosen, then "GamePlay".
bool StartInMission(Engine& engine, const AppOptions& o, std::string& error) {
  if (!engine.SceneExists("GamePlay")) {
    error = "this build has no \"GamePlay\" scene yet, so --mission cannot be used";
    return false;
  }
  engine.RunFrames(2);
  GameManager* gm = GameManager::Instance();
  if (!gm || gm->LevelsDataList.empty()) {
    error = "the game manager did not start";
    return false;
  }
  if (o.mission < 1 || o.mission > static_cast<int>(gm->LevelsDataList.size())) {
    error = "--mission must be 1 to " + std::to_string(gm->LevelsDataList.size());
    return false;
  }
  if (o.dog < 1 || o.dog > static_cast<int>(gm->DogsDataList.size())) {
    error = "--dog must be 1 to " + std::to_string(gm->DogsDataList.size());
    return false;
  }
  gm->SelectedLevel = &gm->LevelsDataList[static_cast<size_t>(o.mission - 1)];
  gm->SelectedDog = &gm->DogsDataList[static_cast<size_t>(o.dog - 1)];
  SceneManager::LoadScene("GamePlay");
  return true;
}

}  // namespace

std::filesystem::path DefaultDataDir() {
  std::filesystem::path dir = Paths::XdgDir("XDG_DATA_HOME", ".local/share");
  return dir.empty() ? std::filesystem::current_path() / "airport-k9-data" : dir;
}

// --help names each option's arguments as the README does; "--screenshot-at SECONDS FILE" takes two of different
// kinds, which the default layout would print as "x 2".
class HelpFormatter : public CLI::Formatter {
 public:
  std::string make_option_opts(const CLI::Option* opt) const override {
    if (opt->get_expected_min() == 2) return " " + opt->get_type_name();
    return CLI::Formatter::make_option_opts(opt);
  }
};

std::filesystem::path DefaultSettingsFile() {
  std::filesystem::path dir = Paths::ConfigDir();
  return dir.empty() ? std::filesystem::path() : dir / "settings.json";
}

std::optional<AppOptions> ParseCommandLine(int argc, char** argv, int& exitCode) {
  AppOptions o;
  std::string dataDir, contentDir, settings, script, trace, frameLog;
  CLI::App app{"Airport K9: a police sniffer dog at an airport"};
  app.name("airport-k9");
  app.formatter(std::make_shared<HelpFormatter>());
  app.set_version_flag("--version", std::string("airport-k9 ") + K9_VERSION);
  app.add_flag("--headless", o.headless, "Run without a window, on the simulated clock");
  app.add_flag("--render", o.render, "Headless: render offscreen so that screenshots work");
  app.add_flag("--shot-frames-only", o.shotFramesOnly,
               "With --render: draw only the frames that screenshots take, not every frame (much faster)");
  app.add_option("--data-dir", dataDir, "Saved progress and caches (default: $XDG_DATA_HOME/airport-k9)")
      ->type_name("DIR");
  app.add_option("--content-dir", contentDir,
                 "The game's content folder, e.g. an edited copy (default: found beside the executable)")
      ->type_name("DIR");
  app.add_option("--settings", settings,
                 "Settings file (JSON): ad ids, addresses, platform kind; read instead of "
                 "$XDG_CONFIG_HOME/airport-k9/settings.json")
      ->check(CLI::ExistingFile.description(""))
      ->type_name("FILE");
  app.add_option("--script", script, "Script to run (one command a line)")->type_name("FILE");
  app.add_option("--trace", trace, "Write the trace (JSON lines) to this file")->type_name("FILE");
  app.add_option("--frame-log", frameLog,
                 "Write when each frame was shown and how long it took (one line a frame) to this file")
      ->type_name("FILE");
  app.add_option("--fps", o.fps, "Frames per second of the simulated clock")
      ->check(CLI::Range(1.0, 1000.0).description(""))
      ->type_name("N");
  app.add_option("--seed", o.seed, "Seed of the random generator")->type_name("N");
  app.add_option("--mission", o.mission, "Start straight in this mission (1-15)")
      ->check(CLI::Range(1, 15).description(""))
      ->type_name("N");
  app.add_option("--dog", o.dog, "With --mission: the dog to play (1-4)")
      ->check(CLI::Range(1, 4).description(""))
      ->type_name("D");
  app.add_flag("--autoplay", o.autoplay, "A bot plays the mission; with --mission the run ends at its outcome");
  app.add_flag("--autoplay-guided", o.autoplayGuided,
               "As --autoplay, but the bot sees only what a person sees: it follows the scent trail on screen");
  app.add_flag("--ad-test", o.adTest, "Open the ad test panel");
  app.add_flag("--verbose", o.verbose, "Also write the debug log to the terminal (it always goes to the log file)");
  app.add_option("--scene", o.scene, "Start in this scene instead of the boot scene (e.g. Showcase)")
      ->type_name("NAME");
  std::string windowSize;
  app.add_option("--window-size", windowSize, "Window (or --render surface) size in pixels, e.g. 2560x1080")
      ->type_name("WxH");
  std::vector<std::string> shot;
  app.add_option("--screenshot-at", shot, "SECONDS FILE: write a PNG of the frame at that real time")
      ->expected(2)
      ->allow_extra_args(false)
      ->type_name("SECONDS FILE");
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {  // --help, --version
    exitCode = app.exit(e);
    return std::nullopt;
  } catch (const CLI::ParseError& e) {
    std::cerr << "airport-k9: " << e.what() << "\n\n" << app.help();
    exitCode = kExitBadInput;
    return std::nullopt;
  }
  if (!shot.empty()) {
    try {
      size_t used = 0;
      o.screenshotAt = std::stod(shot[0], &used);
      if (used != shot[0].size() || o.screenshotAt < 0) throw std::invalid_argument(shot[0]);
    } catch (const std::exception&) {
      std::cerr << "airport-k9: --screenshot-at needs SECONDS (a number, 0 or more) and FILE, got \"" << shot[0]
                << "\"\n";
      exitCode = kExitBadInput;
      return std::nullopt;
    }
    o.screenshotFile = shot[1];
  }
  if (!windowSize.empty()) {
    int w = 0, h = 0;
    char x = 0, rest = 0;
    if (std::sscanf(windowSize.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') || w < 64 ||
        h < 64 || w > 8192 || h > 8192) {
      std::cerr << "airport-k9: --window-size needs WxH in pixels (64 to 8192 each), got \"" << windowSize << "\"\n";
      exitCode = kExitBadInput;
      return std::nullopt;
    }
    o.windowWidth = w;
    o.windowHeight = h;
  }
  if (o.shotFramesOnly && !(o.headless && o.render)) {
    std::cerr << "airport-k9: --shot-frames-only needs --headless --render\n";
    exitCode = kExitBadInput;
    return std::nullopt;
  }
  if (o.headless && !o.render && o.screenshotAt >= 0) {
    std::cerr << "airport-k9: --screenshot-at needs a window or, with --headless, --render\n";
    exitCode = kExitBadInput;
    return std::nullopt;
  }
  o.dataDir = dataDir.empty() ? DefaultDataDir() : std::filesystem::path(dataDir);
  o.contentDir = contentDir;
  o.settingsFile = settings;
  if (o.settingsFile.empty()) {
    std::error_code ec;
    std::filesystem::path own = DefaultSettingsFile();
    if (!own.empty() && std::filesystem::exists(own, ec)) o.settingsFile = own;
  }
  o.scriptFile = script;
  o.traceFile = trace;
  o.frameLogFile = frameLog;
  return o;
}

namespace {

// What the set-up opened for the run: the checked script and the window (none when headless without --render).
struct Opened {
  std::optional<Script> script;
  std::unique_ptr<Window> window;
};

// The set-up, in this order: the script checked, the content folder, the data folder, the settings, the trace,
// the window, the log and the preference store. kExitOk, or the exit code of the first step that failed (its
// message written).
int SetUp(const AppOptions& o, Opened& opened) {
  // The script is checked first: a bad line stops the run before anything is written.
  std::optional<Script>& script = opened.script;
  if (!o.scriptFile.empty()) {
    std::string error;
    script = Script::Load(o.scriptFile, &error);
    if (!script) {
      std::cerr << "airport-k9: " << error << "\n";
      return kExitBadInput;
    }
  }
  std::string error;
  if (!o.contentDir.empty()) Content::SetDir(o.contentDir);
  if (!CheckContentDir(error)) {
    std::cerr << "airport-k9: " << error << "\n";
    return kExitBadInput;
  }
  if (!PrepareDataDir(o.dataDir, error)) {
    std::cerr << "airport-k9: " << error << "\n";
    return kExitBadInput;
  }
  Paths::SetDataDir(o.dataDir);
  // The player's own runs keep their caches in the XDG cache folder; a data folder of the run's own (--data-dir:
  // tests, a second profile) keeps them inside it, so that such a run writes nowhere else.
  const std::filesystem::path xdgCache = Paths::XdgDir("XDG_CACHE_HOME", ".cache");
  Paths::SetCacheDir(o.dataDir == DefaultDataDir() && !xdgCache.empty() ? xdgCache : o.dataDir / "cache");
  if (!o.settingsFile.empty() && !Settings::Current().Load(o.settingsFile, &error)) {
    std::cerr << "airport-k9: " << error << "\n";
    return kExitBadInput;
  }
  if (!o.traceFile.empty() && !Trace::Open(o.traceFile)) {
    std::cerr << "airport-k9: cannot write the trace file " << o.traceFile.string() << "\n";
    return kExitBadInput;
  }

  std::unique_ptr<Window>& window = opened.window;
  if (!o.headless) {
    WindowOptions desktop;
    desktop.width = o.windowWidth;
    desktop.height = o.windowHeight;
    window = Window::Open("Airport K9", &error, desktop);
    if (!window) {
      std::cerr << "airport-k9: no display could be opened (" << error << ").\n"
                << "Run it with --headless to play without a window (add --render for screenshots).\n";
      return kExitNoDisplay;
    }
  } else if (o.render) {
    WindowOptions offscreen;
    offscreen.offscreen = true;
    offscreen.width = o.windowWidth;
    offscreen.height = o.windowHeight;
    window = Window::Open("Airport K9", &error, offscreen);
    if (!window) {
      std::cerr << "airport-k9: --render could not open an offscreen GL surface (" << error << ").\n";
      return kExitNoDisplay;
    }
  }
  Device::SetHeadless(o.headless);
  // The debug log is for the log file; a player's terminal shows only what stops the game, unless asked.
  Log::SetConsole(o.verbose);
  Log::Open(o.dataDir / "airport-k9.log");

  auto store = PrefStore::Open(o.dataDir / "prefs.db", &error);
  if (!store) {
    std::cerr << "airport-k9: " << error << "\n";
    return kExitBadInput;
  }
  Prefs::Install(std::move(store));
  // The store keeps what it could not save and tries again at the next save point; the player hears of it.
  Prefs::SetSaveFailedHandler(
      [](const std::string&) { Notice::Show("Progress could not be saved. It will be tried again."); });
  return kExitOk;
}

// --autoplay: the bot plays through the player's input path and prints its progress; --autoplay-guided: the same,
// by the player who sees only the screen (it follows the scent trail). Neither: nobody plays for the player.
class Autoplay {
 public:
  Autoplay(Engine& engine, const AppOptions& o) : o_(o) {
    auto print = [](const std::string& line) { std::cout << line << std::endl; };
    if (o.autoplayGuided)
      guided_ = std::make_unique<GuidedPlayer>(engine, print);
    else if (o.autoplay)
      bot_ = std::make_unique<MissionBot>(engine, print);
    GameManager* gm = GameManager::Instance();
    giveUpAt_ = o.mission > 0 && gm && gm->SelectedLevel ? gm->SelectedLevel->TimeSeconds + 30.0 : 1e18;
  }

  // With --mission, whether the run is over, and then the result line is printed: 2.5 s after the outcome (the
  // reward is on screen), unless a script decides when the run ends (it may wait for the rating prompt); or when
  // the countdown cannot explain the wait.
  bool MissionOver(bool scripted) const {
    if (o_.mission <= 0) return false;
    const std::optional<Played> p = played();
    if (!p || !((!scripted && !p->outcome.empty() && Time::time > std::abs(p->at) + 2.5) || Time::time > giveUpAt_))
      return false;
    GameManager* gm = GameManager::Instance();
    std::cout << "result mission=" << o_.mission << " dog=" << o_.dog
              << " outcome=" << (p->outcome.empty() ? "none" : p->outcome) << " time=" << p->time
              << " cash=" << (gm ? gm->Currency : 0) << std::endl;
    return true;
  }

 private:
  struct Played {
    std::string outcome;
    double at = -1, time = 0;
  };
  std::optional<Played> played() const {
    if (bot_) return Played{bot_->outcome(), bot_->outcomeAt(), bot_->timeTaken()};
    if (guided_) return Played{guided_->outcome(), guided_->outcomeAt(), guided_->timeTaken()};
    return std::nullopt;
  }

  const AppOptions& o_;
  std::unique_ptr<MissionBot> bot_;
  std::unique_ptr<GuidedPlayer> guided_;
  double giveUpAt_ = 1e18;
};

// A picture of the frame now. With --shot-frames-only the renderer sleeps between pictures, so the frame is
// drawn here first: the same state the frame would have shown. Twice: what the drawing itself makes on first
// use (the minimap's camera, made when the map is first drawn) is then in the picture too.
std::optional<std::string> Screenshot(Renderer& renderer, const std::filesystem::path& file) {
  if (renderer.suspended()) {
    renderer.SetSuspended(false);
    renderer.RenderFrame();
    renderer.RenderFrame();
    renderer.SetSuspended(true);
  }
  return renderer.WriteScreenshot(file);
}

// The timed screenshot, once its time has come: true when it ends the run. A screenshot that cannot be written
// ends it with exit 2; a written one ends it when there is nothing else to do (headless, no script).
bool TimedScreenshotEndsRun(const AppOptions& o, Renderer& renderer, bool scripted, int& exitCode) {
  if (auto failed = Screenshot(renderer, o.screenshotFile)) {
    std::cerr << "airport-k9: " << *failed << "\n";
    exitCode = kExitBadInput;
    return true;
  }
  return !scripted && o.headless;
}

// What the frame loop drives, made by RunEngine. `window`, `renderer`, `runner` and `display` may be null.
struct LoopParts {
  Engine& engine;
  Window* window;
  Renderer* renderer;
  SystemClock* systemClock;  // null on the simulated clock
  ScriptRunner* runner;
  const DisplaySettings* display;  // the frame cap to keep; null: no pacing (headless runs)
  AutoQuality* autoQuality;        // the automatic quality, timing frames in play; null: headless runs
  AudioSystem* audio;
};

// Whether a mission is being played: a paused mission shows a menu, and menus are paced as menus.
bool MissionShowing() {
  Scene* scene = SceneManager::GetActiveScene();
  GameManager* gm = GameManager::Instance();
  return scene && scene->name() == "GamePlay" && !(gm && gm->IsGamePaused);
}

// --frame-log: one line a shown frame, "<shown at> <frame ms> <scene>", the time in microseconds of the steady
// clock (the system's monotonic clock, the same for every process, so that a benchmark can set a frame against
// the moment it started the game), the frame time from the frame before (the first: from the start of main), and
// the active scene. Written as it goes, so that a run that is stopped still leaves its frames. After those, what
// the frame did, to tell a long frame's cause: "work=<ms>" (the engine's frame and the present, pacing left
// out), and with a renderer "tris=", "draws=", "binds=" (program binds), "uploads=" (textures given image data),
// "sheets=" (glyph sheets made so far), "programs=" (programs built so far) and "quality=" (the quality level
// drawn at).
class FrameLog {
 public:
  explicit FrameLog(const std::filesystem::path& file) {
    if (file.empty()) return;
    out_ = std::fopen(file.c_str(), "w");
    if (out_) std::fprintf(out_, "# shown_at_us frame_ms scene\n");
  }
  ~FrameLog() {
    if (out_) std::fclose(out_);
  }
  FrameLog(const FrameLog&) = delete;
  FrameLog& operator=(const FrameLog&) = delete;
  bool open() const { return out_ != nullptr; }
  void Shown(double workMs, const Renderer* renderer) {
    if (!out_) return;
    const auto now = std::chrono::steady_clock::now();
    const Scene* scene = SceneManager::GetActiveScene();
    std::fprintf(out_, "%lld %.3f %s work=%.3f", static_cast<long long>(Micros(now)),
                 std::chrono::duration<double, std::milli>(now - last_).count(), scene ? scene->name().c_str() : "-",
                 workMs);
    if (renderer) {
      const RenderStats& s = renderer->stats();
      std::fprintf(out_, " tris=%d draws=%d binds=%d uploads=%d sheets=%d programs=%d quality=%d", s.triangles,
                   s.drawCalls, s.programBinds, s.textureUploads, renderer->glyphSheets(), Renderer::programsBuilt(),
                   renderer->qualityLevel());
    }
    std::fprintf(out_, "\n");
    std::fflush(out_);
    last_ = now;
  }
  // When main began: the first frame's time is measured from it.
  static inline std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

 private:
  static long long Micros(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
  }
  std::FILE* out_ = nullptr;
  std::chrono::steady_clock::time_point last_ = started;
};

// Keeps a frame to the cap by sleeping out the rest of it, and measures the frame rate the counter shows.
class FramePacer {
 public:
  void EndFrame(const DisplaySettings& display) {
    using namespace std::chrono;
    const double target = TargetFrameSeconds(display.frameCap, MissionShowing());
    const double spent = duration<double>(steady_clock::now() - start_).count();
    if (spent < target) std::this_thread::sleep_for(duration<double>(target - spent));
    const auto now = steady_clock::now();
    const double frame = duration<double>(now - start_).count();
    start_ = now;
    if (frame <= 0) return;
    fps_ = fps_ > 0 ? fps_ * 0.9 + 0.1 / frame : 1.0 / frame;
    Display::SetMeasuredFps(fps_);
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  double fps_ = 0;
};

// The frame loop, until one of the exit rules ends it: the engine quits, a stop signal, the mission is over,
// the script quits, the window closes, a content file fails, or the timed screenshot is done. The exit code:
// the first failure's, else the script's, else 0.
int Loop(const AppOptions& o, const LoopParts& run) {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  Autoplay autoplay(run.engine, o);
  bool screenshotDone = false;
  int exitCode = kExitOk;
  FramePacer pacer;
  bool firstShown = false;
  FrameLog frameLog(o.frameLogFile);
  if (!o.frameLogFile.empty() && !frameLog.open())
    std::cerr << "airport-k9: cannot write the frame log " << o.frameLogFile.string() << "\n";
  while (!run.engine.quitRequested() && !gStopSignal) {
    if (autoplay.MissionOver(run.runner != nullptr)) break;
    if (run.runner) {
      run.runner->Advance();
      if (run.runner->quitRequested()) break;
    }
    if (run.window) {
      if (!run.window->PumpEvents()) break;
      // Back from minimised: forget the gap so that nothing lurches; draw nothing while minimised.
      if (run.window->TakeRestored() && run.systemClock) run.systemClock->Skip();
      run.renderer->SetSuspended(run.window->minimised() || o.shotFramesOnly);
      run.renderer->SetSurfaceSize(run.window->drawableWidth(), run.window->drawableHeight());
    }
    const auto workStart = std::chrono::steady_clock::now();
    run.engine.Frame();
    if (ContentFailed(exitCode)) break;
    if (run.window && !o.headless) run.window->Present();
    const double workMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - workStart).count();
    if (run.autoQuality) run.autoQuality->Frame(workMs, MissionShowing());
    frameLog.Shown(workMs, run.renderer);
    if (!firstShown) {
      // What the first frame does not need is made while the player looks at it: the plain lit programs of the
      // world's meshes and, in a window, the clip decoder's libraries and the sound device (their libraries on
      // threads of their own; a headless run, often short, loads the clip decoder only if it plays a clip, and
      // opens its silent device before its first frame).
      firstShown = true;
      if (run.display) VideoDecoder::LoadLibrariesInBackground();
      if (run.audio) run.audio->OpenDeviceSoon();
      if (run.renderer) run.renderer->PreparePlainShaders();
    }
    if (run.display) pacer.EndFrame(*run.display);
    if (run.renderer && o.screenshotAt >= 0 && !screenshotDone && Time::unscaledTime >= o.screenshotAt) {
      screenshotDone = true;
      if (TimedScreenshotEndsRun(o, *run.renderer, run.runner != nullptr, exitCode)) break;
    }
  }
  if (run.runner && exitCode == kExitOk) exitCode = run.runner->exitCode();
  return exitCode;
}

// The engine and its services, the renderer, the first scene (or the mission), then the loop; the exit code.
int RunEngine(const AppOptions& o, Opened& opened) {
  Window* window = opened.window.get();
  int exitCode = kExitOk;
  EngineConfig config;
  SystemClock* systemClock = nullptr;
  if (o.headless) {
    config.clock = std::make_unique<SimulatedClock>(o.fps);
  } else {
    auto clock = std::make_unique<SystemClock>();
    systemClock = clock.get();
    config.clock = std::move(clock);
  }
  config.seed = o.seed;
  Engine engine(std::move(config));
  // The engine services, before any scene: input first (it feeds the UI), audio silent when headless.
  InputSystem input(engine, InputSystemConfig{.useSdl = window != nullptr});
  UISystem ui(engine);
  ApplyStoredUiScale();
  // The UI system starts at the reference size; a window opened at another size reports no resize of its own.
  if (window) UI::SetScreenSize(window->drawableWidth(), window->drawableHeight());
  FocusKeys focusKeys(engine);
  AnimSystem anim(engine);
  // In a window the sound device opens once the first frame is shown: the boot sting starts a few frames later.
  const bool inWindow = window && !o.headless;
  AudioSystem audio(engine, AudioSystemConfig{.openDevice = true, .silentDevice = o.headless, .openLater = inWindow});
  // Destroyed before the engine (it unhooks itself) and before the window's GL context.
  std::unique_ptr<Renderer> renderer;
  std::string error;
  if (window) {
    renderer = Renderer::Create(&engine, window->drawableWidth(), window->drawableHeight(), &error);
    if (!renderer) {
      std::cerr << "airport-k9: the renderer cannot start: " << error << "\n";
      exitCode = kExitNoDisplay;
    } else if (o.shotFramesOnly) {
      renderer->SetSuspended(true);
    }
  }
  RegisterGame(engine);
  const std::string firstScene = o.scene.empty() ? std::string(kBootScene) : o.scene;
  if (exitCode == kExitOk && !engine.SceneExists(firstScene)) {
    std::cerr << "airport-k9: there is no scene \"" << firstScene << "\"\n";
    exitCode = kExitBadInput;
  }
  if (exitCode == kExitOk) SceneManager::LoadScene(firstScene);
  if (o.adTest) RequestAdTestPanel();

  GameScriptHost host;
  host.screenshot = [](const std::filesystem::path& file) -> std::optional<std::string> {
    if (Renderer* r = Renderer::Current()) return Screenshot(*r, file);
    return std::string("screenshot needs a window or --render");
  };
  std::optional<ScriptRunner> runner;
  if (opened.script) runner.emplace(std::move(*opened.script), host);

  // The player's display settings: applied now and on every change; the frame counter in the top-left corner.
  // Headless runs store the choices and apply none.
  DisplaySettings display = DisplaySettings::Load();
  int fpsOverlay = 0;
  const bool windowed = window && !o.headless;
  // In a window the frame goes straight to it, and the quality is picked for this machine unless the player
  // chose one.
  std::optional<AutoQuality> autoQuality;
  if (windowed && renderer) {
    renderer->SetDrawToWindow(true);
    autoQuality.emplace(*renderer);
  }
  if (windowed) {
    const WindowSize desktop = window->desktopSize();
    Display::SetDesktopSize(desktop.width, desktop.height);
    window->Apply(display);
    Display::SetApplier([window, &display](const DisplaySettings& s) {
      display = s;
      window->Apply(s);
    });
    if (renderer)
      fpsOverlay = renderer->AddOverlay(
          [&display](UiPainter& p) {
            if (!display.showFps) return;
            char text[24];
            std::snprintf(text, sizeof text, "%d FPS", static_cast<int>(std::lround(Display::measuredFps())));
            const UiRect box{8, 8, 92, 26};
            p.Rect(box, {0, 0, 0, 0.6f}, 4);
            p.Text(text, box, 16, {1, 1, 1, 1}, HAlign::Center);
          },
          100);
  }

  if (exitCode != kExitOk) {
    // set-up failed; the message is written
  } else if (o.mission > 0 && !StartInMission(engine, o, error)) {
    if (!ContentFailed(exitCode)) std::cerr << "airport-k9: " << error << "\n";
    exitCode = kExitBadInput;
  } else {
    exitCode = Loop(o, {engine, window, renderer.get(), systemClock, runner ? &*runner : nullptr,
                        windowed ? &display : nullptr, autoQuality ? &*autoQuality : nullptr, &audio});
  }
  if (windowed) {
    // The window keeps its size, place and mode for the next start.
    Display::SetApplier(nullptr);
    if (renderer && fpsOverlay) renderer->RemoveOverlay(fpsOverlay);
    DisplaySettings placed = DisplaySettings::Load();
    window->RememberPlacement(placed);
    placed.Save();
    Prefs::Save();
  }
  engine.Quit();
  return exitCode;
}

}  // namespace

int Run(const AppOptions& o) {
  Opened opened;
  if (int failed = SetUp(o, opened); failed != kExitOk) return failed;
  const int exitCode = RunEngine(o, opened);
  Prefs::Uninstall();
  Trace::Close();
  Log::Close();
  return exitCode;
}

}  // namespace k9
