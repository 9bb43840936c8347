#include "mission/arrow_in_view.h"

#include <algorithm>
#include <cmath>

#include "mission/arrow_follow_target.h"
#include "mission/levels_data.h"
#include "mission/visual.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"

namespace k9 {
namespace {

constexpr float kFullSizeFrom = 4.5f;  // metres from the camera at which the ground missions' chevron is whole
constexpr float kNearestScale = 0.3f;  // the smallest it gets, with the camera right on it
constexpr float kNoseUp = 34.0f;       // degrees the chevron leans back to a camera right behind it

// `v` without its height, unit length; zero when it has none.
Vec3 Flat(Vec3 v) {
  v.y = 0;
  const float len = std::sqrt(v.x * v.x + v.z * v.z);
  return len > 1e-4f ? v / len : Vec3{0, 0, 0};
}

// Turns the chevron's face to the screen's camera about the way it points: seen across the view it showed only
// its edge (a dark slab). Rolling alone leaves it flat to a camera behind it (the follow camera, a little above):
// there it showed its thick back and a sliver of yellow, so it also raises its nose toward the camera, as much
// as the camera is behind it.
void FaceTheView(GameObject& look, Vec3 pointing) {
  const Camera* view = Camera::Main();
  Transform* model = look.transform().Find("ArrowModel");
  if (!view || !model || glm::length(pointing) < 1e-4f) return;
  pointing = glm::normalize(pointing);
  const Vec3 toView = view->transform()->position() - model->position();
  Vec3 face = toView - pointing * glm::dot(toView, pointing);
  if (glm::length(face) < 1e-3f || face.y < 0) return;  // looked at along its point, or from below: as modelled
  const float behind = std::max(0.0f, -glm::dot(glm::normalize(toView), pointing));
  model->SetRotation(LookRotation(pointing, glm::normalize(face)) * EulerDegrees(-kNoseUp * behind, 0, 0));
}

}  // namespace

void ArrowInView::LateUpdate() {
  const Visual* visual = GetComponent<Visual>();
  GameObject* look = visual ? visual->look() : nullptr;
  if (!look) return;  // nothing drawn (no renderer)
  const ArrowFollowTarget* arrow = GetComponent<ArrowFollowTarget>();
  const LevelsData* level = LevelsData::Instance();
  GameObject* camera = arrow ? arrow->PositionToFollow : nullptr;
  Transform& t = look->transform();
  if (!level || !level->IsAirplaneLevel || !camera) {
    t.SetLocalPosition(Vec3{0, 0, 0});
    t.SetLocalRotation(kIdentity);
    t.SetLocalScale(Vec3{1, 1, 1});
    // A wall behind the dog pulls the follow camera in until the chevron over the dog's head would fill the
    // screen: it shrinks as the camera comes within a few metres, and is back to full size beyond.
    if (const Camera* view = Camera::Main()) {
      const float near = glm::length(view->transform()->position() - t.position());
      const float s = std::clamp(near / kFullSizeFrom, kNearestScale, 1.0f);
      t.SetLocalScale(Vec3{s, s, s});
    }
    FaceTheView(*look, transform()->forward());
    return;
  }
  const Transform& view = camera->transform();
  Vec3 ahead3 = Flat(view.forward());
  if (ahead3 == Vec3{0, 0, 0}) ahead3 = Flat(transform()->forward());
  const Vec3 at = view.position() + ahead3 * ahead - Vec3{0, below, 0};
  t.SetPosition(at);
  t.SetLocalScale(Vec3{scale, scale, scale});
  const Vec3 toTarget = arrow->Target ? Flat(arrow->Target->position() - at) : Vec3{0, 0, 0};
  t.SetRotation(LookRotation(toTarget == Vec3{0, 0, 0} ? ahead3 : toTarget));
}

}  // namespace k9
