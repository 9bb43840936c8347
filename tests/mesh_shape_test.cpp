// Meshes of the same triangles share one shape (what the depth-only passes draw), whatever their colours and
// normals; meshes that differ in a position or in their triangles do not, and a shape outlives nothing it should.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/render/mesh_builder.h"

namespace k9 {
namespace {

MeshData BoxData(Vec3 size, Vec4 color) {
  MeshBuilder mb;
  mb.Box({0, size.y * 0.5f, 0}, size, color);
  return mb.Take();
}

TEST(MeshShapeTest, MeshesOfTheSameTrianglesShareOneShape) {
  const Vec4 red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  auto first = Mesh::Create(BoxData({1, 2, 1}, red), "red box");
  EXPECT_EQ(first->shape(), first.get()) << "the first of its shape is its own";
  struct Case {
    const char* what;
    MeshData data;
    bool shared;
  };
  MeshData turned = BoxData({1, 2, 1}, red);
  for (Vertex& v : turned.vertices) v.normal = -v.normal;
  MeshData moved = BoxData({1, 2, 1}, red);
  moved.vertices[3].position.x += 0.001f;
  MeshData fewer = BoxData({1, 2, 1}, red);
  fewer.indices.resize(fewer.indices.size() - 3);
  std::vector<Case> cases;
  cases.push_back({"another colour", BoxData({1, 2, 1}, blue), true});
  cases.push_back({"other normals", std::move(turned), true});
  cases.push_back({"one corner moved a millimetre", std::move(moved), false});
  cases.push_back({"a triangle fewer", std::move(fewer), false});
  cases.push_back({"another size", BoxData({1, 2.5f, 1}, red), false});
  for (Case& c : cases) {
    auto mesh = Mesh::Create(std::move(c.data), c.what);
    EXPECT_EQ(mesh->shape() == first.get(), c.shared) << c.what;
    if (!c.shared) {
      EXPECT_EQ(mesh->shape(), mesh.get()) << c.what;
    }
  }

  // A mesh keeps its shape alive after the first one goes; a new one of that shape finds it.
  auto blue1 = Mesh::Create(BoxData({1, 2, 1}, blue), "blue box");
  const Mesh* shape = blue1->shape();
  ASSERT_EQ(shape, first.get());
  first.reset();
  EXPECT_EQ(blue1->shape(), shape);
  EXPECT_EQ(blue1->shape()->triangleCount(), 12u);
  auto blue2 = Mesh::Create(BoxData({1, 2, 1}, blue), "blue box again");
  EXPECT_EQ(blue2->shape(), shape);
}

}  // namespace
}  // namespace k9
