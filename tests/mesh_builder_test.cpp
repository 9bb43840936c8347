// Built models face outward: every triangle has an area and is wound so that its front side is the side its
// normals point to, also where a part is placed by a mirroring transform (one wing made from the other), and in
// the far versions. Baked occlusion darkens the vertex colours where light is kept off (at the floor, in the
// corner between two parts) and leaves open faces as they were.
#include <gtest/gtest.h>

#include <bit>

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

// The brightness (mean of r, g, b) of the vertices of `d` at `p` facing `n` (within a millimetre and a few
// degrees); -1 when there is none.
float BrightnessAt(const MeshData& d, Vec3 p, Vec3 n) {
  for (const Vertex& v : d.vertices)
    if (glm::length(v.position - p) < 1e-3f && glm::dot(v.normal, n) > 0.99f)
      return (v.color.r + v.color.g + v.color.b) / 3;
  return -1;
}

TEST(MeshBuilderTest, BakedOcclusionDarkensContactsAndCornersAndLeavesOpenFacesAlone) {
  const Vec4 white{1, 1, 1, 1};
  // A seat: a slab 0.45 m up on a leg block, a back standing on its rear edge; alone on the floor, a pillar.
  MeshBuilder mb;
  mb.Box({0, 0.2f, 0}, {0.3f, 0.4f, 0.3f}, white);          // leg block, floor to 0.4 m
  mb.Box({0, 0.425f, 0}, {0.6f, 0.05f, 0.6f}, white);       // seat slab, 0.4 .. 0.45 m, z -0.3 .. 0.3
  mb.Box({0, 0.75f, -0.275f}, {0.6f, 0.6f, 0.05f}, white);  // back, on the seat's rear edge, 0.45 .. 1.05 m
  mb.Box({3, 1.0f, 0}, {0.2f, 2.0f, 0.2f}, white);          // a pillar 2 m tall, well away
  MeshBuilder plain = mb;
  mb.BakeOcclusion(0.5f);
  const MeshData& d = mb.data();
  const Vec3 up(0, 1, 0), side(1, 0, 0);
  struct Case {
    const char* what;
    Vec3 darker, darkerNormal, lighter, lighterNormal;
  } cases[] = {
      {"the pillar's foot against its top", {3.1f, 0, 0.1f}, side, {3.1f, 2.0f, 0.1f}, side},
      {"the seat's top at the back against its open front", {0.3f, 0.45f, -0.3f}, up, {0.3f, 0.45f, 0.3f}, up},
      {"the back's face down by the seat against its top",
       {0.3f, 0.45f, -0.25f},
       {0, 0, 1},
       {0.3f, 1.05f, -0.25f},
       {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float dark = BrightnessAt(d, c.darker, c.darkerNormal), light = BrightnessAt(d, c.lighter, c.lighterNormal);
    ASSERT_GE(dark, 0);
    ASSERT_GE(light, 0);
    EXPECT_LT(dark, light - 0.08f);
    EXPECT_GE(dark, 0.5f - 1e-4f) << "never darker than the strength allows";
  }
  // The top of the back and of the pillar look at open sky: unchanged.
  EXPECT_NEAR(BrightnessAt(d, {0.3f, 1.05f, -0.3f}, up), 1.0f, 0.02f);
  EXPECT_NEAR(BrightnessAt(d, {3.1f, 2.0f, 0.1f}, up), 1.0f, 0.02f);
  // Only colours change: the same vertices, the same triangles.
  ASSERT_EQ(d.vertices.size(), plain.data().vertices.size());
  EXPECT_EQ(d.indices, plain.data().indices);
  // The far versions are baked alike: the pillar's foot is darker there too.
  for (int level = 1; level <= 2; ++level) {
    const MeshData far = mb.FarData(level), farPlain = plain.FarData(level);
    ASSERT_EQ(far.vertices.size(), farPlain.vertices.size());
    float darkest = 1, darkestPlain = 1;
    for (size_t i = 0; i < far.vertices.size(); ++i) {
      darkest = std::min(darkest, far.vertices[i].color.r);
      darkestPlain = std::min(darkestPlain, farPlain.vertices[i].color.r);
    }
    EXPECT_LT(darkest, darkestPlain - 0.1f) << "far " << level;
  }
}

// A box with faces left out has two triangles fewer a face, and none of the rest faces a way left out.
TEST(MeshBuilderTest, ABoxLeavesOutTheFacesAskedAndKeepsTheOthers) {
  using F = MeshBuilder::Face;
  const struct {
    unsigned hidden;
  } cases[] = {{0}, {F::kBottom}, {F::kTop | F::kBottom}, {F::kMinusZ}, {F::kPlusX | F::kMinusX}};
  for (const auto& c : cases) {
    MeshBuilder mb;
    mb.SetTransform(glm::translate(Mat4(1), Vec3(1, 2, 3)));
    mb.Box({0, 0, 0}, {1, 0.5f, 0.3f}, {1, 1, 1, 1}, c.hidden);
    const int faces = 6 - std::popcount(c.hidden);
    EXPECT_EQ(mb.data().indices.size(), static_cast<size_t>(faces) * 6) << c.hidden;
    const Vec3 want[6] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (int f = 0; f < 6; ++f) {
      int seen = 0;
      for (const Vertex& v : mb.data().vertices) seen += glm::dot(v.normal, want[f]) > 0.99f;
      EXPECT_EQ(seen, (c.hidden >> f) & 1u ? 0 : 4) << c.hidden << " face " << f;
    }
    // And the far versions leave them out too.
    EXPECT_EQ(mb.FarData(1).indices.size(), static_cast<size_t>(faces) * 6) << c.hidden;
  }
}

}  // namespace
}  // namespace k9
