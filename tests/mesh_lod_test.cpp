// Far versions of built models: coarser, never straying further than they say, thin parts left out, and none
// where they would save little; coarser models made by hand linked after them, in place of any they beat.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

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

// A row of five bevelled seats on two legs; `bench` the hand-made coarser model: one seat block, the legs.
void SeatRowInto(MeshBuilder& mb, bool bench) {
  const Vec4 blue{0.2f, 0.3f, 0.8f, 1}, steel{0.3f, 0.3f, 0.3f, 1};
  for (float x : {-1.35f, 1.35f}) mb.Box({x, 0.2f, 0}, {0.08f, 0.4f, 0.5f}, steel);
  if (bench) {
    mb.Box({0, 0.45f, 0}, {3.0f, 0.1f, 0.5f}, blue);
    return;
  }
  for (int i = 0; i < 5; ++i)
    mb.BeveledBox({-1.24f + 0.62f * static_cast<float>(i), 0.45f, 0}, {0.52f, 0.1f, 0.5f}, 0.03f, blue);
}

TEST(MeshLodTest, AHandMadeCoarserModelIsLinkedLastAndReplacesTheVersionsItBeats) {
  struct Case {
    const char* what;
    float benchError;    // what the hand-made model says it strays by
    bool keepsBuilders;  // the builder's far version (bevels squared, 0.03 m) stays before it
  };
  for (Case c : {Case{"strays more than the squared bevels", 0.06f, true},
                 Case{"strays less than the squared bevels", 0.02f, false}}) {
    SCOPED_TRACE(c.what);
    MeshBuilder row, bench;
    SeatRowInto(row, false);
    SeatRowInto(bench, true);
    const size_t benchTriangles = bench.data().indices.size() / 3;
    row.Coarser(std::move(bench), c.benchError);
    auto mesh = row.Build("seat row");
    std::vector<const Mesh*> chain;
    for (const Mesh* m = mesh->far(); m; m = m->far()) chain.push_back(m);
    ASSERT_EQ(chain.size(), c.keepsBuilders ? 2u : 1u);
    EXPECT_EQ(chain.back()->triangleCount(), benchTriangles) << "the hand-made model is the coarsest";
    EXPECT_EQ(chain.back()->far(), nullptr);
    // Each version strays at least as far as the one before it, so that none is drawn nearer than a finer one.
    float error = 0;
    for (const Mesh* m = mesh.get(); m->far(); m = m->far()) {
      EXPECT_GE(m->farError(), error) << m->name();
      error = m->farError();
    }
    EXPECT_FLOAT_EQ(error, c.keepsBuilders ? 0.06f : 0.02f);
    ExpectInsideBounds(*mesh, *chain.back(), error);
  }

  // One that saves under a fifth of the triangles is not kept.
  MeshBuilder boxes, same;
  boxes.Box({0, 0, 0}, {1, 1, 1}, {1, 1, 1, 1}).Box({0, 1, 0}, {0.5f, 0.5f, 0.5f}, {1, 1, 1, 1});
  same.Box({0, 0, 0}, {1, 1.5f, 1}, {1, 1, 1, 1}).Box({0, 1, 0}, {0.5f, 0.5f, 0.5f}, {1, 1, 1, 1});
  boxes.Coarser(std::move(same), 0.25f);
  EXPECT_EQ(boxes.Build("boxes")->far(), nullptr);
}

TEST(MeshLodTest, BakedOcclusionShadesAHandMadeModelAsTheModel) {
  MeshBuilder row, bench;
  SeatRowInto(row, false);
  SeatRowInto(bench, true);
  row.Coarser(std::move(bench), 0.06f).BakeOcclusion(0.5f);
  auto mesh = row.Build("seat row");
  const Mesh* coarsest = mesh.get();
  while (coarsest->far()) coarsest = coarsest->far();
  // The legs' faces at the floor are darkened in the coarsest version as in the model: no lighter ring round
  // the feet far off.
  auto darkestLeg = [](const MeshData& d) {
    float darkest = 1;
    for (const Vertex& v : d.vertices)
      if (v.position.y < 0.01f) darkest = std::min(darkest, v.color.r / 0.3f);
    return darkest;
  };
  EXPECT_LT(darkestLeg(coarsest->data()), 0.9f);
  EXPECT_NEAR(darkestLeg(coarsest->data()), darkestLeg(mesh->data()), 0.05f);
}

// A model cut into cells: each primitive lands in one cell, whole, with its own far versions, and each cell is
// then the model its primitives alone would have made (thin parts judged by the cell's size, not the whole's).
TEST(MeshLodTest, CutIntoCellsEachPrimitiveKeepsItsTrianglesAndFarVersions) {
  const Vec4 white{1, 1, 1, 1};
  auto left = [&](MeshBuilder& mb) { mb.BeveledBox({-5, 0.5f, 0}, {1, 1, 1}, 0.05f, white); };
  auto right = [&](MeshBuilder& mb) {
    mb.Ellipsoid({5, 1, 0}, {0.5f, 0.5f, 0.5f}, white, 16);
    mb.Box({5.8f, 1, 0}, {0.03f, 1.0f, 0.03f}, white);  // a wire, thin beside the whole model
  };
  MeshBuilder whole;
  left(whole);
  right(whole);
  // The transform in force is not applied: the parts are in mesh space already.
  MeshBuilder cutLeft, cutRight;
  cutLeft.SetTransform(glm::translate(Mat4(1), Vec3(100, 0, 0)));
  cutLeft.AppendParts(whole, [](Vec3 lo, Vec3 hi) { return (lo.x + hi.x) * 0.5f < 0; });
  cutRight.AppendParts(whole, [](Vec3 lo, Vec3 hi) { return (lo.x + hi.x) * 0.5f >= 0; });
  EXPECT_EQ(cutLeft.data().indices.size() + cutRight.data().indices.size(), whole.data().indices.size());
  const struct {
    const char* what;
    const MeshBuilder& cut;
    std::function<void(MeshBuilder&)> alone;
  } cells[] = {{"left", cutLeft, left}, {"right", cutRight, right}};
  for (const auto& cell : cells) {
    MeshBuilder alone;
    cell.alone(alone);
    EXPECT_EQ(cell.cut.data().indices, alone.data().indices) << cell.what;
    ASSERT_EQ(cell.cut.data().vertices.size(), alone.data().vertices.size()) << cell.what;
    for (size_t i = 0; i < alone.data().vertices.size(); ++i)
      EXPECT_EQ(cell.cut.data().vertices[i].position, alone.data().vertices[i].position) << cell.what << " " << i;
    for (int level = 1; level <= 2; ++level) {
      float cutError = -1, aloneError = -1;
      const MeshData cutFar = cell.cut.FarData(level, &cutError), aloneFar = alone.FarData(level, &aloneError);
      EXPECT_EQ(cutFar.indices, aloneFar.indices) << cell.what << " level " << level;
      EXPECT_EQ(cutFar.vertices.size(), aloneFar.vertices.size()) << cell.what << " level " << level;
      EXPECT_FLOAT_EQ(cutError, aloneError) << cell.what << " level " << level;
    }
  }
  // The whole model (5.7 m in radius) leaves the 3 cm wire out at level 1, under a 48th of it; the cell, under
  // a metre, keeps it.
  EXPECT_LT(whole.FarData(1).indices.size(), cutLeft.FarData(1).indices.size() + cutRight.FarData(1).indices.size());
}

// A built mesh appended into a model brings its far versions with it, straying by their error scaled as placed.
TEST(MeshLodTest, AnAppendedMeshBringsItsFarVersionsAndTheirError) {
  MeshBuilder part;
  part.BeveledBox({0, 0.5f, 0}, {1, 1, 1}, 0.05f, {1, 1, 1, 1})
      .Cylinder({0, 1, 0}, {0, 2, 0}, 0.3f, 0.3f, {1, 0, 0, 1}, 16);
  auto mesh = part.Build("part");
  ASSERT_NE(mesh->far(), nullptr);
  MeshBuilder mb;
  mb.SetTransform(glm::scale(Mat4(1), Vec3(2)));
  mb.Append(*mesh);
  EXPECT_EQ(mb.data().indices.size(), mesh->data().indices.size());
  // Level by level down the chain, the coarsest standing in where it has fewer levels.
  const Mesh* version = mesh.get();
  float stated = 0;
  for (int level = 1; level <= 2; ++level) {
    if (version->far()) {
      stated = version->farError();
      version = version->far();
    }
    float error = 0;
    EXPECT_EQ(mb.FarData(level, &error).indices.size(), version->data().indices.size()) << "level " << level;
    EXPECT_FLOAT_EQ(error, stated * 2) << "level " << level;
  }
}

}  // namespace
}  // namespace k9
