// The user interface: canvas scale, element geometry, which buttons can be clicked (press and tap), sliders,
// scrolling lists, stacking, handler bindings, the `active`/`text` trace and the minimap model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/content.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/trace/trace.h"
#include "platform/ui/fonts.h"
#include "platform/ui/minimap.h"
#include "platform/ui/ui.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

// Records trace events of the kinds asked for.
class TraceRecorder {
 public:
  explicit TraceRecorder(std::vector<std::string> kinds) : kinds_(std::move(kinds)) {
    id_ = Trace::AddListener([this](const nlohmann::ordered_json& e) {
      std::string ev = e.value("ev", "");
      for (auto& k : kinds_)
        if (k == ev) events.push_back(e);
    });
  }
  ~TraceRecorder() { Trace::RemoveListener(id_); }
  std::vector<nlohmann::ordered_json> events;

 private:
  std::vector<std::string> kinds_;
  int id_ = 0;
};

// A controller that owns handlers, as a screen controller of the game would.
class Screen : public Component {
 public:
  std::vector<std::string> calls;
  void Awake() override {
    UI::RegisterHandler(this, "OnPlay", [this](int) { calls.push_back("OnPlay"); });
    UI::RegisterHandler(this, "OnBackClicked",
                        [this](int b) { calls.push_back("OnBackClicked(" + std::to_string(b) + ")"); });
    UI::RegisterHandler(this, "OnVolume", [this](int) { calls.push_back("OnVolume"); });
    UI::RegisterTextHandler(this, "OnOpen", [this](const std::string& s) { calls.push_back("OnOpen(" + s + ")"); });
  }
};

class UITest : public ::testing::Test {
 public:
  Engine engine;
  UISystem ui{engine};
  GameObject* canvasObject = nullptr;
  Screen* screen = nullptr;

  void SetUp() override {
    canvasObject = GameObject::Create("Canvas");
    canvasObject->AddComponent<Canvas>();
    screen = GameObject::Create("Screen")->AddComponent<Screen>();
  }

  GameObject* Element(const char* name, Vec2 pos, Vec2 size, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent ? parent : &canvasObject->transform());
    go->transform().SetLocalPosition(Vec3{pos.x, pos.y, 0});
    go->AddComponent<UIElement>()->size = size;
    return go;
  }
  Button* MakeButton(const char* name, Vec2 pos, const char* handler, std::optional<int> arg = {},
                     Transform* parent = nullptr) {
    GameObject* go = Element(name, pos, {200, 80}, parent);
    go->AddComponent<Image>();
    auto* b = go->AddComponent<Button>();
    b->binding.handler = handler;
    b->binding.arg = arg;
    return b;
  }
  // Canvas position of a point given relative to the canvas centre.
  static Vec2 Centre(Vec2 offset = {0, 0}) { return Vec2{640, 360} + offset; }
};

TEST(CanvasScale, TheReferenceAreaAlwaysFitsTheWindow) {
  struct Case {
    int w, h;
    float scale;
    Vec2 canvas;
  } cases[] = {
      {1280, 720, 1.0f, {1280, 720}},          // the reference
      {1920, 1080, 1.5f, {1280, 720}},         // same shape, bigger
      {2560, 1080, 1.5f, {2560 / 1.5f, 720}},  // wider: extra room left and right
      {1024, 768, 0.8f, {1280, 960}},          // taller: extra room above and below
  };
  for (const auto& c : cases) {
    UI::SetScreenSize(c.w, c.h);
    EXPECT_FLOAT_EQ(UI::ScaleFactor(), c.scale) << c.w << "x" << c.h;
    EXPECT_NEAR(UI::CanvasSize().x, c.canvas.x, 1e-3) << c.w << "x" << c.h;
    EXPECT_NEAR(UI::CanvasSize().y, c.canvas.y, 1e-3) << c.w << "x" << c.h;
    // The window's top-left pixel is the canvas's top-left corner; round trips are exact.
    Vec2 topLeft = UI::ScreenToCanvas({0, 0});
    EXPECT_NEAR(topLeft.x, 0, 1e-3);
    EXPECT_NEAR(topLeft.y, c.canvas.y, 1e-3);
    Vec2 back = UI::CanvasToScreen(UI::ScreenToCanvas({123, 45}));
    EXPECT_NEAR(back.x, 123, 1e-3);
    EXPECT_NEAR(back.y, 45, 1e-3);
  }
  UI::SetScreenSize(1280, 720);
}

TEST_F(UITest, RectanglesFollowAnchorsPivotsAndTheChainOfScales) {
  GameObject* panel = Element("Panel", {100, 50}, {400, 200});
  panel->transform().SetLocalScale(Vec3{0.5f, 0.5f, 1});
  GameObject* child = Element("Child", {0, 0}, {100, 40}, &panel->transform());
  UIElement* ce = child->GetComponent<UIElement>();
  ce->anchorMin = ce->anchorMax = Vec2{1, 1};  // top-right corner of the panel
  ce->pivot = Vec2{1, 1};
  GameObject* fill = Element("Fill", {0, 0}, {-20, -20}, &panel->transform());
  UIElement* fe = fill->GetComponent<UIElement>();
  fe->anchorMin = {0, 0}, fe->anchorMax = {1, 1};  // stretch, 10 units in from every edge

  // Panel: centred on (740, 410), 400 × 200 at scale 0.5 → 200 × 100.
  EXPECT_EQ(panel->GetComponent<UIElement>()->CanvasRect(), (Rect{640, 360, 200, 100}));
  // Child: its top-right corner on the panel's top-right corner (840, 460), 100 × 40 at 0.5.
  EXPECT_EQ(ce->CanvasRect(), (Rect{790, 440, 50, 20}));
  EXPECT_EQ(ce->WorldScale(), (Vec2{0.5f, 0.5f}));
  // Fill: 380 × 180 in panel units → 190 × 90, same centre.
  EXPECT_EQ(fe->CanvasRect(), (Rect{645, 365, 190, 90}));
  // A wider window keeps anchors on the canvas edges.
  UI::SetScreenSize(2560, 1080);
  GameObject* corner = Element("Corner", {0, 0}, {10, 10});
  UIElement* co = corner->GetComponent<UIElement>();
  co->anchorMin = co->anchorMax = co->pivot = Vec2{1, 0};
  EXPECT_NEAR(co->CanvasRect().max().x, 2560 / 1.5f, 1e-3);
  UI::SetScreenSize(1280, 720);
}

// The interface scale grows every element and its text about the canvas, keeps corner anchors on the screen's
// corners, and a press still lands where the grown button is drawn.
TEST_F(UITest, TheInterfaceScaleGrowsEverythingAndKeepsTheCorners) {
  UI::SetScreenSize(1280, 800);
  Button* centre = MakeButton("Centre", {0, 0}, "OnPlay");
  GameObject* corner = Element("Corner", {-10, -10}, {100, 40});
  UIElement* ce = corner->GetComponent<UIElement>();
  ce->anchorMin = ce->anchorMax = ce->pivot = Vec2{1, 1};  // 10 units in from the top-right corner
  EXPECT_EQ(UI::InterfaceScale(), 1.0f) << "a new UI system starts at 100 %";
  for (float scale : {1.0f, 1.25f, 1.5f}) {
    UI::SetInterfaceScale(scale);
    const Rect b = centre->GetComponent<UIElement>()->CanvasRect();
    EXPECT_NEAR(b.width, 200 * scale, 1e-3) << scale;
    EXPECT_NEAR(b.height, 80 * scale, 1e-3) << scale;
    EXPECT_NEAR(b.center().x, 640, 1e-3) << scale;
    EXPECT_NEAR(b.center().y, 400, 1e-3) << scale;
    EXPECT_NEAR(centre->GetComponent<UIElement>()->WorldScale().y, scale, 1e-4) << "text grows with it";
    const Rect c = ce->CanvasRect();
    EXPECT_NEAR(c.max().x, 1280 - 10 * scale, 1e-3) << scale;
    EXPECT_NEAR(c.max().y, 800 - 10 * scale, 1e-3) << scale;
    EXPECT_NEAR(c.width, 100 * scale, 1e-3) << scale;
    // Just inside the grown edge, past where the 100 % button ended.
    screen->calls.clear();
    UI::Tap(Vec2{640 + 100 * scale - 2, 400});
    EXPECT_EQ(screen->calls, std::vector<std::string>{"OnPlay"}) << scale;
  }
  // A box laid out for more room than 150 % leaves on this window (853 × 533 units) shrinks to fit, offset and
  // all, while a stretching panel that asks for it still spans the screen.
  GameObject* box = Element("Box", {0, 100}, {860, 400});
  box->GetComponent<UIElement>()->fit = {900, 640};
  GameObject* full = Element("Full", {0, 0}, {0, 0});
  UIElement* fe = full->GetComponent<UIElement>();
  fe->anchorMin = {0, 0}, fe->anchorMax = {1, 1}, fe->fit = {1280, 720};
  GameObject* label = Element("Label", {0, 0}, {200, 40}, &full->transform());
  UI::SetInterfaceScale(1.0f);
  EXPECT_EQ(box->GetComponent<UIElement>()->CanvasRect(), (Rect{210, 300, 860, 400})) << "room enough at 100 %";
  UI::SetInterfaceScale(1.5f);
  const float f = (800 / 1.5f) / 640;  // the height is what runs short
  const Rect br = box->GetComponent<UIElement>()->CanvasRect();
  EXPECT_NEAR(br.height, 400 * 1.5f * f, 1e-2);
  EXPECT_NEAR(br.center().y, 400 + 100 * 1.5f * f, 1e-2);
  EXPECT_GE(br.y, 0);
  EXPECT_LE(br.max().y, 800);
  const Rect fr = fe->CanvasRect();
  EXPECT_NEAR(fr.x, 0, 1e-3);
  EXPECT_NEAR(fr.y, 0, 1e-3);
  EXPECT_NEAR(fr.width, 1280, 1e-2);
  EXPECT_NEAR(fr.height, 800, 1e-2);
  EXPECT_NEAR(label->GetComponent<UIElement>()->WorldScale().y, 1.0f, 1e-4) << "a 1280 x 720 layout stays at 100 %";
  UI::SetInterfaceScale(3);
  EXPECT_EQ(UI::InterfaceScale(), UI::kMaxInterfaceScale);
  UI::SetInterfaceScale(0.2f);
  EXPECT_EQ(UI::InterfaceScale(), UI::kMinInterfaceScale);
  UI::SetScreenSize(1280, 720);
}

// An element with a second place takes it, and its second size when it has one, only while the canvas lays out less
// room than asked; one without a second size keeps its own there.
TEST_F(UITest, ACompactPlaceTakesItsOwnSizeOnlyWhereTheRoomRunsShort) {
  UI::SetScreenSize(1920, 1080);
  GameObject* strip = Element("Strip", {0, 70}, {1160, 280});
  UIElement* se = strip->GetComponent<UIElement>();
  se->compactBelow = {1280, 720};
  se->compactAnchor = {0, 1};
  se->compactPosition = {420, -200};
  se->compactSize = {820, 200};
  GameObject* tag = Element("Tag", {300, 0}, {200, 60});
  UIElement* te = tag->GetComponent<UIElement>();
  te->compactBelow = {1280, 720};
  te->compactPosition = {100, -50};
  UI::SetInterfaceScale(1.0f);
  EXPECT_FALSE(se->Compact());
  EXPECT_EQ(se->CanvasRect(), (Rect{60, 290, 1160, 280})) << "the 1280 x 720 design at 100 %";
  EXPECT_EQ(te->CanvasRect(), (Rect{840, 330, 200, 60}));
  UI::SetInterfaceScale(1.5f);  // 853 x 480 units of room
  ASSERT_TRUE(se->Compact());
  const Rect s = se->CanvasRect();
  EXPECT_NEAR(s.width, 820 * 1.5f, 1e-2);
  EXPECT_NEAR(s.height, 200 * 1.5f, 1e-2);
  EXPECT_NEAR(s.center().x, 420 * 1.5f, 1e-2) << "from the top-left corner";
  EXPECT_NEAR(s.center().y, 720 - 200 * 1.5f, 1e-2);
  const Rect t = te->CanvasRect();
  EXPECT_NEAR(t.width, 200 * 1.5f, 1e-2) << "no second size: its own, grown";
  EXPECT_NEAR(t.center().x, 640 + 100 * 1.5f, 1e-2);
  UI::SetInterfaceScale(1.0f);
  UI::SetScreenSize(1280, 720);
}

// A button spoilt in each of the ways that stop a click, and one normal one: only the normal one is clicked, by
// tap and by press.
TEST_F(UITest, OnlyAnActiveScaledInteractableUncoveredButtonWithClickHandlingOnIsClicked) {
  struct Case {
    const char* name;
    void (*spoil)(UITest&, Button&);
    const char* why;  // nullptr: clickable
  } cases[] = {
      {"Normal", [](UITest&, Button&) {}, nullptr},
      {"ScaleZero",
       [](UITest&, Button& b) {
         b.transform()->SetLocalScale(Vec3{0, 0, 0});
       },
       "scale of 0"},
      {"ParentScaleZero",
       [](UITest& t, Button& b) {
         GameObject* popup = t.Element("PopUp", {0, 0}, {1280, 720});
         popup->transform().SetLocalScale(Vec3{0, 0, 0});
         b.transform()->SetParent(&popup->transform(), false);
       },
       "scale of 0"},
      {"Covered",
       [](UITest& t, Button&) {
         t.Element("Cover", {0, 0}, {600, 400})->AddComponent<Image>();
       },
       "covered by Cover"},
      {"ClickHandlingOff", [](UITest&, Button& b) { b.SetClickHandling(false); }, "click handling off"},
      {"NotInteractable", [](UITest&, Button& b) { b.interactable = false; }, "not interactable"},
      {"Inactive", [](UITest&, Button& b) { b.gameObject()->SetActive(false); }, "not active"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Button* b = MakeButton(c.name, {0, 0}, "OnPlay");
    int listenerCalls = 0;
    b->onClick.AddListener([&] { ++listenerCalls; });
    c.spoil(*this, *b);

    UI::Tap(Centre());
    auto err = UI::Press("OnPlay", std::nullopt);
    if (!c.why) {
      EXPECT_FALSE(err.has_value()) << *err;
      EXPECT_EQ(listenerCalls, 2);
      EXPECT_EQ(screen->calls, (std::vector<std::string>{"OnPlay", "OnPlay"}));
    } else {
      ASSERT_TRUE(err.has_value());
      EXPECT_NE(err->find(c.why), std::string::npos) << *err;
      EXPECT_EQ(listenerCalls, 0);
      EXPECT_TRUE(screen->calls.empty());
    }
    // Clean up for the next case.
    screen->calls.clear();
    for (Transform* t : std::vector<Transform*>(canvasObject->transform().children())) Destroy(t->gameObject());
    engine.RunFrames(1);
  }
}

TEST_F(UITest, PressPicksTheButtonByArgumentAndReportsWhatIsMissing) {
  MakeButton("Back0", {-300, 0}, "OnBackClicked", 0);
  MakeButton("Back2", {300, 0}, "OnBackClicked", 2);
  EXPECT_FALSE(UI::Press("OnBackClicked", 2));
  EXPECT_FALSE(UI::Press("OnBackClicked", 0));
  EXPECT_EQ(screen->calls, (std::vector<std::string>{"OnBackClicked(2)", "OnBackClicked(0)"}));
  auto none = UI::Press("OnBackClicked", 7);
  ASSERT_TRUE(none);
  EXPECT_NE(none->find("no button is bound to handler \"OnBackClicked\" with argument 7"), std::string::npos);
  EXPECT_TRUE(UI::Press("OnNothing", std::nullopt));
}

TEST_F(UITest, ALaterSiblingOrAHigherSortOrderIsOnTop) {
  Button* first = MakeButton("First", {0, 0}, "OnPlay");
  Button* second = MakeButton("Second", {0, 0}, "OnBackClicked", 1);
  EXPECT_EQ(UI::HandlerAt(Centre()), second);
  first->GetComponent<UIElement>()->sortOrder = 1;
  EXPECT_EQ(UI::HandlerAt(Centre()), first);
  UI::Tap(Centre());
  EXPECT_EQ(screen->calls, (std::vector<std::string>{"OnPlay"}));
  // The draw list agrees: back to front.
  const auto& list = UI::BuildDrawList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].element->gameObject(), second->gameObject());
  EXPECT_EQ(list[1].element->gameObject(), first->gameObject());
}

TEST_F(UITest, APressOnALabelInsideAButtonClicksTheButtonAndOffItClicksNothing) {
  Button* b = MakeButton("Play", {0, 0}, "OnPlay");
  GameObject* label = Element("Label", {0, 0}, {150, 40}, b->transform());
  label->AddComponent<Text>()->text = "Play";
  UI::Tap(Centre());
  UI::Tap(Centre({400, 0}));  // empty canvas
  UI::PointerDown(0, Centre());
  UI::PointerUp(0, Centre({400, 0}));  // released away from the button: no click
  EXPECT_EQ(screen->calls, (std::vector<std::string>{"OnPlay"}));
  EXPECT_FALSE(b->pressed());
}

TEST_F(UITest, ClickHandlingOffPassesThePressToTheHandlerAbove) {
  Button* outer = MakeButton("Outer", {0, 0}, "OnBackClicked", 1);
  outer->GetComponent<UIElement>()->size = {600, 400};
  Button* inner = MakeButton("Inner", {0, 0}, "OnPlay", {}, outer->transform());
  inner->SetClickHandling(false);
  UI::Tap(Centre());
  EXPECT_EQ(screen->calls, (std::vector<std::string>{"OnBackClicked(1)"}));
}

TEST_F(UITest, SlidersReportValueChangesFromThePointerAndFromCode) {
  GameObject* go = Element("Music", {0, 0}, {400, 40});
  go->AddComponent<Image>();
  auto* s = go->AddComponent<Slider>();
  s->minValue = -80;
  s->maxValue = 0;
  s->binding.handler = "OnVolume";
  std::vector<float> values;
  s->onValueChanged.AddListener([&](float v) { values.push_back(v); });
  GameObject* fill = Element("Fill", {0, 0}, {400, 40}, &go->transform());
  s->fillImage = Ref<Image>(fill->AddComponent<Image>());

  // The slider spans x 440..840: a press at 740 is three quarters along.
  UI::Tap(Vec2{740, 360});
  ASSERT_EQ(values.size(), 1u);
  EXPECT_FLOAT_EQ(values[0], -20);
  EXPECT_FLOAT_EQ(s->fillImage->fillAmount, 0.75f);
  // A drag to the far left and beyond clamps at the minimum.
  UI::PointerDown(0, Vec2{740, 360});
  UI::PointerMove(0, Vec2{540, 360});
  UI::PointerMove(0, Vec2{100, 360});
  UI::PointerUp(0, Vec2{100, 360});
  EXPECT_EQ(values, (std::vector<float>{-20, -60, -80}));
  // From code: a change notifies, the same value does not, SetValueWithoutNotify never does.
  s->SetValue(-10);
  s->SetValue(-10);
  s->SetValueWithoutNotify(-30);
  s->SetValue(25);  // clamped to 0
  EXPECT_EQ(values, (std::vector<float>{-20, -60, -80, -10, 0}));
  EXPECT_FLOAT_EQ(s->value(), 0);
  EXPECT_EQ(std::count(screen->calls.begin(), screen->calls.end(), "OnVolume"), 5);
  // Not interactable: the pointer changes nothing.
  s->interactable = false;
  UI::Tap(Vec2{540, 360});
  EXPECT_EQ(values.size(), 5u);
}

TEST_F(UITest, AScrollingListScrollsByDragWithinItsContentAndADragOverAButtonDoesNotClick) {
  GameObject* list = Element("List", {0, 0}, {400, 300});  // viewport y 210..510
  list->AddComponent<Image>();
  auto* sr = list->AddComponent<ScrollRect>();
  int listTouches = 0;
  sr->onPointerDown.AddListener([&] { ++listTouches; });
  GameObject* content = Element("Content", {0, 0}, {400, 900}, &list->transform());
  UIElement* ce = content->GetComponent<UIElement>();
  ce->anchorMin = ce->anchorMax = Vec2{0.5f, 1};
  ce->pivot = Vec2{0.5f, 1};  // hangs from the viewport's top
  sr->content = Ref<UIElement>(ce);
  Button* level = MakeButton("Level1", {0, -100}, "OnPlay", {}, &content->transform());
  UIElement* le = level->GetComponent<UIElement>();
  le->anchorMin = le->anchorMax = Vec2{0.5f, 1};  // from the content's top: centre y 510 - 100 = 410

  EXPECT_FLOAT_EQ(sr->NormalizedPosition().y, 0);
  ASSERT_FALSE(UI::Drag(Vec2{640, 300}, Vec2{640, 500}, 0));  // drag up by 200: content rises
  EXPECT_NEAR(sr->NormalizedPosition().y, 200.0f / 600.0f, 1e-4);
  ASSERT_FALSE(UI::Drag(Vec2{640, 300}, Vec2{640, 1500}, 0));  // far past the end: clamped
  EXPECT_NEAR(sr->NormalizedPosition().y, 1, 1e-4);
  sr->SetNormalizedPosition({0, 0});
  EXPECT_NEAR(ce->CanvasRect().max().y, 510, 1e-3);
  // A drag that starts on the button scrolls the list and does not click.
  ASSERT_FALSE(UI::Drag(Vec2{640, 410}, Vec2{640, 470}, 0));
  EXPECT_TRUE(screen->calls.empty());
  EXPECT_NEAR(sr->NormalizedPosition().y, 60.0f / 600.0f, 1e-4);
  // A tap on it clicks, and every touch on the list is reported to it.
  sr->SetNormalizedPosition({0, 0});
  UI::Tap(Vec2{640, 410});
  EXPECT_EQ(screen->calls, (std::vector<std::string>{"OnPlay"}));
  EXPECT_EQ(listTouches, 4);
  // The button is clipped away when scrolled out of the viewport.
  sr->SetNormalizedPosition({0, 1});
  EXPECT_NE(UI::Raycast(Vec2{640, 410}), nullptr);
  EXPECT_EQ(UI::HandlerAt(Vec2{640, 410}), sr);
}

TEST_F(UITest, AScriptedDragMovesOverFramesOfRealTime) {
  GameObject* go = Element("Music", {0, 0}, {400, 40});
  go->AddComponent<Image>();
  auto* s = go->AddComponent<Slider>();
  std::vector<float> values;
  s->onValueChanged.AddListener([&](float v) { values.push_back(v); });
  engine.RunFrames(1);  // the first frame has delta 0
  ASSERT_FALSE(UI::Drag(Vec2{440, 360}, Vec2{840, 360}, 0.5f));
  EXPECT_TRUE(UI::Drag(Vec2{0, 0}, Vec2{1, 1}, 1));  // one at a time
  engine.RunFrames(15);                              // a quarter... of the half second: half way
  EXPECT_TRUE(UI::DragRunning());
  EXPECT_NEAR(s->value(), 0.5f, 0.01f);
  engine.RunFrames(15);
  EXPECT_FALSE(UI::DragRunning());
  EXPECT_FLOAT_EQ(s->value(), 1);
  EXPECT_GT(values.size(), 20u);
}

TEST_F(UITest, NamedObjectsAndLabelsWriteActiveAndTextEvents) {
  TraceRecorder rec({"active", "text"});
  GameObject* panel = Element("DescriptionPanel", {0, 0}, {400, 300});
  GameObject* hint = Element("TutorialJoyStick", {0, 0}, {50, 50}, &panel->transform());
  Text* label = Element("TimeText", {0, 0}, {100, 30}, &panel->transform())->AddComponent<Text>();
  UI::TraceActive(panel);
  UI::TraceActive(hint);
  UI::TraceText(label);
  EXPECT_TRUE(rec.events.empty()) << "marking is not a change";
  panel->SetActive(false);  // the hint goes with it
  panel->SetActive(false);
  panel->SetActive(true);
  label->text = "02:30";
  label->text = "02:30";  // unchanged: no event
  label->text += "!";
  Destroy(panel);  // leaving a scene is not a change the game made
  std::vector<std::string> got;
  for (auto& e : rec.events)
    got.push_back(e["ev"].get<std::string>() + " " + e["name"].get<std::string>() + " " + e["value"].dump());
  EXPECT_EQ(got, (std::vector<std::string>{"active DescriptionPanel false", "active TutorialJoyStick false",
                                           "active DescriptionPanel true", "active TutorialJoyStick true",
                                           "text TimeText \"02:30\"", "text TimeText \"02:30!\""}));
}

// A listener that names its events hears only those, and nothing else is built for it: Wants says whether an
// event would go anywhere, which a traced label asks before it builds its event.
TEST(TraceListeners, ThatNameTheirEventsHearOnlyThose) {
  ASSERT_FALSE(Trace::Wants("text")) << "no trace open and no listener before the test";
  std::vector<std::string> heard;
  const int some = Trace::AddListener([&](const nlohmann::ordered_json& e) { heard.push_back(e.value("ev", "")); },
                                      {"scene", "mission"});
  EXPECT_TRUE(Trace::Wants("mission"));
  EXPECT_FALSE(Trace::Wants("text"));
  for (const char* ev : {"text", "scene", "log", "mission"}) Trace::Emit(ev);
  EXPECT_EQ(heard, (std::vector<std::string>{"scene", "mission"}));
  std::vector<std::string> all;
  const int every = Trace::AddListener([&](const nlohmann::ordered_json& e) { all.push_back(e.value("ev", "")); });
  EXPECT_TRUE(Trace::Wants("text"));
  Trace::Emit("text");
  EXPECT_EQ(all, std::vector<std::string>{"text"});
  EXPECT_EQ(heard.size(), 2u);
  Trace::RemoveListener(every);
  Trace::RemoveListener(some);
  EXPECT_FALSE(Trace::Wants("mission"));
}

TEST_F(UITest, AHandlerWhoseOwnerIsGoneIsNotCalledAndATargetPicksTheOwner) {
  Button* b = MakeButton("Play", {0, 0}, "OnPlay");
  Screen* second = GameObject::Create("Second")->AddComponent<Screen>();
  UI::Tap(Centre());  // the latest registration wins
  EXPECT_EQ(second->calls.size(), 1u);
  b->binding.target = Ref<GameObject>(screen->gameObject());
  UI::Tap(Centre());
  EXPECT_EQ(screen->calls.size(), 1u);
  Destroy(screen->gameObject());
  Destroy(second->gameObject());
  EXPECT_FALSE(UI::HasHandler("OnPlay"));
  EXPECT_FALSE(UI::InvokeHandler(b->binding));
}

TEST_F(UITest, ASceneBindingCarriesAWholeNumberOrATextArgument) {
  struct Case {
    nlohmann::json arg;
    const char* handler;
    const char* call;  // what the tap calls
  };
  const Case cases[] = {{2, "OnBackClicked", "OnBackClicked(2)"},
                        {"MainMenu", "OnOpen", "OnOpen(MainMenu)"},
                        {nullptr, "OnOpen", "OnOpen()"},               // no argument: an empty text
                        {true, "OnBackClicked", "OnBackClicked(0)"}};  // neither: logged, no argument
  RegisterUIContent();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg.dump());
    nlohmann::json button = {{"type", "Button"}, {"handler", c.handler}};
    if (!c.arg.is_null()) button["arg"] = c.arg;
    nlohmann::json objects = nlohmann::json::array(
        {{{"name", "B"}, {"components", {{{"type", "UIElement"}, {"size", {200, 80}}}, {{"type", "Image"}}, button}}}});
    ContentContext ctx("test");
    auto roots = Content::BuildObjects(objects, &canvasObject->transform(), ctx);
    ctx.Finish(roots);
    screen->calls.clear();
    UI::Tap(Centre());
    EXPECT_EQ(screen->calls, std::vector<std::string>{c.call});
    for (GameObject* r : roots) Destroy(r);
    engine.RunFrames(1);
  }
}

TEST_F(UITest, TheMinimapProjectsAroundThePlayerAndMarkersSwitch) {
  GameObject* mapObject = Element("Minimap", {0, 0}, {200, 200});
  auto* map = mapObject->AddComponent<Minimap>();
  map->worldRadius = 50;
  EXPECT_EQ(Minimap::Instance(), map);
  GameObject* dog = GameObject::Create("Dog");
  dog->transform().SetLocalPosition(Vec3{10, 0, 10});
  map->SetPlayer(&dog->transform());
  // 25 m ahead of a player facing +z shows half way up; turned to face +x, the same point is to the left.
  EXPECT_NEAR(map->Project(Vec3{10, 0, 35}).y, 50, 1e-3);
  dog->transform().SetLocalRotation(EulerDegrees(0, 90, 0));
  Vec2 p = map->Project(Vec3{10, 0, 35});
  EXPECT_NEAR(p.x, -50, 1e-3);
  EXPECT_NEAR(p.y, 0, 1e-3);
  EXPECT_NEAR(glm::length(map->ProjectClamped(Vec3{10, 0, 500})), 100, 1e-3);
  auto* marker = GameObject::Create("Bag")->AddComponent<MinimapMarker>();
  EXPECT_FALSE(marker->shown());
  marker->SetOn(true);
  EXPECT_TRUE(marker->shown());
  marker->gameObject()->SetActive(false);
  EXPECT_FALSE(marker->shown());
  Destroy(dog);
  EXPECT_EQ(map->player(), nullptr);
}

// The map draws the markers on its own list, so drawing never searches the scene: a marker is on the list while it
// is enabled on an active object, in the order it joined, whether switched on or not, and off it once disabled,
// deactivated or destroyed, or when its engine goes.
TEST(MinimapMarkers, JoinAndLeaveTheMapsListWithTheirLifecycle) {
  auto listed = [] { return std::vector<MinimapMarker*>(Minimap::Markers().begin(), Minimap::Markers().end()); };
  {
    Engine engine;
    auto* bag = GameObject::Create("Bag")->AddComponent<MinimapMarker>();
    auto* officer = GameObject::Create("Officer")->AddComponent<MinimapMarker>();
    GameObject* laterObject = GameObject::Create("Later");
    laterObject->SetActive(false);
    auto* later = laterObject->AddComponent<MinimapMarker>();
    EXPECT_EQ(listed(), (std::vector{bag, officer})) << "an inactive object's marker waits";
    bag->SetEnabled(false);
    EXPECT_EQ(listed(), (std::vector{officer}));
    laterObject->SetActive(true);
    bag->SetEnabled(true);
    bag->SetOn(true);
    EXPECT_EQ(listed(), (std::vector{officer, later, bag}));
    officer->gameObject()->SetActive(false);
    Destroy(laterObject);
    EXPECT_EQ(listed(), (std::vector{bag})) << "deactivated and destroyed ones leave at once";
    Destroy(bag);  // the component alone
    EXPECT_TRUE(listed().empty());
    officer->gameObject()->SetActive(true);
    GameObject::Create("Spare")->AddComponent<MinimapMarker>();
    EXPECT_EQ(listed().size(), 2u);
  }
  EXPECT_TRUE(listed().empty()) << "the engine's teardown takes its markers with it";
}

TEST(Fonts, AMissingFontIsLoggedAndFallsBackToDejaVuSans) {
  std::vector<std::string> logs;
  int id = Trace::AddListener([&](const nlohmann::ordered_json& e) {
    if (e.value("ev", "") == "log") logs.push_back(e.value("text", ""));
  });
  auto regular = UI::FindFont("DejaVuSans");
  ASSERT_TRUE(regular) << "fonts-dejavu-core is a build dependency";
  auto missing = UI::FindFont("NoSuchFont-Bold");
  EXPECT_EQ(missing, regular);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("NoSuchFont-Bold"), std::string::npos);
  test::TempDir empty;
  UI::SetFontDir(empty.path());
  EXPECT_FALSE(UI::FindFont("DejaVuSans"));
  UI::SetFontDir({});
  Trace::RemoveListener(id);
}

}  // namespace
}  // namespace k9
