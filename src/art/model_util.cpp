#include "art/model_util.h"

#include "art/palette.h"

#include <algorithm>
#include <cmath>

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

void PostsAndRails(Transform* p, Vec3 center, Vec3 size, float spacing, float post, float rail, Vec2 insets, Vec4 color,
                   const Material& material) {
  const float h = size.y;
  const int axis = size.z > size.x ? 2 : 0;
  const float len = size[axis];
  const Vec3 railSize = axis == 0 ? Vec3(len, rail, rail) : Vec3(rail, rail, len);
  for (float y : {h * 0.5f - insets.x, 0.0f, -h * 0.5f + insets.y})
    Block(p, center + Vec3(0, y, 0), railSize, color, material);
  const int n = std::max(1, static_cast<int>(std::lround(len / spacing)));
  for (int i = 0; i <= n; ++i) {
    Vec3 at = center;
    at[axis] += (static_cast<float>(i) / static_cast<float>(n) - 0.5f) * len;
    Block(p, at, Vec3(post, h, post), color, material);
  }
}

void WireFence(Transform* p, Vec3 center, Vec3 size) {
  const float h = size.y;
  const int axis = size.z > size.x ? 2 : 0;
  const float len = size[axis];
  auto along = [&](float l, float height, float thick) {
    return axis == 0 ? Vec3(l, height, thick) : Vec3(thick, height, l);
  };
  const Vec4 steel = Hex(0x5B6570);
  PostsAndRails(p, center, size, 3.0f, 0.1f, 0.05f, {0.05f, 0.1f}, steel, Matte(0.4f));
  Material mesh = Matte(0.3f);
  mesh.transparent = true;
  mesh.doubleSided = true;
  mesh.color = Vec4(0.72f, 0.75f, 0.78f, 0.06f);
  mesh.color2 = Vec4(Vec3(steel) * 0.9f, 0.9f);
  mesh.pattern = Pattern::Grid;
  mesh.patternScale = 0.08f;
  Block(p, center + Vec3(0, 0.025f, 0), along(len, h - 0.2f, 0.01f), {1, 1, 1, 1}, mesh, false, "FenceMesh");
}

}  // namespace k9::art
