// MeshBuilder: smooth and faceted primitives appended into one MeshData, each placed by a matrix and coloured
// per vertex (a flat colour or a function of the vertex's position in the primitive's own space, for markings
// such as a dog's saddle). Used by src/art to make every model in code. Units are metres.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/render/mesh.h"

namespace k9 {

// Colour of a vertex from its position in the primitive's unit space (each axis -1..1) and its normal.
using ColorFn = std::function<Vec4(Vec3 unitPosition, Vec3 normal)>;

class MeshBuilder {
 public:
  // Later primitives are placed by `m` (mesh space = m * primitive space) until the next SetTransform.
  MeshBuilder& SetTransform(const Mat4& m);
  MeshBuilder& ResetTransform() { return SetTransform(Mat4(1)); }

  // A box centred at `center` with full edge lengths `size`, flat shaded.
  MeshBuilder& Box(Vec3 center, Vec3 size, Vec4 color);
  // A box with bevelled edges of `bevel` metres (flat shaded chamfers): furniture, desks, bags.
  MeshBuilder& BeveledBox(Vec3 center, Vec3 size, float bevel, Vec4 color);
  // A smooth ellipsoid with semi-axes `radii`.
  MeshBuilder& Ellipsoid(Vec3 center, Vec3 radii, Vec4 color, int segments = 16);
  MeshBuilder& Ellipsoid(Vec3 center, Vec3 radii, const ColorFn& color, int segments = 16);
  // A smooth capsule from `a` to `b` of `radius`.
  MeshBuilder& Capsule(Vec3 a, Vec3 b, float radius, Vec4 color, int segments = 12);
  // A cone frustum from `a` (radius ra) to `b` (radius rb), with caps; smooth sides.
  MeshBuilder& Cylinder(Vec3 a, Vec3 b, float ra, float rb, Vec4 color, int segments = 16, bool caps = true);
  MeshBuilder& Cylinder(Vec3 a, Vec3 b, float ra, float rb, const ColorFn& color, int segments = 16,
                        bool caps = true);
  // A flat rectangle facing +Y, centred at `center`, `size` along x and z; uv 0..1 scaled by `uvScale`.
  MeshBuilder& Plane(Vec3 center, Vec2 size, Vec4 color, Vec2 uvScale = {1, 1});
  // A flat quad from four corners (counter-clockwise seen from the front), flat shaded.
  MeshBuilder& Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec4 color);
  // A prism: the 2D polygon `outline` (x, y, counter-clockwise, convex) extruded along z by `depth`.
  MeshBuilder& Extrude(const std::vector<Vec2>& outline, float depth, Vec3 offset, Vec4 color);
  // Appends another mesh's data through the current transform.
  MeshBuilder& Append(const MeshData& other);

  bool empty() const { return data_.indices.empty(); }
  const MeshData& data() const { return data_; }
  MeshData Take() { return std::move(data_); }
  std::shared_ptr<const Mesh> Build(std::string name) { return Mesh::Create(Take(), std::move(name)); }

 private:
  uint32_t Add(Vec3 p, Vec3 n, Vec4 c, Vec2 uv = {0, 0});
  void Tri(uint32_t a, uint32_t b, uint32_t c);

  MeshData data_;
  Mat4 m_{1};
  glm::mat3 n_{1};
};

}  // namespace k9
