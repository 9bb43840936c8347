/*
 * Finds the floor under a point by testing it against a list of floor boxes gathered from the
 * scene. Both public lookups go through FloorUnder, which gets that list from Floors. Classify
 * settles kind and area while the list is filled, so a floor renamed later keeps its old answer
 * until the next scan.
 */
#include "mission/floor_kind.h"

#include <string_view>
#include <vector>

#include "mission/visual.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace k9 {
namespace {

struct FloorBox {
  Ref<GameObject> object;
  FloorKind kind = FloorKind::Tiles;
  AmbienceArea area = AmbienceArea::Hall;
};

void Classify(FloorBox& box, std::string_view name, std::string_view visualKind) {
  if (visualKind == "CabinFloor") {
    box.kind = FloorKind::Carpet;
    box.area = AmbienceArea::Cabin;
  } else if (visualKind == "ApronFloor") {
    box.kind = FloorKind::Concrete;
    box.area = AmbienceArea::Apron;
  } else if (visualKind == "StreetFloor") {
    box.kind = FloorKind::Concrete;
    box.area = AmbienceArea::Apron;  // out of doors: traffic and wind rather than the hall's murmur
  } else if (name.find("Lounge") != std::string_view::npos) {
    // Only the kind changes here; the area stays Hall.
    box.kind = FloorKind::Carpet;
  }
}

// The floors of the scene loaded now; found again when the scene that held them has gone.
const std::vector<FloorBox>& Floors() {
  static std::vector<FloorBox> floors;
  // An empty list is never reused, so the scan repeats on each call until a floor turns up.
  if (!floors.empty() && floors.front().object) return floors;
  floors.clear();
  for (const char* root : {"Airport", "Cabin"}) {
    GameObject* go = GameObject::FindIncludingInactive(root);
    if (!go) continue;
    for (Transform* child : go->transform().children()) {
      GameObject* c = child->gameObject();
      auto* visual = c->GetComponent<Visual>();
      std::string_view kind = visual ? std::string_view(visual->kind) : std::string_view();
      // The length test comes first because size() - 5 would wrap round on a shorter kind and
      // substr would throw.
      if (kind.size() < 5 || kind.substr(kind.size() - 5) != "Floor" || !c->GetComponent<BoxCollider>()) continue;
      FloorBox box;
      box.object = c;
      Classify(box, c->name, kind);
      floors.push_back(box);
    }
  }
  return floors;
}

const FloorBox* FloorUnder(Vec3 at) {
  const FloorBox* best = nullptr;
  float bestTop = 0;
  for (const FloorBox& f : Floors()) {
    if (!f.object) continue;
    auto* box = f.object->GetComponent<BoxCollider>();
    if (!box) continue;
    const Transform& t = f.object->transform();
    // In the floor's own space, so a turned or scaled floor is still tested against its plain box;
    // height is left out here.
    Vec3 local = t.InverseTransformPoint(at) - box->center();
    Vec3 half = box->size() * 0.5f;
    if (std::abs(local.x) > half.x || std::abs(local.z) > half.z) continue;
    float top = t.TransformPoint(box->center() + Vec3{0, half.y, 0}).y;
    // With at.y = 0, a top at 0.9 still counts and one at 1.2 does not.
    if (top > at.y + 1.0f) continue;  // a floor above the point
    if (!best || top > bestTop) {
      best = &f;
      bestTop = top;
    }
  }
  return best;
}

}  // namespace

FloorKind FloorKindAt(Vec3 at) {
  const FloorBox* f = FloorUnder(at);
  return f ? f->kind : FloorKind::Grass;
}

AmbienceArea AmbienceAt(Vec3 at) {
  const FloorBox* f = FloorUnder(at);
  return f ? f->area : AmbienceArea::Apron;
}

}  // namespace k9
