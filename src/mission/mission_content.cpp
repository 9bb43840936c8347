// Content factories of the mission scene: the mission behaviours, the Visual of every drawn object, and the
// engine pieces the airport is made of (colliders, bodies, agents, the dog's controller), read from JSON.
// References are object paths resolved once the whole scene has been built; a component entry may say
// "enabled": false to start switched off.
#include <cstdio>

#include "mission/arrow_follow_target.h"
#include "mission/arrow_in_view.h"
#include "mission/bubble_fast_mine.h"
#include "mission/fade_overlay.h"
#include "mission/imageonoff.h"
#include "mission/intrectable_off.h"
#include "mission/level_manager.h"
#include "mission/levels_data.h"
#include "mission/look_at.h"
#include "mission/move_dog.h"
#include "mission/patrol.h"
#include "mission/player.h"
#include "mission/policeman_movement.h"
#include "mission/scent_trail.h"
#include "mission/traveller.h"
#include "mission/visual.h"
#include "platform/anim/animator.h"
#include "platform/character/character.h"
#include "platform/core/content.h"
#include "platform/input/input.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/physics.h"
#include "platform/render/camera_rigs.h"
#include "platform/ui/widgets.h"

namespace k9 {
namespace {

using json = nlohmann::json;

// "#rrggbb" → a colour; white (and a warning naming the value) when malformed.
Color ReadColor(const json& f, ContentContext& ctx, const std::string& owner) {
  std::string text = f.value("color", "#ffffff");
  unsigned r = 255, g = 255, b = 255;
  // The length test turns away short forms such as "#fff" and forms with alpha before anything is
  // scanned. A failed scan may already have written r or g, so the branch returns white itself
  // instead of using the three variables.
  if (text.size() != 7 || text[0] != '#' || std::sscanf(text.c_str() + 1, "%2x%2x%2x", &r, &g, &b) != 3) {
    ctx.Warn("Visual.color of " + owner + ": \"" + text + "\" is not #rrggbb; white is used");
    return Color::White();
  }
  // Each channel goes from 0..255 to 0..1 and alpha is fixed at 1: "#ff8000" scans as 255, 128, 0
  // and gives about (1, 0.5, 0, 1).
  return Color{r / 255.0f, g / 255.0f, b / 255.0f, 1};
}

// Can only switch a component off: a missing key or true leaves the state it was created with. The
// factories call it last, after the fields are set.
void ReadEnabled(Component& c, const json& f) {
  if (!f.value("enabled", true)) c.SetEnabled(false);
}

// The field binders below fill a raw pointer field or a Ref<> field alike (a Ref<T> is assigned from a T*).

// Binds an object reference field: `key` holds a path.
template <class C, class Field>
void RefObject(C* c, Field C::*field, const json& f, const char* key, ContentContext& ctx) {
  // A missing key or a JSON null means "no reference" and leaves the field at its default, without
  // a warning.
  if (!f.contains(key) || !f[key].is_string()) return;
  // The callback runs after the factory has returned, so it captures the component and the member
  // pointer by value and nothing of the JSON entry.
  ctx.Resolve(f[key].get<std::string>(), [c, field](GameObject* o) { c->*field = o; });
}

// As RefObject, for fields that hold a Transform: the path still names an object, and its
// transform is what gets stored, or null when there is no object.
template <class C, class Field>
void RefTransform(C* c, Field C::*field, const json& f, const char* key, ContentContext& ctx) {
  if (!f.contains(key) || !f[key].is_string()) return;
  ctx.Resolve(f[key].get<std::string>(),
              [c, field](GameObject* o) { c->*field = o ? &o->transform() : static_cast<Transform*>(nullptr); });
}

// Binds an array of paths so that item i of the JSON ends up at index i of the vector. Users index
// these lists by dog or mission, so a path that finds no object must keep its place as null and
// not shift the ones after it.
template <class C, class Item>
void RefList(C* c, std::vector<Item> C::*field, const json& f, const char* key, ContentContext& ctx) {
  // The vector gets its full size here, before any callback is queued, because the callbacks write
  // by index and do not grow it.
  if (!f.contains(key) || !f[key].is_array()) return;
  (c->*field).assign(f[key].size(), nullptr);
  // Every item has to be a string, since get<std::string> throws on any other JSON type, null
  // included.
  for (size_t i = 0; i < f[key].size(); ++i)
    ctx.Resolve(f[key][i].get<std::string>(), [c, field, i](GameObject* o) { (c->*field)[i] = o; });
}

// Binds a component reference, with the component type taken from the field itself. Without the
// key it looks on the entry's own object at once; with the key it waits for the named object and
// takes its component, or null if it has none. A key that is present must hold a string, as no
// type test comes first.
template <class C, class Field>
void RefComponent(C* c, Field C::*field, const json& f, const char* key, ContentContext& ctx, GameObject& self) {
  using T = HeldBy_t<Field>;
  if (!f.contains(key)) {
    c->*field = self.GetComponent<T>();  // the object's own (listed before this entry), when the entry names none
    return;
  }
  ctx.Resolve(f[key].get<std::string>(),
              [c, field](GameObject* o) { c->*field = o ? o->GetComponent<T>() : static_cast<T*>(nullptr); });
}

// Shared by the three collider shapes. Centre and friction fall back to the values the new
// collider already has, while a missing isTrigger always means a solid collider.
void ReadColliderBase(Collider& c, const json& f) {
  c.SetCenter(Content::ReadVec3(f.value("center", json()), c.center()));
  c.SetTrigger(f.value("isTrigger", false));
  c.SetFriction(f.value("friction", c.friction()));
}

// Each factory adds its component and then overwrites fields from the entry, mostly passing the
// field's present value as the fallback. The defaults therefore live in the component classes, and
// an entry lists just what differs.
void RegisterEngineParts() {
  Content::RegisterComponent("Visual", [](GameObject& go, const json& f, ContentContext& ctx) {
    auto* v = go.AddComponent<Visual>();
    v->kind = f.value("kind", "");
    // The component stays on the object even without a kind; the warning names the object so the
    // entry can be found.
    if (v->kind.empty()) ctx.Warn("Visual of " + go.name + " has no kind");
    v->size = Content::ReadVec3(f.value("size", json()), v->size);
    v->color = ReadColor(f, ctx, go.name);
    if (f.contains("variant")) {
      const json& n = f["variant"];
      // The range is tested on the 64-bit value before it is narrowed to int. 0 and 999 pass; -1,
      // 1000 and 2.0 do not (a number written with a decimal point is no integer to the JSON
      // library), and the field then keeps its default.
      if (n.is_number_integer() && n.get<int64_t>() >= 0 && n.get<int64_t>() < 1000)
        v->variant = static_cast<int>(n.get<int64_t>());
      else
        ctx.Warn("Visual.variant of " + go.name + ": " + n.dump() +
                 " is not a whole number from 0 to 999; one is "
                 "picked from the name");
    }
  });
  Content::RegisterComponent("BoxCollider", [](GameObject& go, const json& f, ContentContext&) {
    auto* c = go.AddComponent<BoxCollider>();
    ReadColliderBase(*c, f);
    c->SetSize(Content::ReadVec3(f.value("size", json()), c->size()));
    ReadEnabled(*c, f);
  });
  Content::RegisterComponent("SphereCollider", [](GameObject& go, const json& f, ContentContext&) {
    auto* c = go.AddComponent<SphereCollider>();
    ReadColliderBase(*c, f);
    c->SetRadius(f.value("radius", c->radius()));
    ReadEnabled(*c, f);
  });
  Content::RegisterComponent("CapsuleCollider", [](GameObject& go, const json& f, ContentContext&) {
    auto* c = go.AddComponent<CapsuleCollider>();
    ReadColliderBase(*c, f);
    c->SetRadius(f.value("radius", c->radius()));
    c->SetHeight(f.value("height", c->height()));
    c->SetDirection(f.value("direction", c->direction()));
    ReadEnabled(*c, f);
  });
  Content::RegisterComponent("RigidBody", [](GameObject& go, const json& f, ContentContext&) {
    auto* b = go.AddComponent<RigidBody>();
    b->mass = f.value("mass", b->mass);
    b->useGravity = f.value("useGravity", b->useGravity);
    b->isKinematic = f.value("isKinematic", b->isKinematic);
    // The entry offers a plain yes or no instead of the constraint mask; false or a missing key
    // leaves the body's constraints alone.
    if (f.value("freezeRotation", false)) b->constraints = FreezeRotation;
  });
  Content::RegisterComponent("NavAgent", [](GameObject& go, const json& f, ContentContext&) {
    auto* a = go.AddComponent<NavAgent>();
    a->speed = f.value("speed", a->speed);
    a->acceleration = f.value("acceleration", a->acceleration);
    a->angularSpeed = f.value("angularSpeed", a->angularSpeed);
    a->stoppingDistance = f.value("stoppingDistance", a->stoppingDistance);
    a->autoBraking = f.value("autoBraking", a->autoBraking);
    ReadEnabled(*a, f);
  });
  // The controller gets its input and camera drift as functions to call, so it needs no knowledge
  // of where either comes from.
  Content::RegisterComponent("ThirdPersonController", [](GameObject& go, const json& f, ContentContext& ctx) {
    auto* c = go.AddComponent<ThirdPersonController>();
    c->runSpeed = f.value("runSpeed", c->runSpeed);
    c->turnSpeed = f.value("turnSpeed", c->turnSpeed);
    c->acceleration = f.value("acceleration", c->acceleration);
    // The dog runs from the two virtual axes of the input module, whatever feeds them.
    c->axisSource = [] { return Vec2{Input::GetAxis("Horizontal"), Input::GetAxis("Vertical")}; };
    if (f.contains("camera") && f["camera"].is_string())
      ctx.Resolve(f["camera"].get<std::string>(), [c](GameObject* o) {
        // A path that finds no object passes null on, and the drift function below is then not set
        // either.
        c->SetCamera(o ? &o->transform() : nullptr);
        // The follow camera's own recentring must not steer the dog: the held stick's frame ignores it.
        Ref<FollowCamera> follow = o ? o->GetComponent<FollowCamera>() : nullptr;
        // The Ref is copied into the function and tested again on each call, so a follow camera
        // that is gone by then counts as a drift of 0. A camera object without a FollowCamera
        // leaves cameraDrift unset.
        if (follow) c->cameraDrift = [follow] { return follow ? follow->autoTurn() : 0.0f; };
      });
  });
}

// The names and keys here must match the JSON letter for letter, odd spellings included. A field
// key that does not match raises no error: the field just takes its fallback.
void RegisterBehaviours() {
  Content::RegisterComponent("LevelsData", [](GameObject& go, const json& f, ContentContext& ctx) {
    auto* d = go.AddComponent<LevelsData>();
    RefObject(d, &LevelsData::CriminalTarget, f, "CriminalTarget", ctx);
    RefObject(d, &LevelsData::ArrowTarget, f, "ArrowTarget", ctx);
    RefObject(d, &LevelsData::PoliceMan, f, "PoliceMan", ctx);
    RefObject(d, &LevelsData::StartCamera, f, "StartCamera", ctx);
    RefObject(d, &LevelsData::DogStartPoint, f, "DogStartPoint", ctx);
    // All five flags default to false, so a mission entry needs to list only those that are true
    // for it.
    d->IsPoliceManMoving = f.value("IsPoliceManMoving", false);
    d->IsSuspiciousManGetLevel = f.value("IsSuspiciousManGetLevel", false);
    d->IsBagPickLevel = f.value("IsBagPickLevel", false);
    d->IsHitLevel = f.value("IsHitLevel", false);
    d->IsAirplaneLevel = f.value("IsAirplaneLevel", false);
  });
  Content::RegisterComponent("LevelManager", [](GameObject& go, const json& f, ContentContext& ctx) {
    // Only the scene references are read. Level, CurrentDog and the two single dog objects have no
    // key here, being run-time state.
    auto* m = go.AddComponent<LevelManager>();
    RefObject(m, &LevelManager::DogControls, f, "DogControls", ctx);
    RefObject(m, &LevelManager::BlackIn, f, "BlackIn", ctx);
    RefObject(m, &LevelManager::BlackOut, f, "BlackOut", ctx);
    RefObject(m, &LevelManager::Arrow, f, "Arrow", ctx);
    RefList(m, &LevelManager::Dogs, f, "Dogs", ctx);
    RefList(m, &LevelManager::DogsForAirplaneLevels, f, "DogsForAirplaneLevels", ctx);
    RefList(m, &LevelManager::DummyDogs, f, "DummyDogs", ctx);
    RefList(m, &LevelManager::PoliceManTargets, f, "PoliceManTargets", ctx);
    RefList(m, &LevelManager::DogsCameras, f, "DogsCameras", ctx);
    RefList(m, &LevelManager::DogsCamerasForAirplaneLevels, f, "DogsCamerasForAirplaneLevels", ctx);
    RefList(m, &LevelManager::Levels, f, "Levels", ctx);
  });
  Content::RegisterComponent("Player", [](GameObject& go, const json& f, ContentContext& ctx) {
    auto* p = go.AddComponent<Player>();
    // With this key absent or spelled differently, RefComponent falls back to the player object's
    // own component, which must then be listed before the Player entry.
    RefComponent(p, &Player::DogAnimatior, f, "DogAnimatior", ctx, go);
    RefComponent(p, &Player::AttackButton, f, "AttackButton", ctx, go);
    RefComponent(p, &Player::BarkButton, f, "BarkButton", ctx, go);
    RefComponent(p, &Player::PickBagButton, f, "PickBagButton", ctx, go);
    RefObject(p, &Player::Bag, f, "Bag", ctx);
  });
  Content::RegisterComponent("Patrol", [](GameObject& go, const json& f, ContentContext& ctx) {
    auto* p = go.AddComponent<Patrol>();
    // value() returns a copy, and binding it to a const reference keeps that copy alive until the
    // factory ends. The callbacks outlive it, so they capture the index and not the list.
    const json& pts = f.value("points", json::array());
    // Sized first, as in RefList, to keep the walking order. A point that stays null gets no
    // destination in Patrol::GotoNextPoint, which still moves on to the next index.
    p->points.assign(pts.size(), nullptr);
    for (size_t i = 0; i < pts.size(); ++i)
      ctx.Resolve(pts[i].get<std::string>(), [p, i](GameObject* o) { p->points[i] = o ? &o->transform() : nullptr; });
    // Finds the agent only if its entry comes before this one; otherwise the field is null here
    // and Patrol::Start looks again.
    p->agent = go.GetComponent<NavAgent>();
    ReadEnabled(*p, f);
  });
  // Unlike Patrol, the points are coordinates and not object paths, so they are read at once.
  Content::RegisterComponent("Traveller", [](GameObject& go, const json& f, ContentContext& ctx) {
    auto* t = go.AddComponent<Traveller>();
    const json& pts = f.value("points", json::array());
    for (const auto& p : pts) {
      // A malformed point is dropped and the later ones move up: four points with a bad second one
      // give a route of three.
      if (!p.is_array() || p.size() != 3) {
        ctx.Warn("Traveller.points of " + go.name + ": " + p.dump() + " is not [x, y, z]; the point is left out");
        continue;
      }
      t->points.push_back(Content::ReadVec3(p, Vec3{0, 0, 0}));
    }
    // The class defaults are kept aside because the fields are overwritten before they are
    // checked.
    const float walk = t->speed, stand = t->pause;
    t->speed = f.value("speed", walk);
    t->pause = f.value("pause", stand);
    // Written as a negation so that a NaN would be refused too, which speed <= 0 would let
    // through. The warning spells out its number while the value restored is the class default, so
    // a change to one needs a change to the other.
    if (!(t->speed > 0)) {
      ctx.Warn("Traveller.speed of " + go.name + ": " + std::to_string(t->speed) + " is not above 0; 1.2 m/s is used");
      t->speed = walk;
    }
    // A pause of 0 is valid, unlike a speed of 0; only negative values are replaced.
    if (!(t->pause >= 0)) {
      ctx.Warn("Traveller.pause of " + go.name + ": " + std::to_string(t->pause) + " is below 0; 2 s is used");
      t->pause = stand;
    }
    if (f.contains("leader") && f["leader"].is_string()) {
      const std::string path = f["leader"].get<std::string>();
      // The path is copied because the local is gone when the callback runs. ctx is captured by
      // reference, so it has to live until the references are resolved. Waiting also lets a leader
      // be listed after its follower.
      ctx.Resolve(path, [t, path, &ctx](GameObject* o) {
        // The leader is null both when no object is found and when the object has no Traveller;
        // the warning below is for the second case alone.
        t->leader = o ? o->GetComponent<Traveller>() : nullptr;
        if (o && !t->leader)
          ctx.Warn("Traveller.leader of " + t->gameObject()->name + ": " + path + " is no traveller; he walks alone");
      });
    }
    ReadEnabled(*t, f);
  });
  Content::RegisterComponent("PolicemanMovement", [](GameObject& go, const json& f, ContentContext& ctx) {
    auto* p = go.AddComponent<PolicemanMovement>();
    p->speed = f.value("speed", p->speed);
    RefObject(p, &PolicemanMovement::Target, f, "Target", ctx);
    RefComponent(p, &PolicemanMovement::PoliceAnimator, f, "PoliceAnimator", ctx, go);
  });
  Content::RegisterComponent(
      "ArrowFollowTarget", [](GameObject& go, const json&, ContentContext&) { go.AddComponent<ArrowFollowTarget>(); });
  Content::RegisterComponent("FadeOverlay", [](GameObject& go, const json& f, ContentContext&) {
    auto* fade = go.AddComponent<FadeOverlay>();
    fade->from = f.value("from", fade->from);
    fade->to = f.value("to", fade->to);
    fade->duration = f.value("duration", fade->duration);
  });
  Content::RegisterComponent("LookAt", [](GameObject& go, const json&, ContentContext&) { go.AddComponent<LookAt>(); });
  Content::RegisterComponent("MoveDog", [](GameObject& go, const json& f, ContentContext& ctx) {
    auto* m = go.AddComponent<MoveDog>();
    RefTransform(m, &MoveDog::StartPoint, f, "StartPoint", ctx);
    RefTransform(m, &MoveDog::End, f, "End", ctx);
    // Without these two keys the component does nothing, since MoveDog::Update returns while Move
    // is false. Move true with Speed left at 0 holds the object at StartPoint whenever the two
    // points differ.
    m->Speed = f.value("Speed", 0.0f);
    m->Move = f.value("Move", false);
  });
  Content::RegisterComponent("BubbleFastMine",
                             [](GameObject& go, const json&, ContentContext&) { go.AddComponent<BubbleFastMine>(); });
  Content::RegisterComponent("imageonoff",
                             [](GameObject& go, const json&, ContentContext&) { go.AddComponent<imageonoff>(); });
  Content::RegisterComponent("IntrectableOff", [](GameObject& go, const json& f, ContentContext&) {
    go.AddComponent<IntrectableOff>()->prefname = f.value("prefname", "");
  });
  Content::RegisterComponent("ScentTrail", [](GameObject& go, const json& f, ContentContext& ctx) {
    auto* t = go.AddComponent<ScentTrail>();
    const float show = t->showSeconds, spacing = t->printSpacing;
    t->showSeconds = f.value("showSeconds", show);
    t->printSpacing = f.value("printSpacing", spacing);
    // Same pattern as in Traveller: exactly 1 passes, while 0.5 is reported and replaced by the
    // class default saved above.
    if (!(t->showSeconds >= 1)) {
      ctx.Warn("ScentTrail.showSeconds of " + go.name + ": " + std::to_string(t->showSeconds) +
               " is under 1; 4 s is used");
      t->showSeconds = show;
    }
    // The JSON number was converted to float when it was read, so an entry of 0.2 equals 0.2f and
    // passes.
    if (!(t->printSpacing >= 0.2f)) {
      ctx.Warn("ScentTrail.printSpacing of " + go.name + ": " + std::to_string(t->printSpacing) +
               " is under 0.2; 0.7 m is used");
      t->printSpacing = spacing;
    }
  });
  Content::RegisterComponent("ArrowInView", [](GameObject& go, const json& f, ContentContext&) {
    auto* a = go.AddComponent<ArrowInView>();
    a->ahead = f.value("ahead", a->ahead);
    a->below = f.value("below", a->below);
    a->scale = f.value("scale", a->scale);
  });
}

}  // namespace

// Has to run before a scene that uses these names is built. The order of the two calls does not
// matter, because they only register factories; what matters is the order of entries on an object,
// such as NavAgent before Patrol.
void RegisterMissionContent() {
  RegisterEngineParts();
  RegisterBehaviours();
}

}  // namespace k9
