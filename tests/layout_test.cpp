// Legibility and layout of every screen, read from the interface's own draw list (no picture): each visible
// text is tall enough on screen, stands out from what is drawn behind it, fits its own rectangle and the screen,
// and no two texts of a screen overlap. Each screen is brought up through the buttons a player presses and
// checked at a 16:10 and a 21:9 window, and at the largest interface scale on the 16:10 one; the HUD's corners are
// checked from 4:3 through 21:9 and in portrait.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ads/test_ad_screen.h"
#include "app/scenes.h"
#include "audio/sound_manager.h"
#include "game/data_provider.h"
#include "menu/main_view.h"
#include "platform/input/input.h"
#include "platform/render/ui_style.h"
#include "platform/ui/fonts.h"
#include "platform/ui/ui.h"
#include "support/menu_world.h"
#include "support/mission_ui_fixture.h"
#include "support/press.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

constexpr float kMinTextPixels = 12;
constexpr float kMinContrast = 4.5f;
// A fill at least this opaque drawn over a text hides it (a pop-up's dimming, a panel); a fainter one tints it.
constexpr float kCovering = 0.55f;
// What shows where no element is drawn: the world. The garage and the terminal are light (white floors and
// walls), so a text straight over the world is held against that.
constexpr Color kSceneBackground{0.86f, 0.86f, 0.84f, 1};

struct WindowSize {
  int w, h;
};
// The windows each screen is checked at, with the player's interface scale: the largest one at the smallest
// window must still fit.
struct CheckedWindow {
  int w, h;
  float uiScale;
};
constexpr CheckedWindow kWindows[] = {{1280, 800, 1.0f}, {2560, 1080, 1.0f}, {1280, 800, 1.5f}};

// Text measured with the font files the renderer draws with, at the pixel size it draws at.
class FontMetrics {
 public:
  FontMetrics() { ready_ = TTF_WasInit() || TTF_Init() == 0; }
  ~FontMetrics() {
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
  }
  FontMetrics(const FontMetrics&) = delete;
  FontMetrics& operator=(const FontMetrics&) = delete;

  bool ready() const { return ready_; }
  // Width in pixels of one line, and the line height in pixels.
  float Width(const Text& t, int px, const std::string& line) {
    int w = 0, h = 0;
    if (TTF_Font* f = Font(t, px); f && !line.empty()) TTF_SizeUTF8(f, line.c_str(), &w, &h);
    return static_cast<float>(w);
  }
  float LineHeight(const Text& t, int px) {
    TTF_Font* f = Font(t, px);
    return f ? static_cast<float>(TTF_FontHeight(f)) : px * 1.2f;
  }

 private:
  TTF_Font* Font(const Text& t, int px) {
    bool bold = t.bold || t.font.find("Bold") != std::string::npos;
    std::string name = bold ? "DejaVuSans-Bold" : t.font;
    auto key = std::make_pair(name, px);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    auto file = UI::FindFont(name);
    TTF_Font* f = file && ready_ ? TTF_OpenFont(file->string().c_str(), px) : nullptr;
    fonts_[key] = f;
    return f;
  }
  bool ready_ = false;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
};

// The lines a label is drawn in, broken as the renderer breaks them: at '\n', and at the last space that fits.
std::vector<std::string> Lines(FontMetrics& m, const Text& t, int px, float boxW) {
  std::vector<std::string> out;
  std::stringstream in(t.text.str());
  std::string para;
  while (std::getline(in, para)) {
    while (!para.empty() && m.Width(t, px, para) > boxW) {
      size_t cut = para.size(), sp = std::string::npos;
      while (cut > 0) {
        sp = para.rfind(' ', cut - 1);
        if (sp == std::string::npos || sp == 0) {
          cut = 0;
          break;
        }
        cut = sp;
        if (m.Width(t, px, para.substr(0, cut)) <= boxW) break;
      }
      if (cut == 0) break;
      out.push_back(para.substr(0, cut));
      para = para.substr(cut + 1);
    }
    out.push_back(para);
  }
  return out;
}

float Channel(float c) { return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float Luminance(Color c) { return 0.2126f * Channel(c.r) + 0.7152f * Channel(c.g) + 0.0722f * Channel(c.b); }
float Contrast(Color a, Color b) {
  float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
Color Over(Color top, Color under) {
  float a = std::clamp(top.a, 0.0f, 1.0f);
  return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a), 1};
}
Color FromVec(Vec4 v) { return {v.x, v.y, v.z, v.w}; }

// The colour an image fills its rectangle with as the renderer paints it; nullopt for what does not fill it
// (icons, rings, partial fills).
std::optional<Color> FillOf(const UI::DrawItem& item) {
  const Image& img = *item.image;
  const std::string& s = img.sprite;
  if (s.rfind("icon_", 0) == 0 || s.rfind("star_", 0) == 0 || s.rfind("minimap_", 0) == 0 || s == "ring")
    return std::nullopt;
  if (img.fillMethod != FillMethod::None && img.fillAmount < 0.999f) return std::nullopt;
  const Button* button = item.element->GetComponent<Button>();
  if (button || s == "button") {
    // A button's face runs from 18 % lighter at its top to its colour at the bottom; its label sits halfway.
    Color face = button && !button->interactable ? FromVec(ui_style::Colors().disabled) : img.color;
    if (s == "round") return face;
    constexpr float kHalfway = 0.09f;
    return Color{face.r + (1 - face.r) * kHalfway, face.g + (1 - face.g) * kHalfway, face.b + (1 - face.b) * kHalfway,
                 face.a};
  }
  if (s == "panel") {
    Vec4 top = ui_style::Colors().panelTop, bottom = ui_style::Colors().panelBottom;
    return FromVec((top + bottom) * 0.5f);
  }
  Color c = img.color;
  return Color{c.r * item.tint.r, c.g * item.tint.g, c.b * item.tint.b, c.a * item.tint.a};
}

bool Overlap(const Rect& a, const Rect& b, float margin) {
  return a.x + margin < b.x + b.width && b.x + margin < a.x + a.width && a.y + margin < b.y + b.height &&
         b.y + margin < a.y + a.height;
}

struct Placed {
  std::string name;
  Rect ink;  // where its lines are drawn, canvas units
};

// Every failure of the checks on what is drawn now, one line each, naming the screen, element and figure.
std::vector<std::string> CheckScreen(const std::string& screen) {
  static FontMetrics metrics;
  std::vector<std::string> fails;
  if (!metrics.ready()) return {"SDL_ttf does not start"};
  const float k = UI::ScaleFactor();
  const Vec2 canvas = UI::CanvasSize();
  const Rect whole{0, 0, canvas.x, canvas.y};
  const std::vector<UI::DrawItem>& items = UI::BuildDrawList();
  std::vector<Placed> placed;
  // Whether something mostly opaque is drawn later over the point: a panel or pop-up covers what lies under it.
  auto coveredAfter = [&](size_t i, Vec2 p) {
    for (size_t j = i + 1; j < items.size(); ++j) {
      const UI::DrawItem& b = items[j];
      if (!b.image || !b.rect.Contains(p) || (b.clipped && !b.clip.Contains(p))) continue;
      if (auto fill = FillOf(b); fill && fill->a >= kCovering) return true;
    }
    return false;
  };
  for (size_t i = 0; i < items.size(); ++i) {
    const UI::DrawItem& item = items[i];
    if (!item.text || item.text->text.empty() || item.text->color.a <= 0.05f) continue;
    if (coveredAfter(i, item.rect.center())) continue;
    const Text& t = *item.text;
    const std::string name = item.element->gameObject()->name;
    std::ostringstream where;
    where << screen << " " << UI::ScreenSize().x << "x" << UI::ScreenSize().y << " at "
          << std::lround(UI::InterfaceScale() * 100) << " %: " << name << " \"" << t.text.str().substr(0, 24) << "\" ";
    if (item.clipped && !Overlap(item.rect, item.clip, 0)) continue;  // scrolled out of its list's view
    if (!Overlap(item.rect, whole, 0)) continue;                      // parked off the screen
    const float sizeUnits = static_cast<float>(t.fontSize) * item.scale.y;
    const float px = sizeUnits * k;
    if (px < kMinTextPixels - 0.01f) {
      fails.push_back(where.str() + "is " + std::to_string(px) + " px high");
      continue;
    }
    const int pxi = static_cast<int>(std::lround(px));
    const float boxW = item.rect.width * k, boxH = item.rect.height * k;
    std::vector<std::string> lines = Lines(metrics, t, pxi, boxW);
    float widest = 0;
    for (const std::string& l : lines) widest = std::max(widest, metrics.Width(t, pxi, l));
    const float lineH = metrics.LineHeight(t, pxi);
    const float tall = lineH * static_cast<float>(lines.size());
    if (widest > boxW + 1)
      fails.push_back(where.str() + "is " + std::to_string(widest) + " px wide in a box of " + std::to_string(boxW));
    if (tall > boxH + lineH * 0.35f)
      fails.push_back(where.str() + "takes " + std::to_string(lines.size()) + " lines (" + std::to_string(tall) +
                      " px) in a box " + std::to_string(boxH) + " px high");
    size_t words = static_cast<size_t>(std::count(t.text.str().begin(), t.text.str().end(), ' ')) + 1;
    if (lines.size() >= 3 && lines.size() * 2 > words + 1)
      fails.push_back(where.str() + "wraps " + std::to_string(words) + " words into " + std::to_string(lines.size()) +
                      " lines");
    // The lines' own extent, placed as the alignment places them.
    Rect ink{0, 0, widest / k, tall / k};
    int h = static_cast<int>(t.alignment) % 3, v = static_cast<int>(t.alignment) / 3;
    ink.x = item.rect.x + (item.rect.width - ink.width) * (h == 0 ? 0.0f : h == 1 ? 0.5f : 1.0f);
    ink.y = item.rect.y + (item.rect.height - ink.height) * (v == 0 ? 1.0f : v == 1 ? 0.5f : 0.0f);
    if (ink.x < -1 || ink.y < -1 || ink.x + ink.width > canvas.x + 1 || ink.y + ink.height > canvas.y + 1)
      fails.push_back(where.str() + "runs off the screen: x " + std::to_string(ink.x) + ".." +
                      std::to_string(ink.x + ink.width) + ", y " + std::to_string(ink.y) + ".." +
                      std::to_string(ink.y + ink.height) + " of " + std::to_string(canvas.x) + "x" +
                      std::to_string(canvas.y));
    // What lies behind the lines' centre: everything filled there before the text, blended in order.
    Vec2 c = ink.center();
    Color behind = kSceneBackground;
    std::string under = "the scene";
    for (size_t j = 0; j < i; ++j) {
      const UI::DrawItem& b = items[j];
      if (!b.image || !b.rect.Contains(c) || (b.clipped && !b.clip.Contains(c))) continue;
      if (auto fill = FillOf(b); fill && fill->a > 0.05f) {
        behind = Over(*fill, behind);
        under = b.element->gameObject()->name;
      }
    }
    Color ink2 = Over(t.color, behind);
    for (size_t j = i + 1; j < items.size(); ++j) {  // faint fills over the text tint it and its ground alike
      const UI::DrawItem& b = items[j];
      if (!b.image || !b.rect.Contains(c) || (b.clipped && !b.clip.Contains(c))) continue;
      if (auto fill = FillOf(b); fill && fill->a > 0.05f) {
        ink2 = Over(*fill, ink2);
        behind = Over(*fill, behind);
        under += " under " + b.element->gameObject()->name;
      }
    }
    const float ratio = Contrast(ink2, behind);
    if (ratio < kMinContrast - 0.005f)
      fails.push_back(where.str() + "contrast " + std::to_string(ratio) + ":1 on " + under);
    for (const Placed& p : placed)
      if (Overlap(p.ink, ink, 1.0f)) fails.push_back(where.str() + "overlaps " + p.name);
    placed.push_back({name, ink});
  }
  return fails;
}

// Whether the label `name` is drawn now (the screen under check is up).
bool Shown(const std::string& name) {
  for (const UI::DrawItem& item : UI::BuildDrawList())
    if (item.text && item.element->gameObject()->name == name && !item.text->text.empty()) return true;
  return false;
}

// Checks what is drawn now at each window size, once the screen's own label `mark` shows; the failures
// joined, empty when all pass.
std::string CheckAtEverySize(const std::string& screen, const std::string& mark) {
  std::string out;
  if (!Shown(mark)) return screen + ": not up (" + mark + " is not drawn)\n";
  for (CheckedWindow s : kWindows) {
    UI::SetScreenSize(s.w, s.h);
    UI::SetInterfaceScale(s.uiScale);
    for (const std::string& f : CheckScreen(screen)) out += f + "\n";
  }
  UI::SetScreenSize(1280, 800);
  UI::SetInterfaceScale(1);
  return out;
}

// The height in pixels of every text drawn now and not hidden under a later fill, by object name.
std::map<std::string, float> TextPixels() {
  std::map<std::string, float> out;
  const std::vector<UI::DrawItem>& items = UI::BuildDrawList();
  const Vec2 canvas = UI::CanvasSize();
  const Rect whole{0, 0, canvas.x, canvas.y};
  for (size_t i = 0; i < items.size(); ++i) {
    const UI::DrawItem& item = items[i];
    if (!item.text || item.text->text.empty() || item.text->color.a <= 0.05f || !Overlap(item.rect, whole, 0)) continue;
    bool covered = false;
    for (size_t j = i + 1; j < items.size() && !covered; ++j) {
      const UI::DrawItem& b = items[j];
      auto fill = b.image ? FillOf(b) : std::nullopt;
      covered = fill && fill->a >= kCovering && b.rect.Contains(item.rect.center());
    }
    if (!covered) out[item.element->gameObject()->name] = item.text->fontSize * item.scale.y * UI::ScaleFactor();
  }
  return out;
}

// The largest interface scale makes a screen's text grow, not only fit: on a 1920x1080 window, where there is room
// for it, every text of the screen is drawn at least 1.3 times as high at 150 % as at 100 %. A design that only
// shrinks back to fit (the whole screen under one `fit`) stays at its 100 % size and fails here.
std::string GrowthAt150(const std::string& screen) {
  UI::SetScreenSize(1920, 1080);
  UI::SetInterfaceScale(1);
  const std::map<std::string, float> at100 = TextPixels();
  UI::SetInterfaceScale(1.5f);
  const std::map<std::string, float> at150 = TextPixels();
  UI::SetScreenSize(1280, 800);
  UI::SetInterfaceScale(1);
  std::string out;
  if (at100.empty()) out += screen + ": no text drawn\n";
  for (const auto& [name, px] : at100) {
    auto it = at150.find(name);
    if (it == at150.end())
      out += screen + ": " + name + " is gone at 150 %\n";
    else if (it->second < 1.3f * px - 0.01f)
      out += screen + ": " + name + " grows " + std::to_string(it->second / px) + "x at 150 %\n";
  }
  return out;
}

std::optional<Rect> RectOf(const char* name) {
  GameObject* go = GameObject::FindIncludingInactive(name);
  UIElement* e = go ? go->GetComponent<UIElement>() : nullptr;
  if (!e) return std::nullopt;
  return e->CanvasRect();
}

class MenuLayoutTest : public ::testing::Test {
 protected:
  test::TempDir dir;
};

TEST_F(MenuLayoutTest, EveryMenuScreenIsLegibleAndFits) {
  test::MenuWorld w(dir.path());
  std::string fails;
  auto check = [&](const std::string& screen, const std::string& mark) { fails += CheckAtEverySize(screen, mark); };
  SceneManager::LoadScene(kBootScene);
  w.engine->RunFrames(3);
  check("boot splash", "SplashTitle");
  w.engine->RunFor(3.1);
  check("loading", "LoadingHint");
  // The loading screen prepares the menu, then waits for its continue button.
  for (int guard = 0; guard < 1200 && UI::Press("SwitchScene", std::nullopt); ++guard) w.engine->Frame();
  for (int guard = 0; guard < 600 && !MainView::Instance(); ++guard) w.engine->Frame();
  ASSERT_NE(MainView::Instance(), nullptr) << "the loading screen opens the menu";
  w.engine->RunFor(0.8);
  check("garage", "DogTitle");
  fails += GrowthAt150("garage");
  // A dog not owned yet shows its price and the buy button where OWNED was (the arrows rest 2.5 s after a turn).
  test::Press("OnRightArrowButtonClicked");
  w.engine->RunFor(2.6);
  check("garage, a dog for sale", "VehiclePriceText");
  fails += GrowthAt150("garage, a dog for sale");
  test::Press("OnLeftArrowButtonClicked");
  w.engine->RunFor(2.6);
  test::Press("OnDogSelectionPlayClicked");
  w.engine->RunFor(0.8);
  check("mission selection", "LevelsTitle");
  fails += GrowthAt150("mission selection");
  {
    // Every mission's story fits the description's place, the longest lines too.
    Text* description = GameObject::Find("LevelsDescriptionText")->GetComponent<Text>();
    const std::string shown = description->text.str();
    for (const LevelItem& level : DataProvider::GetLevelsDataList()) {
      description->text = level.Description;
      fails += CheckAtEverySize("mission selection, mission " + std::to_string(level.Id), "LevelsDescriptionText");
    }
    description->text = shown;
  }
  test::Press("OnBackClicked", 2);
  w.engine->RunFor(0.8);
  test::Press("OnBackClicked", 1);
  w.engine->RunFor(0.8);
  check("main menu", "MenuTitle");
  fails += GrowthAt150("main menu");
  test::Press("OnSettingsButtonClicked");
  w.engine->RunFor(0.8);
  check("settings pop-up", "SettingsTitle");
  test::Press("OnSaveSettingsButtonClick");
  w.engine->RunFor(0.8);
  test::Press("OnControlsButtonClicked");
  w.engine->RunFor(0.8);
  check("controls", "ControlsTitle");
  test::Press("OnDisplayButtonClick");
  w.engine->RunFor(0.3);
  check("display", "DisplayTitle");
  test::Press("OnDisplayBackClick");
  w.engine->RunFor(0.3);
  test::Press("OnKeyBindingsButtonClick");
  w.engine->RunFor(0.3);
  check("key bindings", "BindingsTitle");
  test::Press("OnBindingsDoneClick");
  w.engine->RunFor(0.3);
  test::Press("OnBackButtonClicked");
  w.engine->RunFor(0.8);
  test::Press("OnPrivacyPolicyButtonClicked");
  w.engine->RunFor(0.8);
  check("privacy", "PrivacyText");
  test::Press("OnAcceptClick");
  w.engine->RunFor(0.8);
  test::Press("OnExitClick");
  w.engine->RunFor(0.8);
  check("quit pop-up", "QuitText");
  test::Press("OnExitYesNoClick", 0);
  w.engine->RunFor(0.8);
  test::Press("OnMissionListButtonClicked");
  w.engine->RunFor(0.8);
  check("mission list", "MissionListTitle");
  fails += GrowthAt150("mission list");
  EXPECT_EQ(fails, "");
}

class MissionLayoutTest : public test::MissionUITest {};

TEST_F(MissionLayoutTest, EveryMissionScreenIsLegibleAndFits) {
  std::string fails;
  auto check = [&](const std::string& screen, const std::string& mark) { fails += CheckAtEverySize(screen, mark); };
  StartMission(1);
  engine.RunFor(2.5);
  check("story", "MissionDescriptionText");
  ASSERT_TRUE(RunUntil([&] { return !Events("popup", "name", "DogControls").empty(); }, 7));
  // The hints pop in one after another over 11 s; three moments show the first, half and all of them.
  for (double step : {1.0, 5.0, 6.5}) {
    engine.RunFor(step);
    check("tutorial", "TutorialJoyStickText");
  }
  fails += GrowthAt150("tutorial");
  Press("OnSkipClick");
  engine.RunFor(2.5);
  check("countdown and HUD", "TimeText");
  Press("OnPauseClick");
  engine.RunFor(1.0);
  check("pause panel", "PauseTitle");
  Press("OnResumeClick");
  engine.RunFor(1.0);
  ui().MissionComplete();
  engine.RunFor(2.5);
  check("complete", "CompleteTitle");
  {
    // On a desktop the video offers are off: what the panel shows reaches down to its lower edge.
    Rect panel = *RectOf("MissionCompletePanel");
    float lowest = panel.y + panel.height;
    for (const UI::DrawItem& item : UI::BuildDrawList())
      if (item.element->gameObject() != Find("MissionCompletePanel") && Overlap(item.rect, panel, 0) &&
          item.element->transform()->parent() == &Find("MissionCompletePanel")->transform())
        lowest = std::min(lowest, item.rect.y);
    EXPECT_LT(lowest - panel.y, 45) << "an empty band under the complete panel's buttons";
  }
  engine.RunFor(1.0);
  check("rating prompt", "RateTitle");
  Press("Rate", 3);
  engine.RunFor(0.5);
  check("rating thanks", "ThanksButtonLabel");

  StartMission(4);
  engine.RunFor(7);
  ui().MissionFailed();
  engine.RunFor(3);
  check("failed", "FailTitle");
  EXPECT_EQ(fails, "");
}

TEST_F(MissionLayoutTest, TestAdsAreLegibleAndBannersStayOnScreen) {
  std::string fails;
  TestAdScreen* ads = TestAdScreen::instance();
  ASSERT_NE(ads, nullptr) << "the boot scene makes the test-ad screen";
  ads->ShowFullScreen(TestAdView{"AppLovin", TestAdFormat::Rewarded, 15, 12});
  engine.RunFor(0.5);
  fails += CheckAtEverySize("test ad", "TestAdFormat");
  ads->HideFullScreen();
  for (BannerPosition p : {BannerPosition::Top, BannerPosition::BottomLeft, BannerPosition::TopRight}) {
    ads->ShowBanner("AdMob", p);
    engine.RunFrames(1);
    fails += CheckAtEverySize("test banner " + std::string(ToString(p)), "TestBannerText_AdMob");
    ads->HideBanner("AdMob");
  }
  EXPECT_EQ(fails, "");
}

// Mission 1's tutorial callouts and its skip button, once all have popped in: with the big touch buttons and with
// the small key prompts, at every interface scale on a 16:10, a 16:9 and a 21:9 window, each plate lies wholly on
// the screen and no two overlap (their words are checked with the rest of the screen above).
TEST_F(MissionLayoutTest, TheTutorialCalloutsStayOnTheScreenAndApart) {
  const char* kPlates[] = {"TutorialJoyStick", "TutorialAttack", "TutorialBark",  "DragObject", "TutorialDistance",
                           "TutorialTime",     "MapTutorial",    "PauseTutorial", "SkipButton"};
  std::string fails;
  for (InputDevice device : {InputDevice::Touch, InputDevice::Keyboard}) {
    Input::NoteDevice(device);
    StartMission(1);
    ASSERT_TRUE(RunUntil([&] { return !Events("popup", "name", "DogControls").empty(); }, 7));
    engine.RunFor(12.5);
    for (WindowSize s : {WindowSize{1280, 800}, WindowSize{1920, 1080}, WindowSize{2560, 1080}})
      for (float scale : {1.0f, 1.25f, 1.5f}) {
        UI::SetScreenSize(s.w, s.h);
        UI::SetInterfaceScale(scale);
        const Vec2 canvas = UI::CanvasSize();
        std::ostringstream at;
        at << " at " << s.w << "x" << s.h << ", " << std::lround(scale * 100) << " %"
           << (device == InputDevice::Touch ? " (touch)\n" : " (keyboard)\n");
        std::vector<std::pair<const char*, Rect>> shown;
        for (const char* name : kPlates) {
          GameObject* go = Find(name);
          if (!go || !go->activeInHierarchy()) {
            fails += std::string(name) + " is not up" + at.str();
            continue;
          }
          const Rect r = *RectOf(name);
          if (r.x < 0 || r.y < 0 || r.x + r.width > canvas.x || r.y + r.height > canvas.y)
            fails += std::string(name) + " leaves the screen" + at.str();
          for (const auto& [other, o] : shown)
            if (Overlap(r, o, 0)) fails += std::string(name) + " overlaps " + other + at.str();
          shown.emplace_back(name, r);
        }
      }
    UI::SetScreenSize(1280, 800);
    UI::SetInterfaceScale(1);
  }
  EXPECT_EQ(fails, "");
}

// The gaps, in canvas units, between an element's rectangle and the corner of the screen it belongs to.
struct CornerCase {
  const char* name;
  Vec2 corner;  // 0 or 1 on each axis: left / right, bottom / top
};
constexpr CornerCase kCorners[] = {
    {"PauseButton", {1, 1}}, {"Minimap", {0, 1}}, {"Steering", {0, 0}}, {"BarkButton", {1, 0}}};

Vec2 GapToCorner(const Rect& r, Vec2 corner) {
  Vec2 canvas = UI::CanvasSize();
  return {corner.x > 0 ? canvas.x - (r.x + r.width) : r.x, corner.y > 0 ? canvas.y - (r.y + r.height) : r.y};
}

// Drawn graphics that stick out past the left or right edge while part of them shows: something parked
// off the screen that a wider screen brings into view.
std::string HalfShown(const std::string& screen) {
  std::string out;
  const float w = UI::CanvasSize().x;
  for (const UI::DrawItem& item : UI::BuildDrawList()) {
    const Rect& r = item.rect;
    if ((r.x < -1 && r.x + r.width > 1) || (r.x < w - 1 && r.x + r.width > w + 1))
      out += screen + ": " + item.element->gameObject()->name + " shows x " + std::to_string(r.x) + ".." +
             std::to_string(r.x + r.width) + " of " + std::to_string(w) + "\n";
  }
  return out;
}

// The HUD keeps to the screen's corners, as far from them as on a 16:9 screen, from 4:3 to 21:9 and in
// portrait; at 3.5:1 nothing parked beside the screen comes into view. The touch layout, with its big buttons;
// the small prompts of a keyboard or pad are held on the screen by the prompts test.
TEST_F(MissionLayoutTest, TheHudKeepsToTheCornersOfEveryScreenShape) {
  Input::NoteDevice(InputDevice::Touch);
  StartMission(4);
  engine.RunFor(7);
  UI::SetScreenSize(1280, 720);
  std::map<std::string, Vec2> reference;
  for (const CornerCase& c : kCorners) {
    auto r = RectOf(c.name);
    ASSERT_TRUE(r) << c.name;
    reference[c.name] = GapToCorner(*r, c.corner);
    EXPECT_LT(std::max(reference[c.name].x, reference[c.name].y), 60.0f) << c.name << " sits near its corner";
  }
  for (WindowSize s : {WindowSize{1024, 768}, WindowSize{2560, 1080}, WindowSize{720, 1280}}) {
    UI::SetScreenSize(s.w, s.h);
    const float k = UI::ScaleFactor();
    for (const CornerCase& c : kCorners) {
      Vec2 gap = GapToCorner(*RectOf(c.name), c.corner), want = reference[c.name];
      EXPECT_NEAR(gap.x * k, want.x * k, 3) << c.name << " at " << s.w << "x" << s.h;
      EXPECT_NEAR(gap.y * k, want.y * k, 3) << c.name << " at " << s.w << "x" << s.h;
    }
  }
  UI::SetScreenSize(2520, 720);
  EXPECT_EQ(HalfShown("HUD at 3.5:1"), "");
  ui().MissionFailed();
  engine.RunFor(3);
  EXPECT_EQ(HalfShown("failed at 3.5:1"), "");
  UI::SetScreenSize(1280, 720);
}

// A sound cue's caption: its words pass the legibility check, and its plate covers no part of the HUD, with the
// big touch buttons and with the small prompts of a keyboard, at every screen shape the HUD is held to.
TEST_F(MissionLayoutTest, ACaptionIsLegibleAndCoversNoPartOfTheHud) {
  GameObject* sound = GameObject::Create("Sound");
  auto* manager = sound->AddComponent<SoundManager>();
  manager->SoundEffects = sound->AddComponent<AudioSource>();
  SoundManager::SetCaptionsOn(true);
  std::string fails;
  for (InputDevice device : {InputDevice::Touch, InputDevice::Keyboard}) {
    Input::NoteDevice(device);
    StartMission(4);
    engine.RunFor(7);
    Press("OnBarkButtonClick");
    engine.RunFrames(2);
    ASSERT_TRUE(Find("CaptionBox")->activeInHierarchy());
    fails += CheckAtEverySize("caption", "CaptionText");
    for (WindowSize s : {WindowSize{1280, 800}, WindowSize{2560, 1080}, WindowSize{1024, 768}, WindowSize{720, 1280}}) {
      UI::SetScreenSize(s.w, s.h);
      engine.RunFrames(1);
      Rect plate = *RectOf("CaptionBox");
      for (const char* part : {"DistanceBox", "TimeBox", "Minimap", "PauseButton", "BarkButton", "SniffButton",
                               "Steering", "AttackButton", "PickBagButton"}) {
        GameObject* go = Find(part);
        if (go && go->activeInHierarchy() && Overlap(plate, *RectOf(part), 0))
          fails += std::string("caption over ") + part + " at " + std::to_string(s.w) + "x" + std::to_string(s.h) +
                   (device == InputDevice::Touch ? " (touch)\n" : " (keyboard)\n");
      }
    }
    UI::SetScreenSize(1280, 800);
  }
  EXPECT_EQ(fails, "");
}

}  // namespace
}  // namespace k9
