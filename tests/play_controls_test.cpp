// The mission interface as a desktop player drives it: the pause and action keys, the window losing the focus,
// the outcome closing the tutorial and shutting the pause out, and the buttons that lead outside the game (ads,
// browser) either working or saying why not. Keys go in through the input module, buttons through the pointer
// path; results are read from the trace, as a script would.
#include "support/mission_ui_fixture.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/focus_keys.h"
#include "platform/input/input.h"
#include "platform/ui/focus.h"
#include "platform/ui/notice.h"
#include "platform/ui/widgets.h"
#include "support/as_phone.h"

namespace k9 {
namespace {

using test::MissionUITest;

constexpr int kMission150 = 4;

class PlayControlsTest : public MissionUITest {
 protected:
  void TearDown() override {
    Device::SetBrowserOverride(std::nullopt);
    MissionUITest::TearDown();
  }
  // Plays into the countdown of a 150-s mission.
  void StartPlaying() {
    events.clear();
    StartMission(kMission150);
    ASSERT_TRUE(RunUntil([&] { return !Texts("TimeText").empty(); }, 9));
  }
  std::vector<double> TimeScales() const {
    std::vector<double> out;
    for (const auto& e : Events("timescale")) out.push_back(e["value"].get<double>());
    return out;
  }
  bool Paused() const { return Find("MissionPausePanel")->activeSelf(); }
  std::vector<std::string> Notices() const {
    std::vector<std::string> out;
    for (const auto& e : Events("notice")) out.push_back(e["text"].get<std::string>());
    return out;
  }
};

TEST_F(PlayControlsTest, EscapePAndThePadStartPauseAndResumeAndLosingTheFocusPauses) {
  StartPlaying();
  struct Way {
    const char* name;
    std::function<void()> press;
  };
  const Way ways[] = {{"escape", [] { Input::InjectKeyPress(Key::Escape); }},
                      {"p", [] { Input::InjectKeyPress(Key::P); }}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    events.clear();
    way.press();
    engine.RunFrames(2);
    EXPECT_TRUE(Paused());
    const int32_t left = ui().MissionTime;
    engine.RunFor(3);
    EXPECT_EQ(ui().MissionTime, left) << "the countdown stands while paused";
    way.press();
    engine.RunFrames(2);
    EXPECT_FALSE(Paused());
    EXPECT_EQ(TimeScales(), (std::vector<double>{0, 1}));
  }
  // Another window takes the focus: the game pauses and stays paused when the focus comes back, until the
  // player resumes.
  events.clear();
  Input::InjectFocus(false);
  engine.RunFrames(2);
  EXPECT_TRUE(Paused());
  Input::InjectFocus(true);
  engine.RunFor(1);
  EXPECT_TRUE(Paused());
  Input::InjectKeyPress(Key::Escape);
  engine.RunFrames(2);
  EXPECT_FALSE(Paused());
  EXPECT_EQ(TimeScales(), (std::vector<double>{0, 1}));
}

TEST_F(PlayControlsTest, AfterTheOutcomeNeitherThePauseButtonNorItsKeysPause) {
  const std::function<void()> outcomes[] = {[this] { ui().MissionComplete(); }, [this] { ui().MissionFailed(); }};
  for (const auto& outcome : outcomes) {
    StartPlaying();
    outcome();
    engine.RunFor(2.5);
    events.clear();
    EXPECT_NE(UI::Press("OnPauseClick", std::nullopt), std::nullopt) << "the pause button went with the outcome";
    ui().OnPauseClick();  // a stale binding or a script still calls it
    Input::InjectKeyPress(Key::Escape);
    engine.RunFrames(2);
    Input::InjectFocus(false);
    engine.RunFrames(2);
    Input::InjectFocus(true);
    EXPECT_FALSE(Paused());
    EXPECT_TRUE(TimeScales().empty());
    EXPECT_TRUE(Events("analytics").empty()) << "no pause is reported";
  }
}

TEST_F(PlayControlsTest, MissionOneWonWithoutSkipClosesTheTutorialAndALateSkipDoesNothing) {
  StartMission(1);
  ASSERT_TRUE(RunUntil([&] { return !Events("popup", "name", "DogControls").empty(); }, 8));
  engine.RunFor(20.5);  // every hint is up by now
  ASSERT_FALSE(Events("popup", "name", "PauseTutorial").empty());
  ui().MissionComplete();
  engine.Frame();
  EXPECT_FALSE(Find("TutorialPanel")->activeInHierarchy()) << "callouts and Skip leave with the outcome";
  EXPECT_EQ(Texts("TotalTimeTakeText").back(), "20 Sec") << "the play time, not the countdown that never ran";
  engine.RunFor(3.5);
  ASSERT_TRUE(Find("MissionCompletePanel")->activeSelf());
  // A Skip after the outcome (a stale binding, a script) brings nothing back.
  events.clear();
  ui().OnSkipClick();
  engine.RunFor(2);
  EXPECT_TRUE(Events("popup", "name", "DogControls").empty());
  EXPECT_TRUE(Texts("TimeText").empty()) << "no countdown starts over the result panel";
  EXPECT_EQ(CriminalSpeed(), 0.0f);
}

// The tutorial opens with the focus on Skip; Return, Space and pad A each press it, and the key is spent on it:
// Space does not bark as well once the controls come up. Then the rating prompt after a win opens on its first
// star, and rating with the keys takes the focus on to the button the rating brought up.
TEST_F(PlayControlsTest, SpaceReturnAndPadASkipTheTutorialAndTheRatingOpensOnTheFirstStar) {
  FocusKeys keys(engine);
  const std::pair<const char*, std::function<void()>> ways[] = {{"space", [] { Input::InjectKeyPress(Key::Space); }},
                                                                {"return", [] { Input::InjectKeyPress(Key::Return); }},
                                                                {"pad a", [] { Input::InjectPadPress(PadButton::A); }}};
  for (const auto& [name, press] : ways) {
    SCOPED_TRACE(name);
    StartMission(1);
    ASSERT_TRUE(RunUntil([&] { return !Events("popup", "name", "TutorialPanel").empty(); }, 8));
    engine.RunFor(1);
    std::vector<std::string> clicks;
    for (const char* b : {"SkipButton", "BarkButton", "AttackButton"})
      Find(b)->GetComponent<Button>()->onClick.AddListener([&clicks, b] { clicks.push_back(b); });
    ASSERT_NE(UI::FocusedWidget(), nullptr);
    EXPECT_EQ(UI::FocusedWidget()->gameObject()->name, "SkipButton");
    events.clear();
    press();
    engine.RunFrames(3);
    EXPECT_FALSE(Find("TutorialPanel")->activeInHierarchy()) << "skipped";
    EXPECT_FALSE(Events("popup", "name", "DogControls").empty());
    EXPECT_EQ(clicks, std::vector<std::string>{"SkipButton"}) << "the press was Skip's alone";
    if (std::string(name) == "space") {
      // Space once the controls are up barks as ever.
      engine.RunFor(1);
      Input::InjectKeyPress(Key::Space);
      engine.RunFrames(3);
      EXPECT_EQ(clicks, (std::vector<std::string>{"SkipButton", "BarkButton"}));
    }
  }

  ui().MissionComplete();
  ASSERT_TRUE(RunUntil([&] { return Find("RateUsPanel")->activeInHierarchy(); }, 8));
  engine.RunFrames(2);
  ASSERT_NE(UI::FocusedWidget(), nullptr);
  EXPECT_EQ(UI::FocusedWidget()->gameObject()->name, "Star1");
  Input::InjectKeyPress(Key::Right);
  engine.RunFrames(2);
  Input::InjectKeyPress(Key::Return);  // two stars
  engine.RunFrames(2);
  ASSERT_TRUE(Find("ThanksButton")->activeInHierarchy());
  EXPECT_EQ(UI::FocusedWidget()->gameObject()->name, "ThanksButton");
  Input::InjectKeyPress(Key::Return);
  engine.RunFrames(2);
  EXPECT_FALSE(Find("RateUsPanel")->activeInHierarchy()) << "thanks closes the prompt";
}

TEST_F(PlayControlsTest, TheFailureClosesTheTutorialToo) {
  StartMission(1);
  ASSERT_TRUE(RunUntil([&] { return !Events("popup", "name", "TutorialPanel").empty(); }, 8));
  ui().MissionFailed();
  engine.Frame();
  EXPECT_FALSE(Find("TutorialPanel")->activeInHierarchy());
  engine.RunFor(12);
  EXPECT_TRUE(Events("popup", "name", "PauseTutorial").empty()) << "the hints stop popping in";
}

// On the desktop no ad network runs: the video buttons are not there. On a phone they are, and a video that
// cannot come (no network) says so.
TEST_F(PlayControlsTest, VideoButtonsShowOnlyOnAPhoneAndSayWhenNoVideoCanCome) {
  struct Row {
    const char* platform;
    bool shown;
  };
  for (const Row row : {Row{"desktop", false}, Row{"phone", true}}) {
    SCOPED_TRACE(row.platform);
    std::optional<test::AsPhone> phone;
    if (row.shown) phone.emplace();
    StartPlaying();
    ui().MissionComplete();
    engine.RunFor(2.5);
    ASSERT_TRUE(Find("MissionCompletePanel")->activeSelf());
    for (const char* name : {"WatchVideoButton", "WatchVideo1000Button"})
      EXPECT_EQ(Find(name)->activeInHierarchy(), row.shown) << name;
    if (!row.shown) continue;
    events.clear();
    Device::SetNetworkReachable(false);
    Press("WatchVideo");
    EXPECT_EQ(Notices(), (std::vector<std::string>{"No video available"}));
    EXPECT_TRUE(Find("Notice")->activeInHierarchy());
    engine.RunFor(4);
    EXPECT_FALSE(Find("Notice")->activeInHierarchy()) << "the notice goes by itself";
  }
}

TEST_F(PlayControlsTest, AnOutsideLinkThatNoBrowserOpensTellsThePlayer) {
  StartPlaying();
  Press("OnPauseClick");
  for (const char* handler : {"OnRateUsButtonClicked", "OnMoreFunButtonClicked", "OnPrivacyLinkButton"}) {
    SCOPED_TRACE(handler);
    events.clear();
    Device::SetBrowserOverride(true);
    Press(handler);
    EXPECT_EQ(Events("url").size(), 1u);
    EXPECT_TRUE(Notices().empty());
    Device::SetBrowserOverride(false);
    Press(handler);
    ASSERT_EQ(Notices().size(), 1u);
    const std::string url = Events("url").back()["value"].get<std::string>();
    EXPECT_EQ(Notices()[0], "No web browser could be opened for " + url);
    EXPECT_EQ(Find("NoticeText")->GetComponent<Text>()->text.str(), Notices()[0]) << "on screen";
  }
}

}  // namespace
}  // namespace k9

namespace k9 {
namespace {

// The action buttons carry their keys on the desktop, as bound; a phone has no keys to show.
TEST_F(PlayControlsTest, TheActionButtonsShowTheirBoundKeysOnlyOnTheDesktop) {
  Input::BindKeys(Action::Bark, {Key::B});
  StartPlaying();
  struct Row {
    const char* caption;
    const char* text;
  };
  const Row rows[] = {
      {"BarkKey", "B"}, {"AttackKey", "F / L-CTRL"}, {"PickBagKey", "E"}, {"SniffKey", "Q"}, {"PauseKey", "ESC / P"}};
  // Attack and Pick bag wait hidden until the dog is near the suspect or at the bag.
  Find("AttackButton")->SetActive(true);
  Find("PickBagButton")->SetActive(true);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.caption);
    GameObject* caption = Find(row.caption);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->GetComponent<Text>()->text.str(), row.text);
  }
  EXPECT_TRUE(Find("BarkKey")->activeInHierarchy());
  test::AsPhone phone;
  StartPlaying();
  EXPECT_FALSE(Find("BarkKey")->activeInHierarchy()) << "no key captions on a phone";
}

}  // namespace
}  // namespace k9
