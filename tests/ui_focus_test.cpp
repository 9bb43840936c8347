// Keyboard and gamepad focus: the nearest widget in a direction, only what a pointer could reach, presses through
// the pointer path, the ring hidden by the pointer and shown by keys; and the game's keys and pad driving it.
#include <gtest/gtest.h>

#include <functional>

#include <map>
#include <string>
#include <vector>

#include "app/focus_keys.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/trace/trace.h"
#include "platform/ui/focus.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets.h"

namespace k9 {
namespace {

class Calls : public Component {
 public:
  std::vector<std::string> calls;
  void Awake() override {
    for (const char* h : {"OnA", "OnB", "OnC", "OnLeftArrow"})
      UI::RegisterHandler(this, h, [this, h](int arg) { calls.push_back(std::string(h) + std::to_string(arg)); });
  }
};

class FocusTest : public ::testing::Test {
 public:
  Engine engine;
  InputSystem input{engine};
  UISystem ui{engine};
  FocusKeys keys{engine};
  GameObject* canvas = nullptr;
  Calls* handlers = nullptr;
  std::vector<std::string> focusEvents;
  int listener = 0;

  void SetUp() override {
    canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    handlers = GameObject::Create("Handlers")->AddComponent<Calls>();
    listener = Trace::AddListener([this](const nlohmann::ordered_json& e) {
      if (e.value("ev", "") == "focus") focusEvents.push_back(e["name"]);
    });
  }
  void TearDown() override { Trace::RemoveListener(listener); }

  GameObject* Element(const char* name, Vec2 offset, Vec2 size, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent ? parent : &canvas->transform());
    go->transform().SetLocalPosition(Vec3{offset.x, offset.y, 0});
    go->AddComponent<UIElement>()->size = size;
    go->AddComponent<Image>();
    return go;
  }
  // A 160 × 60 button `offset` from the canvas centre, bound to `handler` with `arg`.
  Button* MakeButton(const char* name, Vec2 offset, const char* handler = "OnA", int arg = 0,
                     Transform* parent = nullptr) {
    auto* b = Element(name, offset, {160, 60}, parent)->AddComponent<Button>();
    b->binding.handler = handler;
    b->binding.arg = arg;
    return b;
  }
  static std::string NameOf(const Component* w) { return w ? w->gameObject()->name : "none"; }
  std::vector<std::string> FocusableNames() {
    std::vector<std::string> out;
    for (Component* w : UI::FocusableWidgets()) out.push_back(NameOf(w));
    return out;
  }
  bool RingDrawn() {
    for (const auto& item : UI::BuildDrawList())
      if (item.focusRing) return true;
    return false;
  }
};

// A cross of buttons round Mid, and one off the diagonal:
//            Top
//   Left     Mid     Right
//            Bottom      Corner
TEST_F(FocusTest, ADirectionPicksTheNearestWidgetThatWayAndNothingBeyondTheEdge) {
  std::map<std::string, Button*> b;
  b["Top"] = MakeButton("Top", {0, 200});
  b["Left"] = MakeButton("Left", {-300, 0});
  b["Mid"] = MakeButton("Mid", {0, 0});
  b["Right"] = MakeButton("Right", {300, 0});
  b["Bottom"] = MakeButton("Bottom", {0, -200});
  b["Corner"] = MakeButton("Corner", {300, -200});
  struct Case {
    const char* from;
    FocusDir dir;
    const char* to;  // "from" itself: no move
  } cases[] = {
      {"Mid", FocusDir::Up, "Top"},        {"Mid", FocusDir::Down, "Bottom"}, {"Mid", FocusDir::Left, "Left"},
      {"Mid", FocusDir::Right, "Right"},   {"Top", FocusDir::Down, "Mid"},    {"Bottom", FocusDir::Right, "Corner"},
      {"Right", FocusDir::Down, "Corner"}, {"Corner", FocusDir::Up, "Right"}, {"Corner", FocusDir::Left, "Bottom"},
      {"Left", FocusDir::Left, "Left"},    {"Top", FocusDir::Up, "Top"},      {"Left", FocusDir::Down, "Bottom"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    ASSERT_TRUE(UI::SetFocus(b[c.from]));
    EXPECT_EQ(UI::MoveFocus(c.dir), std::string(c.to) != c.from);
    EXPECT_EQ(NameOf(UI::FocusedWidget()), c.to);
  }
  // Tab goes in reading order, rows from the top, and wraps; Shift+Tab goes back.
  UI::SetFocus(b["Top"]);
  std::vector<std::string> order;
  order.push_back(NameOf(UI::FocusedWidget()));
  for (int i = 0; i < 6; ++i) {
    UI::StepFocus(false);
    order.push_back(NameOf(UI::FocusedWidget()));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Top", "Left", "Mid", "Right", "Bottom", "Corner", "Top"}));
  UI::StepFocus(true);
  EXPECT_EQ(NameOf(UI::FocusedWidget()), "Corner");
}

TEST_F(FocusTest, OnlyWhatAPointerCouldReachTakesTheFocus) {
  MakeButton("Under", {-200, 0});
  Button* edge = MakeButton("Edge", {500, 0});
  MakeButton("Locked", {0, -250})->interactable = false;
  MakeButton("Hud", {-500, -250})->focusable = false;
  MakeButton("OffScreen", {0, -3000});
  GameObject* shrunk = Element("Shrunk", {0, 250}, {300, 100});
  shrunk->transform().SetLocalScale(Vec3{0, 0, 1});
  MakeButton("InShrunk", {0, 0}, "OnA", 0, &shrunk->transform());
  EXPECT_EQ(FocusableNames(), (std::vector<std::string>{"Under", "Edge"}));

  // A pop-up's backdrop over the left of the screen, with its own button: Under is covered, Edge is not.
  GameObject* backdrop = Element("Backdrop", {-240, 0}, {800, 720});
  MakeButton("PopUpOk", {0, -100}, "OnB", 0, &backdrop->transform());
  EXPECT_EQ(FocusableNames(), (std::vector<std::string>{"Edge", "PopUpOk"}));
  UI::SetFocus(edge);
  EXPECT_FALSE(UI::SetFocus(GameObject::Find("Under")->GetComponent<Button>()));
  // Left from Edge skips the covered button however near it lies.
  EXPECT_TRUE(UI::MoveFocus(FocusDir::Left));
  EXPECT_EQ(NameOf(UI::FocusedWidget()), "PopUpOk");
  EXPECT_FALSE(UI::MoveFocus(FocusDir::Left));
  EXPECT_EQ(focusEvents.back(), "PopUpOk");
}

// A screen whose buttons cannot take the focus (a mission's, with its pause button kept from it) holds none,
// frame after frame; the first button that becomes able to takes it at the next frame, and one made anew later
// takes it too once the first is gone.
TEST_F(FocusTest, NoFocusWhileNothingCanTakeItAndTheFirstThatCanTakesIt) {
  Button* pause = MakeButton("Pause", {500, 300});
  pause->focusable = false;
  Button* locked = MakeButton("Locked", {0, -250});
  locked->interactable = false;
  engine.RunFrames(3);
  EXPECT_EQ(UI::FocusedWidget(), nullptr);
  EXPECT_TRUE(focusEvents.empty());
  struct Step {
    const char* what;
    std::function<void()> change;
    const char* focused;
  };
  Button* later = nullptr;
  const Step steps[] = {
      {"the locked button unlocked", [&] { locked->interactable = true; }, "Locked"},
      {"it destroyed, a new one made",
       [&] {
         Destroy(locked->gameObject());
         later = MakeButton("Later", {-300, 0});
       },
       "Later"},
      {"the pause button let take it, the new one hidden",
       [&] {
         pause->focusable = true;
         later->gameObject()->SetActive(false);
       },
       "Pause"},
  };
  for (const Step& step : steps) {
    step.change();
    engine.RunFrames(2);
    EXPECT_EQ(NameOf(UI::FocusedWidget()), step.focused) << step.what;
  }
}

TEST_F(FocusTest, APressGoesThroughThePointerPathAndNeverToAHiddenOrCoveredButton) {
  Button* a = MakeButton("A", {-200, 0}, "OnA", 1);
  MakeButton("B", {200, 0}, "OnB", 2)->focusFirst = true;
  engine.RunFrames(1);
  // The screen opens on its primary button.
  EXPECT_EQ(NameOf(UI::FocusedWidget()), "B");
  int listener = 0;
  a->onClick.AddListener([&] { ++listener; });
  ASSERT_TRUE(UI::SetFocus(a));
  EXPECT_FALSE(UI::PressFocused());
  EXPECT_EQ(handlers->calls, (std::vector<std::string>{"OnA1"}));
  EXPECT_EQ(listener, 1);

  struct Case {
    const char* name;
    void (*spoil)(FocusTest&, Button&);
  } cases[] = {
      {"Covered",
       [](FocusTest& t, Button&) {
         t.Element("Cover", {-200, 200}, {300, 200});
       }},
      {"Hidden", [](FocusTest&, Button& b) { b.gameObject()->SetActive(false); }},
      {"ClickHandlingOff", [](FocusTest&, Button& b) { b.SetClickHandling(false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    handlers->calls.clear();
    Button* only = MakeButton(c.name, {-200, 200}, "OnC", 3);
    for (Component* w : UI::FocusableWidgets())
      if (w != only) w->gameObject()->SetActive(false);
    ASSERT_TRUE(UI::SetFocus(only));
    c.spoil(*this, *only);
    EXPECT_TRUE(UI::PressFocused().has_value());
    EXPECT_TRUE(handlers->calls.empty());
    Destroy(only->gameObject());
    if (GameObject* cover = GameObject::Find("Cover")) Destroy(cover);
    engine.RunFrames(1);
  }
}

TEST_F(FocusTest, TheRingHidesWhenThePointerPressesAndReturnsWithTheNextKey) {
  MakeButton("A", {-200, 0});
  MakeButton("B", {200, 0});
  Input::InjectKeyPress(Key::Tab);
  engine.RunFrames(1);
  EXPECT_TRUE(UI::FocusRingVisible());
  EXPECT_TRUE(RingDrawn());
  // A click elsewhere on the screen (the mouse is pointer 0) hides it; the focus itself stays.
  UI::PointerDown(0, Vec2{640, 600});
  UI::PointerUp(0, Vec2{640, 600});
  EXPECT_FALSE(UI::FocusRingVisible());
  EXPECT_FALSE(RingDrawn());
  EXPECT_NE(UI::FocusedWidget(), nullptr);
  engine.RunFrames(3);
  EXPECT_FALSE(RingDrawn());
  Input::InjectKeyPress(Key::Z);
  engine.RunFrames(1);
  EXPECT_TRUE(RingDrawn());
  // A press made for the focus does not hide it.
  EXPECT_FALSE(UI::PressFocused());
  EXPECT_TRUE(RingDrawn());
  UI::Tap(Vec2{640, 600});
  EXPECT_FALSE(RingDrawn());
  Input::InjectPadPress(PadButton::DpUp);
  engine.RunFrames(1);
  EXPECT_TRUE(RingDrawn());
}

// A horizontal list of eight entries, three in view: the right arrow walks the focus past the view's edge and
// the list scrolls to show each entry it lands on, wholly; Return then presses the entry it shows. Left walks
// back and scrolls back. An entry the mouse scrolled away is scrolled back before a press reaches it. A list
// under a pop-up's backdrop gives none of its entries the focus.
TEST_F(FocusTest, TheFocusScrollsAListToTheEntryItMovesTo) {
  GameObject* view = Element("View", {0, 0}, {600, 120});
  auto* list = view->AddComponent<ScrollRect>();
  list->horizontal = true, list->vertical = false;
  GameObject* content = GameObject::Create("Content", &view->transform());
  UIElement* ce = content->AddComponent<UIElement>();
  ce->size = {1600, 120};
  ce->anchorMin = ce->anchorMax = ce->pivot = Vec2{0, 0.5f};
  list->content = Ref<UIElement>(ce);
  std::vector<Button*> entries;
  for (int i = 0; i < 8; ++i) {
    const std::string name = "Entry" + std::to_string(i);
    Button* b = MakeButton(name.c_str(), {100 + 200.0f * i - 800, 0}, "OnA", i, &content->transform());
    entries.push_back(b);
  }
  Button* below = MakeButton("Below", {0, -200}, "OnB", 0);
  const Rect shown = view->GetComponent<UIElement>()->CanvasRect();
  auto inView = [&](Button* b) {
    const Rect r = b->GetComponent<UIElement>()->CanvasRect();
    return r.x >= shown.x - 0.01f && r.x + r.width <= shown.x + shown.width + 0.01f;
  };
  ASSERT_TRUE(inView(entries[0]));
  ASSERT_FALSE(inView(entries[3]));
  EXPECT_EQ(FocusableNames().size(), 9u) << "entries out of view can take the focus";
  ASSERT_TRUE(UI::SetFocus(entries[0]));
  for (int i = 1; i < 8; ++i) {
    Input::InjectKeyPress(Key::Right);
    engine.RunFrames(2);
    ASSERT_EQ(NameOf(UI::FocusedWidget()), NameOf(entries[i]));
    EXPECT_TRUE(inView(entries[i])) << "entry " << i << " scrolled into view";
  }
  EXPECT_FALSE(inView(entries[0]));
  handlers->calls.clear();
  Input::InjectKeyPress(Key::Return);
  engine.RunFrames(2);
  EXPECT_EQ(handlers->calls, std::vector<std::string>{"OnA7"});
  for (int i = 0; i < 7; ++i) {
    Input::InjectKeyPress(Key::Left);
    engine.RunFrames(2);
  }
  EXPECT_EQ(NameOf(UI::FocusedWidget()), "Entry0");
  EXPECT_TRUE(inView(entries[0]));

  // The mouse drags the list to its end, leaving the focused first entry out of view; Return scrolls it back
  // and presses it.
  UI::Drag(shown.center(), shown.center() - Vec2{1200, 0}, 0);
  ASSERT_FALSE(inView(entries[0]));
  ASSERT_EQ(NameOf(UI::FocusedWidget()), "Entry0");
  handlers->calls.clear();
  Input::InjectKeyPress(Key::Return);
  engine.RunFrames(2);
  EXPECT_EQ(handlers->calls, std::vector<std::string>{"OnA0"});
  EXPECT_TRUE(inView(entries[0]));

  // Under a backdrop the list is out of reach, scrolled or not; only the pop-up's own button is left.
  GameObject* backdrop = Element("Backdrop", {0, 0}, {1280, 720});
  MakeButton("PopUpOk", {0, -250}, "OnB", 1, &backdrop->transform());
  (void)below;
  EXPECT_EQ(FocusableNames(), std::vector<std::string>{"PopUpOk"});
}

// The game's keys and pad: arrows, d-pad and stick move; Return, Space and pad A press; left and right move a
// slider, move along a row or, where it ends, click the carousel's arrow; a held stick repeats.
TEST_F(FocusTest, KeysAndThePadDriveTheFocus) {
  Button* left = MakeButton("Left", {-300, 0}, "OnA", 1);
  Button* right = MakeButton("Right", {300, 0}, "OnB", 2);
  MakeButton("Below", {300, -200}, "OnC", 3);
  UI::SetFocus(left);
  struct Step {
    const char* what;
    void (*input)();
    const char* focus;
    const char* call;  // "" none
  } steps[] = {
      {"right arrow", [] { Input::InjectKeyPress(Key::Right); }, "Right", ""},
      {"down arrow", [] { Input::InjectKeyPress(Key::Down); }, "Below", ""},
      {"return", [] { Input::InjectKeyPress(Key::Return); }, "Below", "OnC3"},
      {"d-pad up", [] { Input::InjectPadPress(PadButton::DpUp); }, "Right", ""},
      {"space", [] { Input::InjectKeyPress(Key::Space); }, "Right", "OnB2"},
      {"d-pad left", [] { Input::InjectPadPress(PadButton::DpLeft); }, "Left", ""},
      {"pad a", [] { Input::InjectPadPress(PadButton::A); }, "Left", "OnA1"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    handlers->calls.clear();
    s.input();
    engine.RunFrames(2);
    EXPECT_EQ(NameOf(UI::FocusedWidget()), s.focus);
    EXPECT_EQ(handlers->calls,
              (std::string(s.call).empty() ? std::vector<std::string>{} : std::vector<std::string>{s.call}));
  }

  // The stick held right: one move at once, the next only after the repeat delay.
  UI::SetFocus(left);
  MakeButton("FarRight", {550, 0}, "OnA", 4);
  Input::HoldPadAxis(PadAxis::LeftX, 1);
  engine.RunFrames(2);
  EXPECT_EQ(NameOf(UI::FocusedWidget()), "Right");
  engine.RunFrames(static_cast<int>(FocusKeys::kRepeatDelay * 60) - 4);
  EXPECT_EQ(NameOf(UI::FocusedWidget()), "Right");
  engine.RunFrames(6);
  EXPECT_EQ(NameOf(UI::FocusedWidget()), "FarRight");
  Input::HoldPadAxis(PadAxis::LeftX, 0);
  engine.RunFrames(1);

  // A focused slider takes left and right.
  GameObject* sg = Element("Volume", {0, 250}, {300, 40});
  auto* slider = sg->AddComponent<Slider>();
  slider->minValue = -80;
  slider->maxValue = 0;
  slider->SetValueWithoutNotify(-40);
  ASSERT_TRUE(UI::SetFocus(slider));
  Input::InjectKeyPress(Key::Left);
  engine.RunFrames(2);
  EXPECT_FLOAT_EQ(slider->value(), -48);
  Input::InjectPadPress(PadButton::DpRight);
  engine.RunFrames(2);
  Input::InjectPadPress(PadButton::DpRight);
  engine.RunFrames(2);
  EXPECT_FLOAT_EQ(slider->value(), -32);
  EXPECT_EQ(NameOf(UI::FocusedWidget()), "Volume");

  // Along a row, left moves the focus; where the row ends (nothing level to the left of Below), left turns the
  // carousel through its arrow button, and the focus stays.
  MakeButton("Arrow", {-550, -250}, "OnLeftArrow", 5)->arrowKey = FocusDir::Left;
  UI::SetFocus(right);
  handlers->calls.clear();
  Input::InjectKeyPress(Key::Left);
  engine.RunFrames(2);
  EXPECT_EQ(NameOf(UI::FocusedWidget()), "Left");
  EXPECT_TRUE(handlers->calls.empty());
  UI::SetFocus(GameObject::Find("Below")->GetComponent<Button>());
  Input::InjectKeyPress(Key::Left);
  engine.RunFrames(2);
  Input::InjectPadPress(PadButton::DpLeft);
  engine.RunFrames(2);
  EXPECT_EQ(handlers->calls, (std::vector<std::string>{"OnLeftArrow5", "OnLeftArrow5"}));
  EXPECT_EQ(NameOf(UI::FocusedWidget()), "Below");
}

}  // namespace
}  // namespace k9
