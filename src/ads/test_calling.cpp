/*
 * Builds an on-screen panel that triggers ad operations and scene loads by hand, beside a text
 * log. The static table from Operations is the single source: ButtonHandlers derives the handler
 * names from it, and BuildPanel makes one button for each entry and registers its handler. A press
 * runs the entry's function, either on the registered AdsLoader or on this panel. Log lines enter
 * through AppendLine, which trims DebugText, traces it and lets ShowDebugText refresh the label.
 */
#include "ads/test_calling.h"

#include <functional>

#include "ads/ads_loader.h"
#include "ads/ads_ui_parts.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/log/log.h"
#include "platform/trace/trace.h"
#include "platform/ui/events.h"

namespace k9 {
namespace {

constexpr size_t kMaxDebugText = 4096;  // characters kept; the oldest lines go first
constexpr int kColumns = 3;
constexpr Vec2 kButtonSize{232, 42};
constexpr float kGap = 6;

// One button of the panel: its caption (the operation's name) and what it calls.
struct Operation {
  const char* name;
  std::function<void(TestCalling&)> run;
};

// An AdsLoader operation, on the live sequencer (logged when there is none).
std::function<void(TestCalling&)> OnLoader(void (AdsLoader::*op)()) {
  // The sequencer is looked up at each press. The table outlives scenes, so a pointer stored in it
  // could go stale.
  return [op](TestCalling&) {
    AdsLoader* a = AdsLoader::instance();
    if (!a) {
      LogWarning("ad test panel: there is no AdsLoader");
      return;
    }
    (a->*op)();
  };
}

std::function<void(TestCalling&)> OnPanel(void (TestCalling::*op)()) {
  return [op](TestCalling& t) { (t.*op)(); };
}

// Built on first use and not changed afterwards. The order of entries decides each button's place
// in the grid; a new entry gets its button and handler without further code.
const std::vector<Operation>& Operations() {
  static const std::vector<Operation> ops = {
      {"MainMenu_Ads", OnLoader(&AdsLoader::MainMenu_Ads)},
      {"PauseMenuAds", OnLoader(&AdsLoader::PauseMenuAds)},
      {"Pause_RestartAds", OnLoader(&AdsLoader::Pause_RestartAds)},
      {"Pause_HomeAds", OnLoader(&AdsLoader::Pause_HomeAds)},
      {"GameOver_HomeAds", OnLoader(&AdsLoader::GameOver_HomeAds)},
      {"GameOver_NextAds", OnLoader(&AdsLoader::GameOver_NextAds)},
      {"GameOver_RestartAds", OnLoader(&AdsLoader::GameOver_RestartAds)},
      {"GameOver_StartScreenAds", OnLoader(&AdsLoader::GameOver_StartScreenAds)},
      {"FreeCash", OnLoader(&AdsLoader::FreeCash)},
      {"ShowBanner_Top", OnLoader(&AdsLoader::ShowBanner_Top)},
      {"ShowBanner_Bottom", OnLoader(&AdsLoader::ShowBanner_Bottom)},
      {"ShowBanner_TopLeft", OnLoader(&AdsLoader::ShowBanner_TopLeft)},
      {"ShowBanner_TopRight", OnLoader(&AdsLoader::ShowBanner_TopRight)},
      {"ShowBanner_BottomLeft", OnLoader(&AdsLoader::ShowBanner_BottomLeft)},
      {"ShowBanner_BottomRight", OnLoader(&AdsLoader::ShowBanner_BottomRight)},
      {"ShowBanner_Center", OnLoader(&AdsLoader::ShowBanner_Center)},
      {"HideBanner", OnLoader(&AdsLoader::HideBanner)},
      {"ShowAdmob_Onnly", OnLoader(&AdsLoader::ShowAdmob_Onnly)},
      {"ShowAdmob_Rewarded", OnLoader(&AdsLoader::ShowAdmob_Rewarded)},
      {"ShowApplovinInterstitialAd", OnLoader(&AdsLoader::ShowApplovinInterstitialAd)},
      {"ShowApplovinRewarded", OnLoader(&AdsLoader::ShowApplovinRewarded)},
      {"ShowApplovinBannerAd", OnLoader(&AdsLoader::ShowApplovinBannerAd)},
      {"ShowEngineAds_VideoAd", OnLoader(&AdsLoader::ShowEngineAds_VideoAd)},
      {"ShowEngineAds_RewardedVideo", OnLoader(&AdsLoader::ShowEngineAds_RewardedVideo)},
      {"LoadTestScene", OnPanel(&TestCalling::LoadTestScene)},
      {"LoadMainMenu", OnPanel(&TestCalling::LoadMainMenu)},
      {"LoadGameOver", OnPanel(&TestCalling::LoadGameOver)},
      {"LoadPause", OnPanel(&TestCalling::LoadPause)},
      {"ClearLog", OnPanel(&TestCalling::ClearLog)},
  };
  return ops;
}

}  // namespace

const std::vector<std::string>& TestCalling::ButtonHandlers() {
  // Names keep the table's order, because BuildPanel pairs handlers[i] with ops[i]. The entry
  // "FreeCash" becomes "AdTest_FreeCash".
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const Operation& op : Operations()) out.push_back(std::string("AdTest_") + op.name);
    return out;
  }();
  return names;
}

void TestCalling::Awake() { BuildPanel(); }

void TestCalling::BuildPanel() {
  using namespace ads_ui;
  GameObject* root = gameObject();
  // A panel placed inside another canvas keeps that canvas; a root panel gets its own.
  if (!root->transform().parent() && !root->GetComponent<Canvas>())
    root->AddComponent<Canvas>()->sortOrder = kCanvasSortOrder;
  Transform& rt = root->transform();
  UIElement* buttons = AddElement("AdTestButtons", rt, {kColumns * (kButtonSize.x + kGap), 720}, {0, 1}, {8, -8});
  // The container spans the whole grid, so as a raycast target it would also take clicks that fall
  // in the gaps between buttons.
  buttons->raycastTarget = false;
  const auto& ops = Operations();
  const auto& handlers = ButtonHandlers();
  for (size_t i = 0; i < ops.size(); ++i) {
    // Fills rows from left to right, and y is negative because the grid hangs from the top left
    // corner. Entry 4 is in column 1 of row 1, at x = 238 and y = -48.
    Vec2 at{static_cast<float>(i % kColumns) * (kButtonSize.x + kGap),
            -static_cast<float>(i / kColumns) * (kButtonSize.y + kGap)};
    AddButton(std::string("AdTest_") + ops[i].name, buttons->gameObject()->transform(), kButtonSize, {0, 1}, at,
              ops[i].name, handlers[i], root);
    const Operation* op = &ops[i];  // the table is static: the pointer outlives the handler
    UI::RegisterHandler(this, handlers[i], [this, op](int) { op->run(*this); });
  }
  UIElement* log = AddElement("DebugText", rt, {540, 700}, {1, 1}, {-8, -8});
  AddPanel(*log, {0, 0, 0, 0.55f})->SetEnabled(false);
  Text* label = AddLabel(*log, "", 15, {0.9f, 1, 0.9f, 1});
  label->alignment = TextAlign::UpperLeft;
  label->font = "DejaVuSansMono";
  DebugLabel = label;
  ShowDebugText();
}

// The label shows the newest kLabelLines lines; the whole text stays in DebugText.
void TestCalling::ShowDebugText() {
  Text* label = DebugLabel.get();
  if (!label) return;
  // Steps back from the end, one newline for each line. With a limit of 2, the text "\na\nb\nc"
  // moves from 6 to 4 and then to 2, and the label shows "b\nc".
  size_t from = DebugText.size();
  for (int lines = 0; from > 0 && lines < kLabelLines; ++lines) {
    size_t nl = DebugText.rfind('\n', from - 1);
    // Fewer lines than the limit: the whole text is shown.
    if (nl == std::string::npos) {
      from = 0;
      break;
    }
    from = nl;
  }
  // Skips the newline that from points at, so the label does not open with a blank line. The size
  // check comes first because from equals the size when the text is empty.
  label->text =
      std::string_view(DebugText).substr(from < DebugText.size() && DebugText[from] == '\n' ? from + 1 : from);
}

void TestCalling::AppendLine(std::string_view line) {
  // The newline goes before the line, so the text begins with one and does not gain a trailing
  // one.
  DebugText += '\n';
  DebugText += line;
  if (DebugText.size() > kMaxDebugText) {
    // At 4100 characters the search starts at index 4 and the cut falls on the next newline, so no
    // half line remains at the top and the result is within the limit. If there is no newline from
    // there on, exactly the last 4096 characters are kept.
    size_t cut = DebugText.find('\n', DebugText.size() - kMaxDebugText);
    DebugText.erase(0, cut == std::string::npos ? DebugText.size() - kMaxDebugText : cut);
  }
  // The trace carries the whole trimmed text, not just the lines visible on the label.
  Trace::Emit("text", TraceFields{{"name", "DebugText"}, {"value", DebugText}});
  ShowDebugText();
}

void TestCalling::ClearLog() {
  DebugText.clear();
  ShowDebugText();
  // Emitted after clearing, so a trace reader sees the log become empty.
  Trace::Emit("text", TraceFields{{"name", "DebugText"}, {"value", DebugText}});
}

void TestCalling::LoadByName(std::string_view name) {
  // Checked first because the scene names below are fixed in code, and a game without one of them
  // should get a warning instead of a load request.
  if (!SceneManager::Exists(name)) {
    LogWarning("TestCalling: this game has no scene named \"" + std::string(name) + "\"");
    return;
  }
  SceneManager::LoadScene(name);
}

void TestCalling::LoadTestScene() { LoadByName("Test"); }
void TestCalling::LoadGameOver() { LoadByName("GameOver"); }
void TestCalling::LoadMainMenu() { LoadByName("MainMenu"); }
void TestCalling::LoadPause() { LoadByName("Pause"); }

}  // namespace k9
