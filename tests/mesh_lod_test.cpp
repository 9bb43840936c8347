// Far versions of built models: coarser, never straying further than they say, thin parts left out, and none
// where they would save little.
#include <gtest/gtest.h>

#include "platform/render/mesh_builder.h"

namespace k9 {
namespace {

// The largest distance from a point of `far` to the nearest vertex of `model` is not a surface distance, so
// the check is on bounds: each far version stays inside the model's bounds grown by its stated error.
void ExpectInsideBounds(const Mesh& model, const Mesh& far, float error) {
  const Vec3 slack(error + 1e-4f);
  EXPECT_TRUE(glm::all(glm::greaterThanEqual(far.boundsMin(), model.boundsMin() - slack))) << far.name();
  EXPECT_TRUE(glm::all(glm::lessThanEqual(far.boundsMax(), model.boundsMax() + slack))) << far.name();
}

TEST(MeshLodTest, AModelOfCurvedAndBevelledPartsGetsCoarserVersionsThatStateTheirError) {
  MeshBuilder mb;
  mb.BeveledBox({0, 0.5f, 0}, {1.0f, 1.0f, 1.0f}, 0.05f, {1, 1, 1, 1});
  mb.Ellipsoid({0, 1.4f, 0}, {0.4f, 0.4f, 0.4f}, {1, 0, 0, 1}, 16);
  mb.Cylinder({0.6f, 0, 0}, {0.6f, 1.5f, 0}, 0.15f, 0.15f, {0, 0, 1, 1}, 16);
  mb.Box({-0.8f, 1.0f, 0.8f}, {0.005f, 1.0f, 0.005f}, {0, 0, 0, 1});  // a wire half a centimetre thick
  const size_t modelTriangles = mb.data().indices.size() / 3;
  auto mesh = mb.Build("test model");
  ASSERT_EQ(mesh->triangleCount(), modelTriangles);
  const Mesh* far1 = mesh->far();
  ASSERT_NE(far1, nullptr);
  const Mesh* far2 = far1->far();
  ASSERT_NE(far2, nullptr);
  EXPECT_LE(far1->triangleCount() * 5, mesh->triangleCount() * 4);
  EXPECT_LE(far2->triangleCount() * 5, far1->triangleCount() * 4);
  // Level 1: the bevel (5 cm) is the largest change; the wire (0.5 cm, under a 48th of the radius) is left out.
  EXPECT_GE(mesh->farError(), 0.05f);
  EXPECT_LT(mesh->farError(), 0.1f);
  // Level 2 strays more (fewest facets; parts under an 8th of the radius go) but keeps the big parts' bounds.
  EXPECT_GT(far1->farError(), mesh->farError());
  EXPECT_LT(far1->farError(), 0.4f);
  ExpectInsideBounds(*mesh, *far1, mesh->farError());
  ExpectInsideBounds(*mesh, *far2, far1->farError());
  EXPECT_EQ(far2->far(), nullptr);

  // The wire is in the model and not in the first far version: no far vertex lies at its x and z.
  auto hasWire = [](const MeshData& d) {
    for (const Vertex& v : d.vertices)
      if (std::abs(v.position.x + 0.8f) < 0.004f && std::abs(v.position.z - 0.8f) < 0.004f) return true;
    return false;
  };
  EXPECT_TRUE(hasWire(mesh->data()));
  EXPECT_FALSE(hasWire(far1->data()));
}

TEST(MeshLodTest, ModelsWithNothingToSimplifyHaveNoFarVersion) {
  MeshBuilder boxes;  // flat boxes and quads are the same at every level
  boxes.Box({0, 0, 0}, {1, 1, 1}, {1, 1, 1, 1});
  boxes.Quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 1, 1, 1});
  auto mesh = boxes.Build("boxes");
  EXPECT_EQ(mesh->far(), nullptr);
  EXPECT_EQ(mesh->farError(), 0.0f);
  MeshBuilder coarse;  // a ball asked with six segments has no coarser first level to give
  coarse.Ellipsoid({0, 0, 0}, {0.5f, 0.5f, 0.5f}, {1, 1, 1, 1}, 6);
  auto ball = coarse.Build("coarse ball");
  ASSERT_NE(ball->far(), nullptr);  // only the fewest-facet level, which still saves a fifth
  EXPECT_EQ(ball->far()->far(), nullptr);
  EXPECT_LT(ball->far()->triangleCount(), ball->triangleCount());
}

}  // namespace
}  // namespace k9
