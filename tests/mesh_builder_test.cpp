// Built models face outward: every triangle has an area and is wound so that its front side is the side its
// normals point to, also where a part is placed by a mirroring transform (one wing made from the other), and in
// the far versions.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/render/mesh_builder.h"

namespace k9 {
namespace {

// Triangles whose winding disagrees with their vertices' normals (seen from outside they would be culled), or
// that have no area at all (they draw nothing and cost setting up).
int InwardTriangles(const MeshData& d) {
  int inward = 0;
  for (size_t i = 0; i + 2 < d.indices.size(); i += 3) {
    const Vertex &a = d.vertices[d.indices[i]], &b = d.vertices[d.indices[i + 1]], &c = d.vertices[d.indices[i + 2]];
    const Vec3 ab = b.position - a.position, ac = c.position - a.position, face = glm::cross(ab, ac);
    const float longest = std::max({glm::dot(ab, ab), glm::dot(ac, ac), glm::dot(ac - ab, ac - ab)});
    if (glm::length(face) <= 1e-5f * longest || glm::dot(face, a.normal + b.normal + c.normal) <= 0) ++inward;
  }
  return inward;
}

TEST(MeshBuilderTest, EveryPrimitiveFacesOutwardUnderPlainAndMirroringTransforms) {
  const Vec4 white{1, 1, 1, 1};
  const std::vector<Vec2> wing = {{0, 0}, {4, -1}, {4, -2}, {0, -3}};  // clockwise
  const std::vector<Vec2> fin = {{0, 0}, {2, 0}, {1, 3}};              // counter-clockwise
  const struct {
    const char* what;
    std::function<void(MeshBuilder&)> add;
  } parts[] = {
      {"box",
       [&](MeshBuilder& mb) {
         mb.Box({0.5f, 0, 0}, {1, 0.5f, 0.3f}, white);
       }},
      {"bevelled box",
       [&](MeshBuilder& mb) {
         mb.BeveledBox({0.5f, 0, 0}, {1, 0.5f, 0.3f}, 0.05f, white);
       }},
      {"ellipsoid",
       [&](MeshBuilder& mb) {
         mb.Ellipsoid({0.5f, 0, 0}, {0.4f, 0.3f, 0.2f}, white, 12);
       }},
      {"capsule",
       [&](MeshBuilder& mb) {
         mb.Capsule({0, 0, 0}, {1, 0.2f, 0}, 0.1f, white, 10);
       }},
      {"cylinder",
       [&](MeshBuilder& mb) {
         mb.Cylinder({0, 0, 0}, {1, 0, 0.2f}, 0.3f, 0.1f, white, 12, true);
       }},
      {"clockwise extrusion",
       [&](MeshBuilder& mb) {
         mb.Extrude(wing, 0.3f, {0, 0, 0}, white);
       }},
      {"counter-clockwise extrusion",
       [&](MeshBuilder& mb) {
         mb.Extrude(fin, 0.1f, {0, 0, 0}, white);
       }},
  };
  const struct {
    const char* what;
    Mat4 m;
  } transforms[] = {
      {"plain", Mat4(1)},
      {"mirrored in x", glm::scale(Mat4(1), Vec3(-1, 1, 1))},
      {"turned and mirrored in z", glm::scale(glm::rotate(Mat4(1), 1.2f, Vec3(0, 1, 0)), Vec3(2, 1, -1))},
  };
  for (const auto& part : parts) {
    for (const auto& t : transforms) {
      SCOPED_TRACE(std::string(part.what) + ", " + t.what);
      MeshBuilder mb;
      mb.SetTransform(t.m);
      part.add(mb);
      mb.ResetTransform();
      // Appended data goes through the transform as well.
      MeshBuilder whole;
      whole.SetTransform(t.m);
      whole.Append(mb.data());
      EXPECT_EQ(InwardTriangles(mb.data()), 0);
      EXPECT_EQ(InwardTriangles(whole.data()), 0) << "appended";
      for (int level = 1; level <= 2; ++level) EXPECT_EQ(InwardTriangles(mb.FarData(level)), 0) << "far " << level;
    }
  }
}

}  // namespace
}  // namespace k9
