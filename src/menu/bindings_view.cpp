/*
 * Runs the panel where the player rebinds keys and pad buttons. Button handlers registered in
 * Awake lead to Open, Close, Wait or the reset, while Update polls the input once a wait is set
 * and passes the press to Finish. Finish reports the new binding, stores all bindings and redraws
 * the labels. The optional waiting_ is the state these steps share: when it is empty, Update looks
 * at the back key instead of taking a new binding.
 */
#include "menu/bindings_view.h"

#include <array>
#include <cctype>
#include <utility>
#include <vector>

#include "game/pref_keys.h"
#include "menu/menu_links.h"
#include "platform/core/content.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/input/controls.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/events.h"
#include "platform/ui/widgets.h"

namespace k9 {
namespace {

// Sizes both tables below. They are indexed by Action, so their order must match the enum; an
// action added without its names would leave null pointers there, and building a string from one
// is undefined.
constexpr size_t kActionCount = static_cast<size_t>(Action::Count);
// The rows' object names and the names the panel says, by Action.
constexpr std::array<const char*, kActionCount> kRows = {"RowBark", "RowAttack", "RowPickBag", "RowSniff", "RowPause"};
constexpr std::array<const char*, kActionCount> kTitles = {"BARK", "ATTACK", "PICK BAG", "SNIFF", "PAUSE"};

BindingsView* openView = nullptr;

std::string Upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string KeyShown(Key k) { return Upper(Input::KeyName(k)); }

// The pad's face as the player's pad wears it; the generic letters when no pad was used yet.
std::string PadShown(PadButton b) {
  return KeyCaption::PadGlyph(b, Input::PadFamilyInUse(), KeyCaption::SymbolsDrawn());
}

// Returns null when the panel, the object at the path or its Text is absent, so callers test the
// result.
Text* LabelAt(GameObject* panel, const std::string& path) {
  if (!panel) return nullptr;
  Transform* t = panel->transform().Find(path);
  return t ? t->gameObject()->GetComponent<Text>() : nullptr;
}

}  // namespace

// Close leaves openView set, so the pointer alone proves nothing; open() also checks that the
// panel is active.
bool BindingsView::AnyOpen() { return openView && openView->open(); }
bool BindingsView::open() const { return panel_ && panel_->activeSelf(); }

void BindingsView::Awake() {
  Transform* p = transform()->Find("BindingsPanel");
  panel_ = p ? p->gameObject() : nullptr;
  auto reg = [this](const char* name, auto fn) { UI::RegisterHandler(this, name, fn); };
  reg("OnKeyBindingsButtonClick", [this](int) { Open(); });
  reg("OnBindingsDoneClick", [this](int) { Close(); });
  reg("OnBindKeyClick", [this](int a) { OnBindKeyClick(a); });
  reg("OnBindPadClick", [this](int a) { OnBindPadClick(a); });
  reg("OnResetBindingsClick", [this](int) { OnResetBindingsClick(); });
}

void BindingsView::OnDestroy() {
  UI::UnregisterHandlers(this);
  // Clears the pointer only if it is still this view's, since another view may have opened later
  // and taken it.
  if (openView == this) openView = nullptr;
}

void BindingsView::Open() {
  if (!panel_) return;
  MenuLinks::ClickSound();
  panel_->SetActive(true);
  openView = this;
  status_ = LabelAt(panel_, "BindingsStatus");
  waiting_.reset();
  SetStatus("Click a key or a button, then press the new one.");
  Show();
}

void BindingsView::Close() {
  if (!panel_) return;
  MenuLinks::ClickSound();
  waiting_.reset();
  panel_->SetActive(false);
}

void BindingsView::OnBindKeyClick(int action) { Wait(action, false); }
void BindingsView::OnBindPadClick(int action) { Wait(action, true); }

void BindingsView::Wait(int action, bool pad) {
  // The index comes from scene data and is used on kTitles below, so values outside 0 to
  // kActionCount - 1 are dropped.
  if (action < 0 || action >= static_cast<int>(kActionCount)) return;
  MenuLinks::ClickSound();
  const Action a = static_cast<Action>(action);
  // A second click on the waiting cell gives up.
  if (waiting_ == a && waitingForPad_ == pad) {
    waiting_.reset();
    SetStatus("");
    Show();
    return;
  }
  waiting_ = a;
  waitingForPad_ = pad;
  // A click in frame 100 gives 101, so Update ignores input for the rest of frame 100.
  waitFrom_ = Time::frameCount + 1;
  SetStatus(std::string(pad ? "Press a pad button for " : "Press a key for ") + kTitles[action] + "...");
  Show();
}

void BindingsView::Update() {
  if (!open()) return;
  // The back key closes the panel only when no wait is set; during a wait it is not checked here.
  if (!waiting_) {
    if (Input::BackPressed()) Close();
    return;
  }
  if (Time::frameCount < waitFrom_) return;
  const Action a = *waiting_;
  if (waitingForPad_) {
    if (auto b = Input::AnyPadButtonDown()) Finish(Input::RebindPadButton(a, *b), PadShown(*b));
  } else if (auto k = Input::AnyKeyDown()) {
    Finish(Input::RebindKey(a, *k), KeyShown(*k));
  }
}

void BindingsView::Finish(std::optional<Action> swappedWith, const std::string& what) {
  // Must be called with a wait set. The action is copied out first because the reset empties
  // waiting_ and the message still needs it.
  const Action a = *waiting_;
  waiting_.reset();
  std::string said = what + " now does " + kTitles[static_cast<size_t>(a)];
  if (swappedWith) said += "; swapped with " + std::string(kTitles[static_cast<size_t>(*swappedWith)]);
  SetStatus(said + ".");
  Store();
  Show();
}

void BindingsView::OnResetBindingsClick() {
  MenuLinks::ClickSound();
  waiting_.reset();
  Input::ResetBindings();
  // Removes the stored bindings rather than saving the defaults over them.
  Prefs::DeleteKey(PrefKeys::KeyBindings);
  Prefs::Save();
  SetStatus("Every key and button is back to its default.");
  Show();
}

void BindingsView::Store() {
  Prefs::SetString(PrefKeys::KeyBindings, Input::BindingsJson());
  Prefs::Save();
}

void BindingsView::SetStatus(std::string text) {
  if (status_) status_->text = std::move(text);
}

// Rewrites every row, because a swap changes two of them and a moved wait must clear its old
// prompt.
void BindingsView::Show() {
  if (!panel_) return;
  auto set = [this](const std::string& path, std::string text) {
    if (Text* t = LabelAt(panel_, path)) t->text = std::move(text);
  };
  set("RowMove/KeyCell/Label", "W A S D / ARROWS");
  set("RowMove/PadCell/Label", "LEFT STICK / D-PAD");
  set("RowLook/KeyCell/Label", "RIGHT MOUSE DRAG");
  set("RowLook/PadCell/Label", "RIGHT STICK");
  for (size_t i = 0; i < kActionCount; ++i) {
    const Action a = static_cast<Action>(i);
    const std::string row = kRows[i];
    // waitingForPad_ keeps its last value after a wait ends, so it counts only together with
    // waiting_. At most one cell shows a prompt.
    const bool waitKey = waiting_ == a && !waitingForPad_, waitPad = waiting_ == a && waitingForPad_;
    set(row + "/KeyCell/Label", waitKey ? "PRESS A KEY" : KeyCaption::CaptionOf(a));
    set(row + "/PadCell/Label", waitPad ? "PRESS A BUTTON" : PadShown(Input::PadButtonFor(a)));
  }
}

void RegisterBindingsViewContent() {
  Content::RegisterComponent(
      "BindingsView", [](GameObject& go, const nlohmann::json&, ContentContext&) { go.AddComponent<BindingsView>(); });
}

}  // namespace k9
