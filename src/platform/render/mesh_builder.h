// MeshBuilder: smooth and faceted primitives appended into one MeshData, each placed by a matrix and coloured
// per vertex (a flat colour or a function of the vertex's position in the primitive's own space, for markings
// such as a dog's saddle). Used by src/art to make every model in code. Units are metres.
// Alongside, the builder makes coarser versions of the model for far away (Mesh::far): at level 1 curved parts
// get about half their facets, bevels are left square and parts thinner than a 48th of the model's radius are
// left out (where that saves a fifth of the triangles, first a version with every part kept); at level 2
// curved parts get the fewest facets and parts under an 8th are left out. Each version
// knows how far (metres) its surface strays from the model, so the renderer draws it only where that is under
// a pixel.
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
  // Its faces (in the primitive's own frame), for leaving out those no camera sees: the underside of a block
  // that stands on the floor or on another, a face buried in the next block. A far model of a crowd or a row of
  // seats is seen only from the game's cameras, above it.
  enum Face : unsigned { kPlusZ = 1, kMinusZ = 2, kPlusX = 4, kMinusX = 8, kTop = 16, kBottom = 32 };
  MeshBuilder& Box(Vec3 center, Vec3 size, Vec4 color, unsigned hiddenFaces);
  // A box with bevelled edges of `bevel` metres (flat shaded chamfers): furniture, desks, bags.
  MeshBuilder& BeveledBox(Vec3 center, Vec3 size, float bevel, Vec4 color);
  // A smooth ellipsoid with semi-axes `radii`.
  MeshBuilder& Ellipsoid(Vec3 center, Vec3 radii, Vec4 color, int segments = 16);
  MeshBuilder& Ellipsoid(Vec3 center, Vec3 radii, const ColorFn& color, int segments = 16);
  // A smooth capsule from `a` to `b` of `radius`.
  MeshBuilder& Capsule(Vec3 a, Vec3 b, float radius, Vec4 color, int segments = 12);
  // A cone frustum from `a` (radius ra) to `b` (radius rb), with caps; smooth sides.
  MeshBuilder& Cylinder(Vec3 a, Vec3 b, float ra, float rb, Vec4 color, int segments = 16, bool caps = true);
  MeshBuilder& Cylinder(Vec3 a, Vec3 b, float ra, float rb, const ColorFn& color, int segments = 16, bool caps = true);
  // A flat rectangle facing +Y, centred at `center`, `size` along x and z; uv 0..1 scaled by `uvScale`.
  MeshBuilder& Plane(Vec3 center, Vec2 size, Vec4 color, Vec2 uvScale = {1, 1});
  // A flat quad from four corners (counter-clockwise seen from the front), flat shaded.
  MeshBuilder& Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec4 color);
  // A prism: the 2D polygon `outline` (x, y, convex, either way round) extruded along z by `depth`.
  MeshBuilder& Extrude(const std::vector<Vec2>& outline, float depth, Vec3 offset, Vec4 color);
  // Appends another mesh's data through the current transform.
  MeshBuilder& Append(const MeshData& other);
  // Appends a built mesh through the current transform, its far versions into this one's (level by level, the
  // coarsest there is where it has fewer).
  MeshBuilder& Append(const Mesh& other);
  // Appends, as they are (in mesh space, the transform not applied), the primitives of `other` whose bounds
  // `keep` accepts, each with its far versions: a large model cut into cells that are culled, and drawn far
  // off, each on its own.
  MeshBuilder& AppendParts(const MeshBuilder& other, const std::function<bool(Vec3 lo, Vec3 hi)>& keep);

  // Ambient occlusion baked into the vertex colours of the model and its far versions, for a model standing on a
  // floor at its lowest point (props, furniture): faces low down and facing the floor are darkened, the more
  // the nearer it, and so is every face that looks at another part close by (the concave corners between a
  // desk's top and its panel, a seat and its back). Each part is seen by the others as its bounding box, so it
  // costs a box test a vertex and a part: cheap enough for the scene's build. `strength` 0..1 is the darkest a
  // vertex gets. Call once, after the last primitive and before Build.
  MeshBuilder& BakeOcclusion(float strength = 0.5f);

  bool empty() const { return data_.indices.empty(); }
  const MeshData& data() const { return data_; }
  // The far version `level` (1 or 2) as Build would make it; `error` (if given) gets how far its surface strays
  // from the model's, metres.
  MeshData FarData(int level, float* error = nullptr) const;
  MeshData Take() { return std::move(data_); }
  // A coarser model of the same thing made by hand (a row of seats as one bench, a figure of fewer blocks),
  // whose surface strays at most `error` metres from this one's: drawn beyond the builder's own far versions,
  // which cannot merge parts. Called coarsest last; each is kept as the others are (see Build). BakeOcclusion
  // bakes it too, so that its shading matches the model's.
  MeshBuilder& Coarser(MeshBuilder coarser, float error);
  // The mesh with its far versions linked (a version is kept when it has at most four fifths of the triangles
  // of the next finer one), the hand-made ones after the builder's own.
  std::shared_ptr<const Mesh> Build(std::string name);

 private:
  static constexpr int kFarLevels = 2;
  // Far version `level`'s facets with the parts thinner than `thinShare` of the model's radius left out.
  MeshData LevelData(int level, float thinShare, float* error) const;
  uint32_t Add(Vec3 p, Vec3 n, Vec4 c, Vec2 uv = {0, 0});
  void Tri(uint32_t a, uint32_t b, uint32_t c);
  // Runs `make(level)` for the model (level 0) and each far version, writing to that version's data; `make`
  // returns how far that version of the primitive strays from the model's (metres). Each far run is kept as
  // one part with its thickness, so that FarData can leave thin parts out.
  template <typename Make>
  MeshBuilder& Each(Make make);
  void BoxInto(Vec3 center, Vec3 size, Vec4 color, unsigned hiddenFaces = 0);
  void BeveledBoxInto(Vec3 center, Vec3 size, float bevel, Vec4 color);
  void EllipsoidInto(Vec3 center, Vec3 radii, const ColorFn& color, int segments);
  void CapsuleInto(Vec3 a, Vec3 b, float radius, Vec4 color, int segments, int capRings);
  void CylinderInto(Vec3 a, Vec3 b, float ra, float rb, const ColorFn& color, int segments, bool caps);
  void QuadInto(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec4 color);

  struct FarPart {
    uint32_t firstVertex, vertexEnd, firstIndex, indexEnd;
    float thickness;  // the middle one of its three extents, metres
    float error;      // how far it strays from the model's part, metres
    uint32_t part;    // its primitive: the index into parts_
  };
  // Each primitive of the model: its vertices and bounds (mesh space).
  struct Part {
    uint32_t firstVertex, vertexEnd;
    Vec3 lo, hi;
  };
  std::vector<Part> parts_;
  MeshData data_;
  MeshData far_[kFarLevels];
  std::vector<FarPart> farParts_[kFarLevels];
  struct Hand {
    std::vector<MeshBuilder> models;  // one, in a vector because MeshBuilder is not complete here
    float error;
  };
  std::vector<Hand> coarser_;
  MeshData* out_ = &data_;  // where Add and Tri write; set by Each before every use
  Mat4 m_{1};
  glm::mat3 n_{1};
  bool mirrors_ = false;  // the transform turns space inside out: triangles are wound the other way round
};

}  // namespace k9
