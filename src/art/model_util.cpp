#include "art/model_util.h"

#include "art/palette.h"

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

std::shared_ptr<const Mesh> UnitCube() {
  static std::shared_ptr<const Mesh> cube = [] {
    MeshBuilder mb;
    mb.Box({0, 0, 0}, {1, 1, 1}, {1, 1, 1, 1});
    return mb.Build("unit cube");
  }();
  return cube;
}

Material PatternedMaterial(Vec4 a, Vec4 b, Pattern pattern, float scale, float smoothness) {
  Material m = Matte(smoothness);
  m.color = a;
  m.color2 = b;
  m.pattern = pattern;
  m.patternScale = scale;
  return m;
}

Material GlassMaterial() {
  Material m = Matte(0.9f);
  m.color = pal::glass;
  m.transparent = true;
  m.doubleSided = true;
  return m;
}

GameObject* Block(Transform* parent, Vec3 center, Vec3 size, Vec4 tint, const Material& material, bool castShadows,
                  std::string_view name) {
  GameObject* o = GameObject::Create(name, parent);
  o->transform().localPosition = center;
  o->transform().localScale = size;
  auto* r = o->AddComponent<MeshRenderer>(UnitCube(), material);
  r->tint = tint;
  r->castShadows = castShadows;
  return o;
}

}  // namespace k9::art
