#include "mission/scent_trail.h"

#include <algorithm>
#include <cmath>

#include "art/visual_bridge.h"
#include "game/game_manager.h"
#include "game/pref_keys.h"
#include "mission/player.h"
#include "mission/visual.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/nav/nav_mesh.h"
#include "platform/prefs/prefs.h"
#include "platform/render/renderer.h"
#include "platform/trace/trace.h"
#include "platform/ui/minimap.h"

namespace k9 {
namespace {

constexpr float kFirstPrint = 0.8f;   // metres ahead of the dog: the first print is not under its paws
constexpr float kPawSide = 0.11f;     // metres left or right of the route, alternating
constexpr float kFadeSeconds = 1.0f;  // the last second of a sniff fades the prints out
constexpr float kDimFrom = 6.0f;      // prints this far along the route show in full...
constexpr float kDimTo = 36.0f;       // ...and from here on at kFarAlpha: the way ahead reads first
constexpr float kFarAlpha = 0.35f;
constexpr float kSnapReach = 0.5f;  // metres a print may be moved to lie on the walkable floor
constexpr size_t kMaxPrints = 160;  // 112 m of route at the usual spacing; farther is left to the map

Vec3 Flat(Vec3 v) {
  v.y = 0;
  const float len = glm::length(v);
  return len > 1e-4f ? v / len : Vec3{0, 0, 1};
}

}  // namespace

void ScentTrail::Awake() { instance_.Claim(this, SingletonRule::TakeLast); }

void ScentTrail::Start() { alwaysOn = Prefs::GetInt(PrefKeys::AlwaysScentTrail, 0) != 0; }

void ScentTrail::OnDisable() { Clear(); }

void ScentTrail::Clear() {
  GlowOn(nullptr);
  prints_.clear();
  laid_.clear();
  laidOut_ = false;
  route_.clear();
  planned_ = nullptr;
  DrawPrints();
  if (Minimap* map = Minimap::Instance()) map->ClearRoute();
}

bool ScentTrail::PlayOn() const {
  const Player* dog = Player::Instance();
  if (!dog || !dog->isActiveAndEnabled() || !dog->Target) return false;
  const GameManager* gm = GameManager::Instance();
  return !(gm && gm->IsGameEnded);
}

float ScentTrail::Strength() const {
  if (alwaysOn) return 1.0f;
  return std::clamp(static_cast<float>(shownUntil_ - Time::time) / kFadeSeconds, 0.0f, 1.0f);
}

void ScentTrail::Sniff() {
  if (!PlayOn()) return;
  shownUntil_ = Time::time + std::max(showSeconds, kFadeSeconds);
  nextPlan_ = 0;  // from where the dog stands now, not from the last plan
  GameObject* target = Player::Instance()->Target;
  Trace::Emit("sniff", TraceFields{{"target", target->name}});
  Refresh();  // the prints are there as the call returns
}

void ScentTrail::Update() { Refresh(); }

void ScentTrail::Refresh() {
  if (!PlayOn()) {
    if (planned_ || !prints_.empty() || glowing_) Clear();
    return;
  }
  GameObject* target = Player::Instance()->Target;
  if (planned_.get() != target || Time::time >= nextPlan_) {
    Plan(target);
    nextPlan_ = Time::time + replanSeconds;
  }
  const float strength = Strength();
  if (strength > 0 && !laidOut_) Layout();
  Shade(strength);
  GlowOn(showing() ? target : nullptr);
  DrawPrints();
}

void ScentTrail::Plan(GameObject* target) {
  planned_ = target;
  route_.clear();
  const Vec3 from = Player::Instance()->transform()->position();
  if (NavMesh::CalculatePath(from, target->transform().position(), plan_))
    route_.assign(plan_.corners.begin(), plan_.corners.end());
  if (Minimap* map = Minimap::Instance()) map->SetRoute(route_);
  laidOut_ = false;  // laid out when next shown: the route is planned all the time, for the minimap
}

// Paw prints every printSpacing along the route's corners, turned along the leg they lie on and stepping left
// and right of it, each moved onto the walkable floor where a step to the side would leave it (the route runs
// along the floor's edge round corners).
void ScentTrail::Layout() {
  laidOut_ = true;
  laid_.clear();
  along_.clear();
  const float spacing = std::max(printSpacing, 0.2f);
  float legStart = 0, next = kFirstPrint;
  for (size_t i = 1; i < route_.size() && laid_.size() < kMaxPrints; ++i) {
    const Vec3 a = route_[i - 1], b = route_[i];
    const float len = glm::length(b - a);
    const Vec3 forward = Flat(b - a);
    const Vec3 right{forward.z, 0, -forward.x};
    for (; next <= legStart + len && laid_.size() < kMaxPrints; next += spacing) {
      const float t = len > 1e-4f ? (next - legStart) / len : 0;
      const float side = laid_.size() % 2 == 0 ? -kPawSide : kPawSide;
      Vec3 p = a + (b - a) * t + right * side;
      if (std::optional<Vec3> onFloor = NavMesh::SamplePosition(p, kSnapReach)) p = *onFloor;
      laid_.push_back({p, forward, 1.0f});
      along_.push_back(next);
    }
    legStart += len;
  }
}

void ScentTrail::Shade(float strength) {
  prints_.clear();
  if (strength <= 0) return;
  for (size_t i = 0; i < laid_.size(); ++i) {
    const float far = std::clamp((along_[i] - kDimFrom) / (kDimTo - kDimFrom), 0.0f, 1.0f);
    Print p = laid_[i];
    p.alpha = strength * (1.0f + (kFarAlpha - 1.0f) * far);
    prints_.push_back(p);
  }
}

void ScentTrail::DrawPrints() {
  if (!Renderer::Current()) return;
  while (looks_.size() < prints_.size()) looks_.emplace_back(art::BuildScentPrint(transform()));
  for (size_t i = 0; i < looks_.size(); ++i) {
    GameObject* look = looks_[i].get();
    if (!look) continue;
    const bool shown = i < prints_.size();
    if (look->activeSelf() != shown) look->SetActive(shown);
    if (!shown) continue;
    look->transform().SetPosition(prints_[i].position);
    look->transform().SetRotation(LookRotation(prints_[i].forward));
    art::SetScentPrintAlpha(*look, prints_[i].alpha);
  }
}

void ScentTrail::GlowOn(GameObject* target) {
  if (glowing_.get() == target) return;
  auto lookOf = [](GameObject* o) -> GameObject* {
    const Visual* v = o ? o->GetComponent<Visual>() : nullptr;
    return v ? v->look() : nullptr;
  };
  if (GameObject* old = lookOf(glowing_.get())) art::SetGlowThroughWalls(*old, false);
  glowing_ = target;
  if (GameObject* look = lookOf(target)) art::SetGlowThroughWalls(*look, true);
}

}  // namespace k9
