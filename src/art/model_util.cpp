#include "art/model_util.h"

#include <glm/gtc/matrix_transform.hpp>

namespace k9::art {

GameObject* Part(Transform* parent, std::string_view name, Vec3 localPosition, std::shared_ptr<const Mesh> mesh,
                 const Material& material) {
  GameObject* o = GameObject::Create(name, parent);
  o->transform().localPosition = localPosition;
  if (mesh) o->AddComponent<MeshRenderer>(std::move(mesh), material);
  return o;
}

Material Matte(float smoothness) {
  Material m;
  m.smoothness = smoothness;
  return m;
}

Mat4 Trs(Vec3 t, Vec3 e, Vec3 s) {
  Mat4 m = glm::translate(Mat4(1), t) * glm::mat4_cast(EulerDegrees(e.x, e.y, e.z));
  return glm::scale(m, s);
}

}  // namespace k9::art
