#include "platform/input/controls.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/core/content.h"
#include "platform/core/game_object.h"
#include "platform/core/settings.h"
#include "platform/input/input_state.h"
#include "platform/ui/fonts.h"
#include "platform/ui/ui.h"

namespace k9 {
namespace {
constexpr float kDegrees = 57.29578f;

Vec2 CentreOf(const Component& c) {
  const UIElement* e = c.GetComponent<UIElement>();
  return e ? e->CanvasRect().center() : Vec2{0, 0};
}
float UnitsPerCanvas(const Component& c) {
  const UIElement* e = c.GetComponent<UIElement>();
  Vec2 s = e ? e->WorldScale() : Vec2{1, 1};
  return std::max(1e-4f, std::abs(s.x));
}
}  // namespace

// --- Touch joystick --------------------------------------------------------------------------------------------

void TouchJoystick::Set(Vec2 v) {
  float len = glm::length(v);
  if (len > 1) v /= len, len = 1;
  if (len < deadZone) v = {0, 0};
  value_ = v;
  Input::detail::SetContribution(this, v);
  if (UIElement* k = knob.get()) {
    const Vec3 at = k->transform()->localPosition();
    k->transform()->SetLocalPosition({v.x * radius, v.y * radius, at.z});
  }
}

bool TouchJoystick::OnPointerDown(const PointerEvent& e) {
  OnDrag(e);
  return true;
}

void TouchJoystick::OnDrag(const PointerEvent& e) {
  float r = std::max(1.0f, radius * UnitsPerCanvas(*this));
  Set((e.position - CentreOf(*this)) / r);
}

void TouchJoystick::OnPointerUp(const PointerEvent&, bool) { Set({0, 0}); }
void TouchJoystick::OnDisable() { Set({0, 0}); }

// --- Arrow buttons ---------------------------------------------------------------------------------------------

bool AxisButton::OnPointerDown(const PointerEvent&) {
  held_ = true;
  Input::detail::SetContribution(this, direction);
  return true;
}

void AxisButton::OnPointerUp(const PointerEvent&, bool) {
  held_ = false;
  Input::detail::SetContribution(this, {0, 0});
}

void AxisButton::OnDisable() {
  held_ = false;
  Input::detail::SetContribution(this, {0, 0});
}

// --- Steering wheel --------------------------------------------------------------------------------------------

bool SteeringWheel::OnPointerDown(const PointerEvent& e) {
  Vec2 d = e.position - CentreOf(*this);
  grabAngle_ = std::atan2(d.y, d.x) * kDegrees;
  startAngle_ = angle_;
  Input::detail::SetContribution(this, Vec2{angle_ / std::max(1.0f, maxAngle), 1});
  return true;
}

void SteeringWheel::OnDrag(const PointerEvent& e) {
  Vec2 d = e.position - CentreOf(*this);
  if (glm::length(d) < 1) return;  // at the very centre the angle means nothing
  float now = std::atan2(d.y, d.x) * kDegrees;
  float turn = std::remainder(now - grabAngle_, 360.0f);  // counter-clockwise positive
  angle_ = std::clamp(startAngle_ - turn, -maxAngle, maxAngle);
  if (transform()) transform()->SetLocalRotation(EulerDegrees(0, 0, -angle_));
  Input::detail::SetContribution(this, Vec2{angle_ / std::max(1.0f, maxAngle), 1});
}

void SteeringWheel::OnPointerUp(const PointerEvent&, bool) { OnDisable(); }

void SteeringWheel::OnDisable() {
  angle_ = 0;
  if (transform()) transform()->SetLocalRotation(kIdentity);
  Input::detail::SetContribution(this, {0, 0});
}

// --- Tilt ------------------------------------------------------------------------------------------------------

void TiltControl::Update() {
  Vec2 v = Input::detail::RightStick();
  if (v == Vec2{0, 0} && Input::detail::RightMouseHeld()) {
    if (auto px = Input::MousePixels()) {
      Vec2 half = UI::ScreenSize() * 0.5f;
      Vec2 off = (*px - half) / (half * std::max(0.05f, fullTilt));
      v = Vec2{off.x, -off.y};  // the window's y runs down
    }
  }
  Input::SetAxisSource(AxisSource::Tilt, v);
}

void TiltControl::OnDisable() { Input::SetAxisSource(AxisSource::Tilt, {0, 0}); }

// --- Scheme switch ---------------------------------------------------------------------------------------------

void OnScreenControls::Apply() {
  shown_ = Input::controlScheme();
  visible_ = OnScreenControlsShown();
  applied_ = true;
  auto show = [](const Ref<GameObject>& o, bool on) {
    if (GameObject* go = o.get()) go->SetActive(on);
  };
  show(joystick, visible_ && shown_ == ControlScheme::Joystick);
  show(arrowButtons, visible_ && shown_ == ControlScheme::ArrowButtons);
  show(steeringWheel, visible_ && shown_ == ControlScheme::SteeringWheel);
  // Tilt draws nothing and steers from the pad's right stick too, so it stays with its scheme.
  show(tilt, shown_ == ControlScheme::Tilt);
}

void OnScreenControls::Update() {
  if (!applied_ || Input::controlScheme() != shown_ || OnScreenControlsShown() != visible_) Apply();
}

// --- Key captions ----------------------------------------------------------------------------------------------

std::string KeyCaption::CaptionOf(Action a) {
  auto shown = [](Key k) -> std::string {
    switch (k) {
      case Key::Escape:
        return "ESC";
      case Key::LCtrl:
        return "L-CTRL";
      case Key::RCtrl:
        return "R-CTRL";
      case Key::LShift:
        return "L-SHIFT";
      case Key::RShift:
        return "R-SHIFT";
      case Key::LAlt:
        return "L-ALT";
      case Key::RAlt:
        return "R-ALT";
      default:
        break;
    }
    std::string name = Input::KeyName(k);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
  };
  std::string caption;
  std::vector<Key> keys = Input::KeysFor(a);
  for (size_t i = 0; i < keys.size() && i < 2; ++i) caption += (i ? " / " : "") + shown(keys[i]);
  return caption;
}

std::string KeyCaption::PadGlyph(PadButton b, PadFamily family, bool symbols) {
  const size_t f = static_cast<size_t>(family);  // Generic, Xbox, PlayStation, Nintendo
  auto pick = [f](const char* generic, const char* xbox, const char* playStation, const char* nintendo) {
    const char* names[] = {generic, xbox, playStation, nintendo};
    return std::string(names[f]);
  };
  switch (b) {
    case PadButton::A:  // bottom
      return pick("A", "A", symbols ? "\u00D7" : "CROSS", "B");
    case PadButton::B:  // right
      return pick("B", "B", symbols ? "\u25CB" : "CIRCLE", "A");
    case PadButton::X:  // left
      return pick("X", "X", symbols ? "\u25A1" : "SQUARE", "Y");
    case PadButton::Y:  // top
      return pick("Y", "Y", symbols ? "\u25B3" : "TRIANGLE", "X");
    case PadButton::Back:
      return pick("BACK", "VIEW", "SHARE", "-");
    case PadButton::Start:
      return pick("START", "MENU", "OPTIONS", "+");
    case PadButton::DpUp:
      return "D-PAD UP";
    case PadButton::DpDown:
      return "D-PAD DOWN";
    case PadButton::DpLeft:
      return "D-PAD LEFT";
    case PadButton::DpRight:
      return "D-PAD RIGHT";
    case PadButton::LeftShoulder:
      return pick("LB", "LB", "L1", "L");
    case PadButton::RightShoulder:
      return pick("RB", "RB", "R1", "R");
    case PadButton::Count:
      break;
  }
  return "";
}

bool KeyCaption::SymbolsDrawn() {
  static const bool drawn = [] {
    std::optional<std::filesystem::path> font = UI::FindFont("DejaVuSans");
    return font && font->filename().string().starts_with("DejaVuSans");
  }();
  return drawn;
}

std::string KeyCaption::PromptOf(Action a) {
  switch (Input::LastDevice()) {
    case InputDevice::Keyboard:
      return CaptionOf(a);
    case InputDevice::Gamepad:
      return PadGlyph(Input::PadButtonFor(a), Input::PadFamilyInUse(), SymbolsDrawn());
    case InputDevice::Touch:
      break;
  }
  return "";
}

bool OnScreenControlsShown() { return Settings::Current().IsPhone() || Input::LastDevice() == InputDevice::Touch; }

void KeyCaption::Awake() {
  if (Settings::Current().IsPhone()) {
    gameObject()->SetActive(false);
    return;
  }
  Update();
}

// Rebuilt only when the device, the pad's family or a binding changed: no allocation in a steady frame.
void KeyCaption::Update() {
  Text* t = GetComponent<Text>();
  if (!t) return;
  const Shown now{Input::LastDevice(), Input::PadFamilyInUse(), Input::BindingsVersion()};
  if (shown_ && *shown_ == now) return;
  shown_ = now;
  t->text = PromptOf(action);
}

void RegisterInputContent() {
  using Json = nlohmann::json;
  auto element = [](GameObject& go, const Json& f) {
    // The control's rectangle, when the entry gives one and no UI entry made it.
    if (!go.GetComponent<UIElement>()) go.AddComponent<UIElement>();
    UIElement* e = go.GetComponent<UIElement>();
    if (f.contains("size") && f["size"].is_array() && f["size"].size() == 2)
      e->size = Vec2{f["size"][0].get<float>(), f["size"][1].get<float>()};
  };
  Content::RegisterComponent("TouchJoystick", [element](GameObject& go, const Json& f, ContentContext& ctx) {
    element(go, f);
    auto* j = go.AddComponent<TouchJoystick>();
    j->radius = f.value("radius", j->radius);
    j->deadZone = f.value("deadZone", j->deadZone);
    Ref<TouchJoystick> ref(j);
    if (f.contains("knob") && f["knob"].is_string())
      ctx.Resolve(f["knob"].get<std::string>(), [ref](GameObject* o) {
        if (ref && o) ref->knob = Ref<UIElement>(o->GetComponent<UIElement>());
      });
  });
  Content::RegisterComponent("AxisButton", [element](GameObject& go, const Json& f, ContentContext&) {
    element(go, f);
    auto* b = go.AddComponent<AxisButton>();
    if (f.contains("direction") && f["direction"].is_array() && f["direction"].size() == 2)
      b->direction = Vec2{f["direction"][0].get<float>(), f["direction"][1].get<float>()};
  });
  Content::RegisterComponent("SteeringWheel", [element](GameObject& go, const Json& f, ContentContext&) {
    element(go, f);
    auto* w = go.AddComponent<SteeringWheel>();
    w->maxAngle = f.value("maxAngle", w->maxAngle);
  });
  Content::RegisterComponent("TiltControl", [](GameObject& go, const Json& f, ContentContext&) {
    auto* t = go.AddComponent<TiltControl>();
    t->fullTilt = f.value("fullTilt", t->fullTilt);
  });
  Content::RegisterComponent("KeyCaption", [](GameObject& go, const Json& f, ContentContext& ctx) {
    auto* k = go.AddComponent<KeyCaption>();
    const std::string name = f.value("action", "");
    if (auto a = Input::ActionFromName(name))
      k->action = *a;
    else
      ctx.Warn("KeyCaption of " + go.name + ": no action named \"" + name + "\"");
  });
  Content::RegisterComponent("OnScreenControls", [](GameObject& go, const Json& f, ContentContext& ctx) {
    auto* c = go.AddComponent<OnScreenControls>();
    Ref<OnScreenControls> ref(c);
    auto bind = [&](const char* key, Ref<GameObject> OnScreenControls::*field) {
      if (f.contains(key) && f[key].is_string())
        ctx.Resolve(f[key].get<std::string>(), [ref, field](GameObject* o) {
          if (ref) (*ref).*field = Ref<GameObject>(o);
        });
    };
    bind("joystick", &OnScreenControls::joystick);
    bind("arrowButtons", &OnScreenControls::arrowButtons);
    bind("steeringWheel", &OnScreenControls::steeringWheel);
    bind("tilt", &OnScreenControls::tilt);
  });
}

}  // namespace k9
