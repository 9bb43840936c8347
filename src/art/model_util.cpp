#include "art/model_util.h"

#include "art/palette.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

namespace k9::art {

GameObject* Part(Transform* parent, std::string_view name, Vec3 localPosition, std::shared_ptr<const Mesh> mesh,
                 const Material& material) {
  GameObject* o = GameObject::Create(name, parent);
  o->transform().SetLocalPosition(localPosition);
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

namespace {
// A 1 m cube whose sides are shaded from `foot` (0..1 of the colour) at the bottom to full at `band` (0..1 of its
// height) and above; its underside at `foot`.
std::shared_ptr<const Mesh> ShadedCube(float band, float foot) {
  MeshData d;
  auto add = [&](Vec3 p, Vec3 n, float k) {
    Vertex v;
    v.position = p;
    v.normal = n;
    v.color = Vec4(k, k, k, 1);
    d.vertices.push_back(v);
    return static_cast<uint32_t>(d.vertices.size() - 1);
  };
  auto quad = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t e) {
    d.indices.insert(d.indices.end(), {a, b, c, a, c, e});
  };
  const float h = 0.5f, mid = -h + band;
  const Vec3 up(0, 1, 0), down(0, -1, 0);
  quad(add({-h, h, h}, up, 1), add({h, h, h}, up, 1), add({h, h, -h}, up, 1), add({-h, h, -h}, up, 1));
  quad(add({-h, -h, -h}, down, foot), add({h, -h, -h}, down, foot), add({h, -h, h}, down, foot),
       add({-h, -h, h}, down, foot));
  // The four sides, each from its left to its right corner seen from outside.
  const Vec3 corners[4][2] = {
      {{-h, 0, h}, {h, 0, h}}, {{h, 0, h}, {h, 0, -h}}, {{h, 0, -h}, {-h, 0, -h}}, {{-h, 0, -h}, {-h, 0, h}}};
  for (const auto& side : corners) {
    const Vec3 l = side[0], r = side[1];
    const Vec3 n = glm::normalize(glm::cross(r - l, up));
    const Vec3 out = glm::dot(n, (l + r) * 0.5f) < 0 ? -n : n;
    auto at = [&](Vec3 c, float y, float k) { return add({c.x, y, c.z}, out, k); };
    const uint32_t l0 = at(l, -h, foot), r0 = at(r, -h, foot), l1 = at(l, mid, 1), r1 = at(r, mid, 1);
    const uint32_t l2 = at(l, h, 1), r2 = at(r, h, 1);
    quad(l0, r0, r1, l1);
    if (band < 1.0f) quad(l1, r1, r2, l2);
  }
  return Mesh::Create(std::move(d), "grounded cube");
}
}  // namespace

GameObject* GroundedBlock(Transform* parent, Vec3 center, Vec3 size, Vec4 tint, const Material& material,
                          bool castShadows, std::string_view name) {
  // The shade reaches about half a metre up whatever the box's height, from three shared cubes (each another
  // instanced call): shaded over all of a low box (skirting, sills), over the lowest quarter of one up to 3 m,
  // the lowest eighth of a taller one.
  static std::shared_ptr<const Mesh> cubes[3];
  const int i = size.y <= 0.75f ? 0 : (size.y <= 3.0f ? 1 : 2);
  if (!cubes[i]) cubes[i] = ShadedCube(i == 0 ? 1.0f : (i == 1 ? 0.25f : 0.125f), 0.72f);
  GameObject* o = Block(parent, center, size, tint, material, castShadows, name);
  o->GetComponent<MeshRenderer>()->mesh = cubes[i];
  return o;
}

GameObject* Block(Transform* parent, Vec3 center, Vec3 size, Vec4 tint, const Material& material, bool castShadows,
                  std::string_view name) {
  GameObject* o = GameObject::Create(name, parent);
  o->transform().SetLocalPosition(center);
  o->transform().SetLocalScale(size);
  auto* r = o->AddComponent<MeshRenderer>(UnitCube(), material);
  r->tint = tint;
  r->castShadows = castShadows;
  return o;
}

namespace {
struct Ring {
  float radius;
  Vec4 color;
};
// A disc or band in the floor plane from rings of a radius and a colour each, `segments` round.
std::shared_ptr<const Mesh> Rings(std::initializer_list<Ring> rings, int segments, std::string name) {
  MeshData d;
  const int n = segments;
  int row = 0;
  for (const Ring& ring : rings) {
    for (int i = 0; i <= n; ++i) {
      const float a = static_cast<float>(i) / static_cast<float>(n) * 6.2831853f;
      Vertex v;
      v.position = Vec3(std::sin(a) * ring.radius, 0, std::cos(a) * ring.radius);
      v.color = ring.color;
      d.vertices.push_back(v);
    }
    if (row > 0) {
      const auto b = static_cast<uint32_t>((row - 1) * (n + 1)), c = static_cast<uint32_t>(row * (n + 1));
      for (uint32_t i = 0; i < static_cast<uint32_t>(n); ++i) {
        // Facing up (+Y) seen from above: counter-clockwise from there.
        d.indices.insert(d.indices.end(), {b + i, c + i, b + i + 1, b + i + 1, c + i, c + i + 1});
      }
    }
    ++row;
  }
  // Drop the triangles of a ring of no size (a disc's centre) that have no area.
  std::vector<uint32_t> kept;
  for (size_t i = 0; i + 2 < d.indices.size(); i += 3) {
    const Vec3 a = d.vertices[d.indices[i]].position, b = d.vertices[d.indices[i + 1]].position,
               c = d.vertices[d.indices[i + 2]].position;
    if (glm::length(glm::cross(b - a, c - a)) > 1e-7f)
      kept.insert(kept.end(), d.indices.begin() + i, d.indices.begin() + i + 3);
  }
  d.indices = std::move(kept);
  return Mesh::Create(std::move(d), std::move(name));
}
Vec4 Shadow(float alpha) { return {0.02f, 0.03f, 0.05f, alpha}; }
}  // namespace

GameObject* ContactShadow(Transform* parent, Vec2 radii, float strength) {
  static const std::shared_ptr<const Mesh> blob =
      Rings({{0.0f, Shadow(1.0f)}, {0.45f, Shadow(0.8f)}, {0.75f, Shadow(0.35f)}, {1.0f, Shadow(0.0f)}}, 16,
            "contact shadow");
  Material m;
  m.unlit = true;
  m.transparent = true;
  GameObject* o = GameObject::Create("ContactShadow", parent);
  // A hair over the floor, under everything standing on it.
  o->transform().SetLocalPosition(Vec3(0, 0.012f, 0));
  o->transform().SetLocalScale(Vec3(radii.x, 1, radii.y));
  auto* r = o->AddComponent<MeshRenderer>(blob, m);
  r->castShadows = false;
  r->layer = kLayerNoMinimap;
  r->tint = {1, 1, 1, strength};
  return o;
}

std::shared_ptr<const Mesh> GlowRingMesh(float width, Vec3 core) {
  const float h = width * 0.5f;
  // A bright core edged outside by a dark band, so that it reads on light tiles and on dark asphalt alike.
  const Vec4 rim(Vec3(pal::arrowRim), 0.7f), clear(Vec3(pal::arrowRim), 0.0f);
  return Rings({{1.0f - h, {core, 0.0f}},
                {1.0f - h * 0.45f, {core, 1.0f}},
                {1.0f + h * 0.25f, {core, 1.0f}},
                {1.0f + h * 0.45f, rim},
                {1.0f + h, clear}},
               32, "glow ring");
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
