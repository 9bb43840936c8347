// The art showcase: everything the game draws, in one view. The interface kit on the left and the corners uses
// the same style functions as the game's screens.
#include "art/showcase.h"

#include "art/airport.h"
#include "art/dogs.h"
#include "art/model_util.h"
#include "art/palette.h"
#include "art/people.h"
#include "art/props.h"
#include "platform/core/content.h"
#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/render_content.h"
#include "platform/render/renderer.h"
#include "platform/render/ui_style.h"
#include "platform/ui/minimap.h"
#include "platform/ui/ui.h"

namespace k9::art {
namespace {

namespace st = ui_style;

// Draws the interface kit over the showcase while enabled.
class ShowcaseKit : public Component {
 public:
  // Draw captures nothing, so the renderer's callback holds no pointer to this component. Without
  // a current renderer overlay_ stays 0 and nothing is drawn.
  void OnEnable() override {
    if (Renderer* r = Renderer::Current()) overlay_ = r->AddOverlay([](UiPainter& p) { Draw(p); }, 10);
  }
  // Clearing the handle makes a second call do nothing, which matters because the destructor calls
  // this again after an ordinary disable.
  void OnDisable() override {
    if (Renderer* r = Renderer::Current(); r && overlay_) r->RemoveOverlay(overlay_);
    overlay_ = 0;
  }
  // Covers destruction without a disable first, so the overlay does not outlive the component that
  // registered it.
  ~ShowcaseKit() override { OnDisable(); }

  // Paints fixed sample values with no state of its own. Most positions are offsets from `panel`,
  // so moving that rectangle moves the whole left column, while the plates and the story card have
  // their own coordinates.
  static void Draw(UiPainter& p) {
    const st::Palette& c = st::Colors();
    // Left column: a panel with the dog's stats, buttons in their three looks, a slider.
    UiRect panel{24, 96, 300, 600};
    st::Panel(p, panel);
    p.Text("Dog Garage", {panel.x, panel.y + 14, panel.w, 40}, 28, c.ink, HAlign::Center, VAlign::Middle,
           FontStyle::Bold);
    // The three arrays run in parallel: index i gives one row's label, fill and colour, so a new
    // stat needs an entry in each and a higher loop bound.
    const char* stats[] = {"Speed", "Power", "Sniffing"};
    const float values[] = {0.6f, 0.5f, 0.45f};
    const Vec4 colors[] = {c.primary, c.danger, c.success};
    for (int i = 0; i < 3; ++i) {
      float y = panel.y + 70 + 44.0f * static_cast<float>(i);
      p.Text(stats[i], {panel.x + 22, y, 100, 22}, 17, c.inkSoft, HAlign::Left, VAlign::Middle);
      st::FillBar(p, {panel.x + 120, y + 3, 156, 16}, values[i], colors[i]);
    }
    // The buttons and plates take the icon by address, so each needs a named variable rather than
    // a bare enum value.
    const Icon play = Icon::Play, lock = Icon::Lock, coin = Icon::Coin;
    // The buttons are 58 tall and start 72 apart (210, 282, 354), which leaves a gap of 14 between
    // them.
    st::Button(p, {panel.x + 24, panel.y + 210, 252, 58}, "PLAY", st::State::Normal, c.success, &play);
    st::Button(p, {panel.x + 24, panel.y + 282, 252, 58}, "15000", st::State::Pressed, c.accent, &coin);
    st::Button(p, {panel.x + 24, panel.y + 354, 252, 58}, "LOCKED", st::State::Disabled, c.primary, &lock);
    p.Text("Music", {panel.x + 22, panel.y + 428, 100, 24}, 17, c.inkSoft, HAlign::Left, VAlign::Middle);
    st::Slider(p, {panel.x + 100, panel.y + 428, 176, 24}, 0.7f, st::State::Normal);
    p.Text("Sound", {panel.x + 22, panel.y + 466, 100, 24}, 17, c.inkSoft, HAlign::Left, VAlign::Middle);
    st::Slider(p, {panel.x + 100, panel.y + 466, 176, 24}, 0.35f, st::State::Pressed);
    // The icon set.
    const Icon icons[] = {Icon::Home,  Icon::Restart, Icon::Next, Icon::Pause, Icon::Settings, Icon::Sound,
                          Icon::Music, Icon::Star,    Icon::Shop, Icon::Video, Icon::Timer,    Icon::Close};
    for (int i = 0; i < 12; ++i) {
      // Six icons to a row in cells of 44. The integer division picks the row before the cast: i =
      // 7 gives column 1, row 1, so x = 24 + 22 + 44 = 90 and y = 96 + 510 + 44 = 650.
      float x = panel.x + 22 + 44.0f * static_cast<float>(i % 6), y = panel.y + 510 + 44.0f * static_cast<float>(i / 6);
      // The circle is 38 across in a 44 cell, so neighbours stay 6 apart. The icon's 22 square
      // starts 7 in, which puts its middle on the circle's centre at 18.
      p.Circle({x + 18, y + 18}, 19, i % 3 == 0 ? c.primary : (i % 3 == 1 ? c.accent : c.success));
      p.DrawIcon(icons[i], {x + 7, y + 7, 22, 22}, {1, 1, 1, 1});
    }
    // Top: cash and the countdown as HUD plates; a mission story card.
    const Icon timer = Icon::Timer;
    st::HudPlate(p, {540, 18, 200, 52}, "01:45", 30, &timer);
    st::HudPlate(p, {24, 18, 200, 52}, "25000", 26, &coin);
    UiRect story{360, 88, 560, 84};
    p.Panel(story, {1, 1, 1, 0.92f}, {0.93f, 0.95f, 0.99f, 0.92f}, 18, {1, 1, 1, 1}, 2, 12);
    p.Text("Mission 1: a thief grabbed a bag in the check-in hall. Catch him before he reaches the street!",
           story.Inset(14), 18, c.ink, HAlign::Left, VAlign::Middle, FontStyle::Regular, true);
  }

 private:
  // The renderer's handle for the overlay; 0 means none is registered.
  int overlay_ = 0;
};

// A UI element under `parent`: anchored at `anchor` (0..1 of the parent), at `position` from it, of `size`.
GameObject* Element(Transform* parent, std::string_view name, Vec2 anchor, Vec2 position, Vec2 size) {
  GameObject* o = GameObject::Create(name, parent);
  auto* e = o->AddComponent<UIElement>();
  // Both anchors sit on one point, so the element's extent comes from `size` and not from a span
  // between two anchors.
  e->anchorMin = e->anchorMax = anchor;
  e->size = size;
  o->transform().SetLocalPosition(Vec3(position, 0));
  return o;
}

// Returns the component so that a caller can go on to set more on it, as BuildHud does for the
// radial fill.
Image* AddImage(GameObject* o, std::string sprite, Color color) {
  auto* img = o->AddComponent<Image>();
  img->sprite = std::move(sprite);
  img->color = color;
  return img;
}

// Anchored to the parent's (1, 0) corner, so `at` needs a negative x and a positive y to bring the
// button inward. The icon is a child at half the button's size and moves with it.
void ActionButton(Transform* canvas, std::string_view name, Vec2 at, float size, Color color, const char* icon,
                  bool interactable) {
  GameObject* b = Element(canvas, name, {1, 0}, at, {size, size});
  AddImage(b, "round", color);
  b->AddComponent<Button>()->interactable = interactable;
  GameObject* i = Element(&b->transform(), "Icon", {0.5f, 0.5f}, {0, 2}, {size * 0.5f, size * 0.5f});
  AddImage(i, icon, Color::White());
  // The icon covers the middle of the button; as a raycast target it could take the pointer hits
  // meant for the button under it.
  i->GetComponent<UIElement>()->raycastTarget = false;
}

// `player` must already exist, since the minimap is given its transform here.
void BuildHud(Transform* p, GameObject* player) {
  GameObject* canvasObject = GameObject::Create("HudCanvas", p);
  canvasObject->AddComponent<Canvas>();
  Transform* canvas = &canvasObject->transform();
  ActionButton(canvas, "AttackButton", {-80, 80}, 96, {0.9f, 0.3f, 0.25f, 1}, "icon_attack", true);
  ActionButton(canvas, "BarkButton", {-190, 60}, 78, {0.18f, 0.44f, 0.78f, 1}, "icon_bark", true);
  ActionButton(canvas, "PickBagButton", {-100, 190}, 78, {0.24f, 0.68f, 0.42f, 1}, "icon_pickbag", false);
  // A sibling of BarkButton, not its child: it lies over the button only because the two positions
  // nearly match (-190, 62 against -190, 60). Move both together.
  GameObject* cool = Element(canvas, "BarkCooldown", {1, 0}, {-190, 62}, {70, 70});
  Image* fill = AddImage(cool, "round", {1, 1, 1, 0.35f});
  fill->fillMethod = FillMethod::Radial360;
  // A fixed sample: the sweep is set to 40 percent so that a still picture shows a cooldown partly
  // run.
  fill->fillAmount = 0.4f;
  GameObject* map = Element(canvas, "Minimap", {1, 1}, {-116, -116}, {196, 196});
  auto* minimap = map->AddComponent<Minimap>();
  minimap->worldRadius = 30.0f;
  minimap->SetPlayer(&player->transform());
  GameObject* label = Element(canvas, "SceneTitle", {0.5f, 0}, {150, 26}, {520, 40});
  auto* text = label->AddComponent<Text>();
  text->text = "Airport K9 art showcase";
  text->fontSize = 22;
  text->bold = true;
  text->color = {1, 1, 1, 0.9f};
}

// Builds everything under one root object. The order matters in two places: the bag is made before
// the fourth dog's rig receives it, and the dogs before the interface, whose minimap follows the
// first one.
void BuildShowcase() {
  GameObject* root = GameObject::Create("Showcase");
  Transform* p = &root->transform();
  AddDaylight(p);
  // The stage stands on the apron, the airliner broadside behind it and the terminal's gates to the right.
  GameObject* airport = BuildAirport(p);
  airport->transform().SetLocalPosition(Vec3(100.0f, 0, 30.0f));
  airport->transform().SetLocalRotation(EulerDegrees(0, -90, 0));

  GameObject* cam = GameObject::Create("ShowcaseCamera", p);
  cam->transform().SetLocalPosition(Vec3(0.2f, 3.3f, -12.5f));
  // The position must be set first, because the direction to the target is worked out from where
  // the camera stands.
  cam->transform().LookAt(Vec3(0.2f, 1.1f, 1.5f));
  auto* camera = cam->AddComponent<Camera>();
  camera->fieldOfView = 46.0f;

  // Dogs, front row: run, bark, attack, pick-up with a bag in the mouth.
  GameObject* dogs[4];
  // Model ids run from 1 while the array runs from 0, so dogs[0] is dog 1. The x positions are
  // -1.35, 0.10, 1.55 and 3.00.
  for (int i = 0; i < 4; ++i) {
    dogs[i] = BuildDog(i + 1, p, "Dog" + std::to_string(i + 1));
    dogs[i]->transform().SetLocalPosition(Vec3(-1.35f + 1.45f * static_cast<float>(i), 0, -6.9f));
    dogs[i]->transform().SetLocalRotation(EulerDegrees(0, i % 2 ? -120.0f : -60.0f, 0));
    auto* rig = dogs[i]->GetComponent<DogRig>();
    // The dogs are placed once and not moved here, so a measured speed would show no run; with
    // measuring off, the speed assigned below drives the pose.
    rig->measureSpeed = false;
    rig->poseTime = 0.12f;
  }
  dogs[0]->GetComponent<DogRig>()->speed = 7.0f;
  dogs[1]->GetComponent<DogRig>()->bark = true;
  dogs[2]->GetComponent<DogRig>()->attack = true;
  auto* pick = dogs[3]->GetComponent<DogRig>();
  pick->pickBag = true;
  // The bag is parented to the stage, not to the dog, and starts at the origin; the link to the
  // dog is the rig's `carried` field.
  GameObject* bag = PlaceProp(Prop::Duffel, p, {0, 0, 0}, 0, "Bag");
  bag->GetComponent<MeshRenderer>()->tint = pal::red;
  bag->transform().SetLocalScale(Vec3(0.6f));
  pick->carried = bag;
  auto* bagMarker = bag->AddComponent<MinimapMarker>();
  bagMarker->icon = "icon_bag";
  bagMarker->color = {0.95f, 0.7f, 0.1f, 1};
  bagMarker->SetOn(true);

  // People, middle row.
  struct Pose {
    PersonKind kind;
    int variant;
    float speed;
    bool busted, aim;
    float yaw;
  };
  // The order sets the place in the row, left to right, and entry 0 is also the one marked on the
  // minimap. The loop below has the count 8 written in, so change both together.
  const Pose poses[] = {
      {PersonKind::Criminal, 0, 4.0f, false, false, -70}, {PersonKind::Criminal, 0, 0, true, false, 200},
      {PersonKind::Hijacker, 0, 0, true, false, 160},     {PersonKind::Officer, 0, 0, false, true, -160},
      {PersonKind::Officer, 1, 1.4f, false, false, -150}, {PersonKind::Traveller, 3, 1.3f, false, false, 150},
      {PersonKind::Traveller, 7, 0, false, false, 190},   {PersonKind::Traveller, 12, 1.2f, false, false, -120}};
  for (int i = 0; i < 8; ++i) {
    GameObject* o = BuildPerson(poses[i].kind, poses[i].variant, p, "Person");
    // x runs from -2.9 to 5.5 in steps of 1.2, and every second person stands 0.3 further back so
    // the row is staggered.
    o->transform().SetLocalPosition(
        Vec3(-2.9f + 1.2f * static_cast<float>(i), 0, -2.6f + 0.3f * static_cast<float>(i % 2)));
    o->transform().SetLocalRotation(EulerDegrees(0, poses[i].yaw, 0));
    auto* rig = o->GetComponent<PersonRig>();
    rig->measureSpeed = false;
    // Pose times run from 0.3 to 1.0, so people with similar movement are not caught at the same
    // moment of it.
    rig->poseTime = 0.3f + 0.1f * static_cast<float>(i);
    rig->forcedSpeed = poses[i].speed;
    rig->busted = poses[i].busted;
    rig->aim = poses[i].aim;
    if (i == 0) {
      auto* m = o->AddComponent<MinimapMarker>();
      m->icon = "icon_person";
      m->SetOn(true);
    }
  }

  // Props, back rows.
  struct Placed {
    Prop prop;
    Vec3 at;
    float yaw;
  };
  const Placed props[] = {
      {Prop::CheckInDesk, {-4.6f, 0, 3.2f}, 200},
      {Prop::QueueBarrier, {-2.0f, 0, 1.2f}, 10},
      {Prop::MetalDetector, {0.2f, 0, 3.0f}, 180},
      {Prop::BeltScanner, {2.4f, 0, 3.4f}, 90},
      {Prop::SeatRow, {5.6f, 0, 2.0f}, 200},
      {Prop::Trolley, {-5.2f, 0, 0.6f}, 150},
      {Prop::Planter, {-6.4f, 0, 5.0f}, 0},
      {Prop::Pillar, {7.8f, 0, 5.5f}, 0},
      {Prop::Carousel, {-5.0f, 0, 9.0f}, 15},
      {Prop::BaggageCart, {4.4f, 0, 8.0f}, 100},
      {Prop::Car, {10.0f, 0, 10.0f}, 150},
      {Prop::ShopFront, {-10.5f, 0, 11.0f}, 160},
      {Prop::DepartureBoard, {-8.0f, 0, 12.0f}, 160},
      {Prop::Bench, {3.2f, 0, 0.4f}, 200},
      {Prop::Cone, {6.2f, 0, -1.0f}, 0},
      {Prop::Cone, {6.8f, 0, -0.6f}, 0},
      {Prop::Tug, {9.5f, 0, 4.5f}, 220},
      {Prop::AirStairs, {-12.0f, 0, 20.0f}, 120},
  };
  for (const Placed& pl : props) PlaceProp(pl.prop, p, pl.at, pl.yaw);
  static const Vec4 bagColors[] = {pal::red, pal::seatBlue, pal::signYellow, pal::signGreen, Hex(0x7B5EA7)};
  // Paired by index with bagColors: the two suitcases at either end share a mesh and differ in
  // tint.
  const Prop bags[] = {Prop::Suitcase, Prop::SuitcaseTall, Prop::Duffel, Prop::Backpack, Prop::Suitcase};
  for (int i = 0; i < 5; ++i) {
    GameObject* b =
        PlaceProp(bags[i], p, {-1.2f + 0.55f * static_cast<float>(i), 0, 0.2f}, 20.0f * static_cast<float>(i) + 170);
    b->GetComponent<MeshRenderer>()->tint = bagColors[i];
  }
  // Three cases raised 0.6 m round the baggage cart at (4.4, 0, 8.0), turned by the same 100
  // degrees as the cart. Their colours are entries 2, 3 and 4 of bagColors; the remainder keeps
  // the index inside the five.
  for (int i = 0; i < 3; ++i) {
    GameObject* b = PlaceProp(Prop::Suitcase, p,
                              {4.0f + 0.5f * static_cast<float>(i), 0.6f, 7.6f + 0.4f * static_cast<float>(i)}, 100);
    b->GetComponent<MeshRenderer>()->tint = bagColors[(i + 2) % 5];
  }
  // The interface kit: painted by the style functions, and real interface elements (the action buttons with a
  // radial cooldown, the minimap following the first dog) drawn from the UI model.
  GameObject* hud = GameObject::Create("ShowcaseInterface", p);
  hud->AddComponent<ShowcaseKit>();
  // The canvas goes under the stage root, beside the ShowcaseInterface object rather than inside
  // it.
  BuildHud(p, dogs[0]);
}

}  // namespace

// Ties content names to the builders. The callbacks build nothing at registration: each runs when
// its component or scene is created, and builds onto the object it is handed.
void RegisterArt(Engine& engine) {
  RegisterRenderContent();
  Content::RegisterComponent("ArtProp", [](GameObject& o, const nlohmann::json& f, ContentContext& ctx) {
    Prop prop = PropFromName(f.value("prop", ""));
    // Prop::Count is the "not found" value and has no mesh, so the callback must leave before the
    // lookups below.
    if (prop == Prop::Count) {
      ctx.Warn("ArtProp: unknown prop \"" + f.value("prop", "") + "\"; nothing drawn");
      return;
    }
    // The renderer goes on the content object itself, whereas dogs and people are built as a child
    // named "Model".
    auto* r = o.AddComponent<MeshRenderer>(PropMesh(prop), PropMaterial(prop));
    // Content gives three colour channels; alpha is fixed at 1, and white is the fallback, which
    // leaves the vertex colours as they are.
    if (f.contains("tint")) r->tint = Vec4(Content::ReadVec3(f["tint"], Vec3(1)), 1);
  });
  Content::RegisterComponent("ArtDog", [](GameObject& o, const nlohmann::json& f, ContentContext&) {
    BuildDog(f.value("dog", 1), &o.transform(), "Model");
  });
  Content::RegisterComponent("ArtPerson", [](GameObject& o, const nlohmann::json& f, ContentContext& ctx) {
    const std::string kind = f.value("kind", "Traveller");
    // Starting from Traveller means an unknown kind still yields a person; the last branch only
    // adds the warning.
    PersonKind k = PersonKind::Traveller;
    if (kind == "Criminal")
      k = PersonKind::Criminal;
    else if (kind == "Hijacker")
      k = PersonKind::Hijacker;
    else if (kind == "Officer")
      k = PersonKind::Officer;
    else if (kind != "Traveller")
      ctx.Warn("ArtPerson: unknown kind \"" + kind + "\"; a traveller is used");
    BuildPerson(k, f.value("variant", 0), &o.transform(), "Model");
  });
  Content::RegisterComponent(
      "ArtAirport", [](GameObject& o, const nlohmann::json&, ContentContext&) { BuildAirport(&o.transform()); });
  Content::RegisterComponent(
      "ArtCabin", [](GameObject& o, const nlohmann::json&, ContentContext&) { BuildCabin(&o.transform(), Vec3(0)); });
  Content::RegisterComponent(
      "ArtDaylight", [](GameObject& o, const nlohmann::json&, ContentContext&) { AddDaylight(&o.transform()); });
  // The stage is built in code, so the SceneBuilder argument goes unused.
  engine.RegisterScene(kShowcaseScene, [](SceneBuilder&) { BuildShowcase(); });
}

}  // namespace k9::art
