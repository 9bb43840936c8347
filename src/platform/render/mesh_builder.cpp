#include "platform/render/mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace k9 {
namespace {
constexpr float kPi = 3.14159265358979f;
}

MeshBuilder& MeshBuilder::SetTransform(const Mat4& m) {
  m_ = m;
  n_ = glm::transpose(glm::inverse(glm::mat3(m)));
  mirrors_ = glm::determinant(glm::mat3(m)) < 0;
  return *this;
}

uint32_t MeshBuilder::Add(Vec3 p, Vec3 n, Vec4 c, Vec2 uv) {
  Vertex v;
  v.position = Vec3(m_ * Vec4(p, 1));
  Vec3 wn = n_ * n;
  float len = glm::length(wn);
  v.normal = len > 1e-8f ? wn / len : Vec3(0, 1, 0);
  v.color = c;
  v.uv = uv;
  out_->vertices.push_back(v);
  return static_cast<uint32_t>(out_->vertices.size() - 1);
}

void MeshBuilder::Tri(uint32_t a, uint32_t b, uint32_t c) {
  // The rows of a sphere or capsule at its poles make triangles of no area: they would show nothing and still
  // cost setting up every frame.
  const auto& v = out_->vertices;
  const Vec3 ab = v[b].position - v[a].position, ac = v[c].position - v[a].position, bc = ac - ab;
  const float longest = std::max({glm::dot(ab, ab), glm::dot(ac, ac), glm::dot(bc, bc)});
  if (glm::length(glm::cross(ab, ac)) <= 1e-5f * longest) return;
  // A mirrored part (one wing made from the other) would otherwise face inward and be culled from outside.
  if (mirrors_) std::swap(b, c);
  out_->indices.push_back(a);
  out_->indices.push_back(b);
  out_->indices.push_back(c);
}

template <typename Make>
MeshBuilder& MeshBuilder::Each(Make make) {
  out_ = &data_;
  Part whole{static_cast<uint32_t>(data_.vertices.size()), 0, Vec3(0), Vec3(0)};
  make(0);
  whole.vertexEnd = static_cast<uint32_t>(data_.vertices.size());
  const auto partIndex = static_cast<uint32_t>(parts_.size());
  if (whole.vertexEnd > whole.firstVertex) {
    whole.lo = whole.hi = data_.vertices[whole.firstVertex].position;
    for (uint32_t i = whole.firstVertex; i < whole.vertexEnd; ++i) {
      whole.lo = glm::min(whole.lo, data_.vertices[i].position);
      whole.hi = glm::max(whole.hi, data_.vertices[i].position);
    }
    parts_.push_back(whole);
  }
  for (int level = 1; level <= kFarLevels; ++level) {
    MeshData& far = far_[level - 1];
    out_ = &far;
    FarPart part{
        static_cast<uint32_t>(far.vertices.size()), 0, static_cast<uint32_t>(far.indices.size()), 0, 0, 0, partIndex};
    part.error = make(level);
    part.vertexEnd = static_cast<uint32_t>(far.vertices.size());
    part.indexEnd = static_cast<uint32_t>(far.indices.size());
    if (part.vertexEnd == part.firstVertex) continue;
    Vec3 lo = far.vertices[part.firstVertex].position, hi = lo;
    for (uint32_t i = part.firstVertex; i < part.vertexEnd; ++i) {
      lo = glm::min(lo, far.vertices[i].position);
      hi = glm::max(hi, far.vertices[i].position);
    }
    const Vec3 e = hi - lo;
    part.thickness = std::max(std::min(e.x, e.y), std::min(std::max(e.x, e.y), e.z));
    farParts_[level - 1].push_back(part);
  }
  out_ = &data_;
  return *this;
}

namespace {
// A box seen as an occluder: its bounds and its squared half diagonal.
struct Occluder {
  Vec3 lo, hi;
  float size2;
};

// How much of the light from all round a vertex at `p`, facing `n`, is kept off by the `near` parts' boxes and
// by the floor at `floorY`: 0 none .. 1 all. `ownSize2` is the vertex's own part's squared half diagonal.
float OcclusionAt(Vec3 p, Vec3 n, float floorY, const std::vector<const Occluder*>& near, float ownSize2) {
  // The floor: a face low down sees the floor instead of the sky, fully when it looks straight at it.
  constexpr float kFloorReach = 0.35f;  // metres over which a face clears the floor's shade
  const float height = std::max(p.y - floorY, 0.0f);
  float occ = height < kFloorReach * 6 ? (0.5f - 0.5f * n.y) * std::exp(-height / kFloorReach) * 0.9f : 0.0f;
  for (const Occluder* b : near) {
    const Vec3 d = glm::clamp(p, b->lo, b->hi) - p;
    const float dist2 = glm::dot(d, d);
    // Further off than its own size, a part hides too little of the sky to show.
    if (dist2 > b->size2 * 4.0f) continue;
    // Touching (or inside): half the sky gone, whichever way the face looks.
    const float facing = dist2 < 1e-8f ? 0.5f : std::max(glm::dot(n, d), 0.0f) / std::sqrt(dist2);
    // The share of the sky the box covers, by its size against its distance; a part much smaller than the
    // vertex's own shades it less (a trim strip touching a panel's corner must not darken the whole panel).
    const float relative = std::min(1.0f, b->size2 / std::max(ownSize2, 1e-8f));
    occ += facing * relative * b->size2 / (b->size2 + dist2 * 6.0f);
  }
  return std::min(occ, 1.0f);
}
}  // namespace

MeshBuilder& MeshBuilder::BakeOcclusion(float strength) {
  if (data_.vertices.empty()) return *this;
  float floorY = data_.vertices.front().position.y;
  for (const Vertex& v : data_.vertices) floorY = std::min(floorY, v.position.y);
  std::vector<Occluder> boxes;
  boxes.reserve(parts_.size());
  for (const Part& p : parts_) {
    const Vec3 half = (p.hi - p.lo) * 0.5f;
    boxes.push_back({p.lo, p.hi, glm::dot(half, half)});
  }
  // Each part's neighbours: the other boxes near enough to any point of it to shade it (a box shades out to
  // twice its half diagonal), found once a part rather than once a vertex.
  std::vector<std::vector<const Occluder*>> near(boxes.size());
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = 0; j < boxes.size(); ++j) {
      if (i == j) continue;
      const Vec3 gap = glm::max(glm::max(boxes[j].lo - boxes[i].hi, boxes[i].lo - boxes[j].hi), Vec3(0));
      if (glm::dot(gap, gap) <= boxes[j].size2 * 4.0f) near[i].push_back(&boxes[j]);
    }
  const std::vector<const Occluder*> none;
  auto darken = [&](Vertex& v, size_t own) {
    const bool known = own < boxes.size();
    const float occ = OcclusionAt(v.position, v.normal, floorY, known ? near[own] : none, known ? boxes[own].size2 : 0);
    const float k = 1.0f - strength * occ;
    v.color = Vec4(Vec3(v.color) * k, v.color.a);
  };
  for (size_t i = 0; i < parts_.size(); ++i)
    for (uint32_t v = parts_[i].firstVertex; v < parts_[i].vertexEnd; ++v) darken(data_.vertices[v], i);
  for (int level = 0; level < kFarLevels; ++level)
    for (const FarPart& p : farParts_[level])
      for (uint32_t v = p.firstVertex; v < p.vertexEnd; ++v) darken(far_[level].vertices[v], p.part);
  for (Hand& h : coarser_) h.models.front().BakeOcclusion(strength);
  return *this;
}

MeshBuilder& MeshBuilder::Coarser(MeshBuilder coarser, float error) {
  coarser_.push_back({{}, std::max(error, 0.0f)});
  coarser_.back().models.push_back(std::move(coarser));
  return *this;
}

MeshData MeshBuilder::FarData(int level, float* error) const {
  return LevelData(level, level == 1 ? 1.0f / 48.0f : 1.0f / 8.0f, error);
}

MeshData MeshBuilder::LevelData(int level, float thinShare, float* error) const {
  MeshData out;
  float strays = 0;
  if (level >= 1 && level <= kFarLevels && !data_.vertices.empty()) {
    Vec3 lo = data_.vertices.front().position, hi = lo;
    for (const Vertex& v : data_.vertices) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
    }
    const float thinnest = glm::length(hi - lo) * 0.5f * thinShare;
    const MeshData& far = far_[level - 1];
    for (const FarPart& p : farParts_[level - 1]) {
      if (p.thickness < thinnest) {
        strays = std::max(strays, p.thickness);  // a part left out strays by its own thickness
        continue;
      }
      strays = std::max(strays, p.error);
      const auto shift = static_cast<uint32_t>(out.vertices.size()) - p.firstVertex;
      out.vertices.insert(out.vertices.end(), far.vertices.begin() + p.firstVertex, far.vertices.begin() + p.vertexEnd);
      for (uint32_t i = p.firstIndex; i < p.indexEnd; ++i) out.indices.push_back(far.indices[i] + shift);
    }
  }
  if (error) *error = strays;
  return out;
}

std::shared_ptr<const Mesh> MeshBuilder::Build(std::string name) {
  struct Version {
    MeshData data;
    float error;
  };
  std::vector<Version> candidates, versions;
  for (int level = 1; level <= kFarLevels; ++level) {
    float error = 0;
    MeshData d = FarData(level, &error);
    candidates.push_back({std::move(d), error});
  }
  // Leaving the thin parts out can cost much more error than the facets do (an airliner's window band, a
  // carousel's belt): the first level's facets with every part kept come first where leaving them out then
  // saves a fifth of the triangles again.
  float keptError = 0;
  MeshData kept = LevelData(1, 0, &keptError);
  if (candidates.front().data.indices.size() * 5 <= kept.indices.size() * 4)
    candidates.insert(candidates.begin(), {std::move(kept), keptError});
  for (Version& c : candidates) {
    const size_t finer = versions.empty() ? data_.indices.size() : versions.back().data.indices.size();
    if (!c.data.indices.empty() && c.data.indices.size() * 5 <= finer * 4) versions.push_back(std::move(c));
  }
  // The hand-made ones stray by at least what the finer versions do: a version is never drawn nearer than the
  // one before it.
  for (Hand& h : coarser_) {
    MeshData d = h.models.front().Take();
    if (d.indices.empty()) continue;
    // A far version of the builder's that strays as far and has more triangles is never the better choice
    // (leaving thin parts out of a row of seats costs more error than merging the seats).
    while (!versions.empty() && versions.back().error >= h.error &&
           versions.back().data.indices.size() >= d.indices.size())
      versions.pop_back();
    const size_t finer = versions.empty() ? data_.indices.size() : versions.back().data.indices.size();
    const float error = std::max(h.error, versions.empty() ? 0.0f : versions.back().error);
    if (d.indices.size() * 5 <= finer * 4) versions.push_back({std::move(d), error});
  }
  coarser_.clear();
  // Made from the coarsest up, each linked from the next finer one.
  std::shared_ptr<const Mesh> coarser;
  float coarserError = 0;
  for (size_t i = versions.size(); i-- > 0;) {
    coarser =
        Mesh::Create(std::move(versions[i].data), name + " (far " + std::to_string(i + 1) + ")", coarser, coarserError);
    coarserError = versions[i].error;
  }
  return Mesh::Create(Take(), std::move(name), std::move(coarser), coarserError);
}

MeshBuilder& MeshBuilder::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec4 color) {
  return Each([&](int) {
    QuadInto(a, b, c, d, color);
    return 0.0f;
  });
}

void MeshBuilder::QuadInto(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec4 color) {
  Vec3 n = glm::cross(b - a, c - a);
  float len = glm::length(n);
  n = len > 1e-9f ? n / len : Vec3(0, 1, 0);
  uint32_t i0 = Add(a, n, color, {0, 0}), i1 = Add(b, n, color, {1, 0}), i2 = Add(c, n, color, {1, 1}),
           i3 = Add(d, n, color, {0, 1});
  Tri(i0, i1, i2);
  Tri(i0, i2, i3);
}

MeshBuilder& MeshBuilder::Box(Vec3 c, Vec3 s, Vec4 color) {
  return Each([&](int) {
    BoxInto(c, s, color);
    return 0.0f;
  });
}

MeshBuilder& MeshBuilder::Box(Vec3 c, Vec3 s, Vec4 color, unsigned hiddenFaces) {
  return Each([&](int) {
    BoxInto(c, s, color, hiddenFaces);
    return 0.0f;
  });
}

void MeshBuilder::BoxInto(Vec3 c, Vec3 s, Vec4 color, unsigned hidden) {
  Vec3 h = s * 0.5f;
  Vec3 p[8] = {c + Vec3(-h.x, -h.y, -h.z), c + Vec3(h.x, -h.y, -h.z), c + Vec3(h.x, h.y, -h.z),
               c + Vec3(-h.x, h.y, -h.z),  c + Vec3(-h.x, -h.y, h.z), c + Vec3(h.x, -h.y, h.z),
               c + Vec3(h.x, h.y, h.z),    c + Vec3(-h.x, h.y, h.z)};
  if (!(hidden & kPlusZ)) QuadInto(p[4], p[5], p[6], p[7], color);
  if (!(hidden & kMinusZ)) QuadInto(p[1], p[0], p[3], p[2], color);
  if (!(hidden & kPlusX)) QuadInto(p[5], p[1], p[2], p[6], color);
  if (!(hidden & kMinusX)) QuadInto(p[0], p[4], p[7], p[3], color);
  if (!(hidden & kTop)) QuadInto(p[7], p[6], p[2], p[3], color);
  if (!(hidden & kBottom)) QuadInto(p[0], p[1], p[5], p[4], color);
}

MeshBuilder& MeshBuilder::BeveledBox(Vec3 c, Vec3 s, float bevel, Vec4 color) {
  // Far away a bevel is under a pixel: the far version is the plain box.
  return Each([&](int level) {
    if (level == 0) {
      BeveledBoxInto(c, s, bevel, color);
      return 0.0f;
    }
    BoxInto(c, s, color);
    return std::max(bevel, 0.0f);
  });
}

void MeshBuilder::BeveledBoxInto(Vec3 c, Vec3 s, float bevel, Vec4 color) {
  bevel = std::min(bevel, std::min(s.x, std::min(s.y, s.z)) * 0.45f);
  if (bevel <= 0.0005f) return BoxInto(c, s, color);
  // A box whose 8 corners are cut: 6 inset faces, 12 edge chamfers and 8 corner triangles.
  Vec3 h = s * 0.5f, i = h - Vec3(bevel);
  auto P = [&](float x, float y, float z) { return c + Vec3(x, y, z); };
  // Each quad is turned to face away from the box's centre.
  auto Out = [&](Vec3 a, Vec3 b, Vec3 e, Vec3 d) {
    Vec3 n = glm::cross(b - a, e - a);
    if (glm::dot(n, (a + e) * 0.5f - c) < 0)
      QuadInto(a, d, e, b, color);
    else
      QuadInto(a, b, e, d, color);
  };
  // Faces.
  Out(P(-i.x, -i.y, h.z), P(i.x, -i.y, h.z), P(i.x, i.y, h.z), P(-i.x, i.y, h.z));
  Out(P(i.x, -i.y, -h.z), P(-i.x, -i.y, -h.z), P(-i.x, i.y, -h.z), P(i.x, i.y, -h.z));
  Out(P(h.x, -i.y, i.z), P(h.x, -i.y, -i.z), P(h.x, i.y, -i.z), P(h.x, i.y, i.z));
  Out(P(-h.x, -i.y, -i.z), P(-h.x, -i.y, i.z), P(-h.x, i.y, i.z), P(-h.x, i.y, -i.z));
  Out(P(-i.x, h.y, i.z), P(i.x, h.y, i.z), P(i.x, h.y, -i.z), P(-i.x, h.y, -i.z));
  Out(P(-i.x, -h.y, -i.z), P(i.x, -h.y, -i.z), P(i.x, -h.y, i.z), P(-i.x, -h.y, i.z));
  // Edges along x.
  for (float sy : {-1.f, 1.f})
    for (float sz : {-1.f, 1.f}) {
      Vec3 a = P(-i.x, sy * h.y, sz * i.z), b = P(i.x, sy * h.y, sz * i.z);
      Vec3 d = P(-i.x, sy * i.y, sz * h.z), e = P(i.x, sy * i.y, sz * h.z);
      Out(a, b, e, d);
    }
  // Edges along y.
  for (float sx : {-1.f, 1.f})
    for (float sz : {-1.f, 1.f}) {
      Vec3 a = P(sx * h.x, -i.y, sz * i.z), b = P(sx * h.x, i.y, sz * i.z);
      Vec3 d = P(sx * i.x, -i.y, sz * h.z), e = P(sx * i.x, i.y, sz * h.z);
      Out(a, b, e, d);
    }
  // Edges along z.
  for (float sx : {-1.f, 1.f})
    for (float sy : {-1.f, 1.f}) {
      Vec3 a = P(sx * h.x, sy * i.y, -i.z), b = P(sx * h.x, sy * i.y, i.z);
      Vec3 d = P(sx * i.x, sy * h.y, -i.z), e = P(sx * i.x, sy * h.y, i.z);
      Out(a, b, e, d);
    }
  // Corners.
  for (float sx : {-1.f, 1.f})
    for (float sy : {-1.f, 1.f})
      for (float sz : {-1.f, 1.f}) {
        Vec3 a = P(sx * h.x, sy * i.y, sz * i.z), b = P(sx * i.x, sy * h.y, sz * i.z),
             d = P(sx * i.x, sy * i.y, sz * h.z);
        Vec3 n = glm::normalize(Vec3(sx, sy, sz));
        uint32_t ia = Add(a, n, color), ib = Add(b, n, color), id = Add(d, n, color);
        if (glm::dot(glm::cross(b - a, d - a), n) > 0)
          Tri(ia, ib, id);
        else
          Tri(ia, id, ib);
      }
}

namespace {

// Segments round a curved part, by its radius in metres: a part a few centimetres across covers a handful of
// pixels at the game's camera distances, so more facets only cost vertices (llvmpipe shades vertices on one
// thread). Large parts keep what the art asked for.
int SegmentsFor(float radius, int asked) {
  radius = std::abs(radius);
  if (radius < 0.03f) return std::min(asked, 6);
  if (radius < 0.08f) return std::min(asked, 8);
  if (radius < 0.2f) return std::min(asked, 10);
  return asked;
}

// The far version's segments: about half, never under `least` (or what was asked, if fewer).
int FarSegments(int segments, int least) { return std::max(segments / 2, std::min(segments, least)); }

// How far a circle of `radius` made of `segments` straight sides strays from the true circle, metres.
float ChordError(float radius, int segments) {
  return radius * (1.0f - std::cos(kPi / static_cast<float>(std::max(segments, 3))));
}

}  // namespace

MeshBuilder& MeshBuilder::Ellipsoid(Vec3 c, Vec3 r, Vec4 color, int seg) {
  return Ellipsoid(
      c, r, [color](Vec3, Vec3) { return color; }, seg);
}

MeshBuilder& MeshBuilder::Ellipsoid(Vec3 c, Vec3 r, const ColorFn& color, int seg) {
  seg = std::max(SegmentsFor(std::max(r.x, std::max(r.y, r.z)), seg), 6);
  return Each([&](int level) {
    const int n = level == 0 ? seg : level == 1 ? FarSegments(seg, 6) : std::min(seg, 4);
    EllipsoidInto(c, r, color, n);
    return ChordError(std::max(r.x, std::max(r.y, r.z)), n);
  });
}

void MeshBuilder::EllipsoidInto(Vec3 c, Vec3 r, const ColorFn& color, int seg) {
  const int rings = seg / 2 + 1;
  auto base = static_cast<uint32_t>(out_->vertices.size());
  for (int y = 0; y <= rings; ++y) {
    float v = static_cast<float>(y) / static_cast<float>(rings);
    float phi = v * kPi;
    for (int x = 0; x <= seg; ++x) {
      float u = static_cast<float>(x) / static_cast<float>(seg);
      float th = u * 2 * kPi;
      Vec3 unit(std::sin(phi) * std::sin(th), std::cos(phi), std::sin(phi) * std::cos(th));
      Vec3 n = glm::normalize(unit / r);
      Add(c + unit * r, n, color(unit, n), {u, v});
    }
  }
  const auto row = static_cast<uint32_t>(seg + 1);
  for (int y = 0; y < rings; ++y)
    for (int x = 0; x < seg; ++x) {
      uint32_t a = base + static_cast<uint32_t>(y) * row + static_cast<uint32_t>(x);
      uint32_t b = a + row;
      Tri(a, b, a + 1);
      Tri(a + 1, b, b + 1);
    }
}

MeshBuilder& MeshBuilder::Capsule(Vec3 a, Vec3 b, float radius, Vec4 color, int seg) {
  seg = std::max(SegmentsFor(radius, seg), 6);
  return Each([&](int level) {
    const int n = level == 0 ? seg : level == 1 ? FarSegments(seg, 6) : 4;
    const int rings = level == 0 ? seg / 2 : level == 1 ? 2 : 1;
    CapsuleInto(a, b, radius, color, n, rings);
    // The caps' rings split a quarter turn.
    return std::max(ChordError(radius, n), ChordError(radius, rings * 4));
  });
}

void MeshBuilder::CapsuleInto(Vec3 a, Vec3 b, float radius, Vec4 color, int seg, int capRings) {
  Vec3 axis = b - a;
  float len = glm::length(axis);
  Vec3 dir = len > 1e-6f ? axis / len : Vec3(0, 1, 0);
  Vec3 side = std::abs(dir.y) < 0.95f ? glm::normalize(glm::cross(dir, Vec3(0, 1, 0)))
                                      : glm::normalize(glm::cross(dir, Vec3(1, 0, 0)));
  Vec3 up = glm::cross(side, dir);
  const int half = std::max(capRings, 1);
  auto base = static_cast<uint32_t>(out_->vertices.size());
  // Rings from the a-end pole to the b-end pole: a hemisphere, then a hemisphere.
  int ringCount = 0;
  for (int end = 0; end < 2; ++end)
    for (int k = 0; k <= half; ++k) {
      float t = static_cast<float>(k) / static_cast<float>(half);
      float ang = end == 0 ? (-kPi / 2 + t * kPi / 2) : (t * kPi / 2);
      Vec3 center = end == 0 ? a : b;
      float ringR = std::cos(ang) * radius;
      float off = std::sin(ang) * radius;
      for (int x = 0; x <= seg; ++x) {
        float th = static_cast<float>(x) / static_cast<float>(seg) * 2 * kPi;
        Vec3 radial = side * std::cos(th) + up * std::sin(th);
        Vec3 n = glm::normalize(radial * std::cos(ang) + dir * std::sin(ang));
        Add(center + radial * ringR + dir * off, n, color);
      }
      ++ringCount;
    }
  const auto row = static_cast<uint32_t>(seg + 1);
  for (int y = 0; y < ringCount - 1; ++y)
    for (int x = 0; x < seg; ++x) {
      uint32_t i0 = base + static_cast<uint32_t>(y) * row + static_cast<uint32_t>(x);
      uint32_t i1 = i0 + row;
      Tri(i0, i1, i0 + 1);
      Tri(i0 + 1, i1, i1 + 1);
    }
}

MeshBuilder& MeshBuilder::Cylinder(Vec3 a, Vec3 b, float ra, float rb, Vec4 color, int seg, bool caps) {
  return Cylinder(
      a, b, ra, rb, [color](Vec3, Vec3) { return color; }, seg, caps);
}

MeshBuilder& MeshBuilder::Cylinder(Vec3 a, Vec3 b, float ra, float rb, const ColorFn& color, int seg, bool caps) {
  seg = std::max(SegmentsFor(std::max(std::abs(ra), std::abs(rb)), seg), 3);
  return Each([&](int level) {
    const int n = level == 0 ? seg : level == 1 ? FarSegments(seg, 4) : std::min(seg, 3);
    CylinderInto(a, b, ra, rb, color, n, caps);
    return ChordError(std::max(std::abs(ra), std::abs(rb)), n);
  });
}

void MeshBuilder::CylinderInto(Vec3 a, Vec3 b, float ra, float rb, const ColorFn& color, int seg, bool caps) {
  Vec3 axis = b - a;
  float len = glm::length(axis);
  Vec3 dir = len > 1e-6f ? axis / len : Vec3(0, 1, 0);
  Vec3 side = std::abs(dir.y) < 0.95f ? glm::normalize(glm::cross(dir, Vec3(0, 1, 0)))
                                      : glm::normalize(glm::cross(dir, Vec3(1, 0, 0)));
  Vec3 up = glm::cross(side, dir);
  float slope = (ra - rb) / std::max(len, 1e-6f);
  auto base = static_cast<uint32_t>(out_->vertices.size());
  for (int end = 0; end < 2; ++end)
    for (int x = 0; x <= seg; ++x) {
      float th = static_cast<float>(x) / static_cast<float>(seg) * 2 * kPi;
      Vec3 radial = side * std::cos(th) + up * std::sin(th);
      Vec3 n = glm::normalize(radial + dir * slope);
      Vec3 unit(std::cos(th), end == 0 ? -1.f : 1.f, std::sin(th));
      Add((end == 0 ? a : b) + radial * (end == 0 ? ra : rb), n, color(unit, n),
          {static_cast<float>(x) / static_cast<float>(seg), static_cast<float>(end)});
    }
  const auto row = static_cast<uint32_t>(seg + 1);
  for (int x = 0; x < seg; ++x) {
    uint32_t i0 = base + static_cast<uint32_t>(x);
    Tri(i0, i0 + row, i0 + 1);
    Tri(i0 + 1, i0 + row, i0 + row + 1);
  }
  if (caps)
    for (int end = 0; end < 2; ++end) {
      float r = end == 0 ? ra : rb;
      if (r <= 1e-5f) continue;
      Vec3 center = end == 0 ? a : b;
      Vec3 n = end == 0 ? -dir : dir;
      Vec4 cc = color(Vec3(0, end == 0 ? -1.f : 1.f, 0), n);
      uint32_t ic = Add(center, n, cc);
      auto first = static_cast<uint32_t>(out_->vertices.size());
      for (int x = 0; x <= seg; ++x) {
        float th = static_cast<float>(x) / static_cast<float>(seg) * 2 * kPi;
        Add(center + (side * std::cos(th) + up * std::sin(th)) * r, n, cc);
      }
      for (int x = 0; x < seg; ++x) {
        uint32_t i0 = first + static_cast<uint32_t>(x);
        if (end == 0)
          Tri(ic, i0, i0 + 1);
        else
          Tri(ic, i0 + 1, i0);
      }
    }
}

MeshBuilder& MeshBuilder::Plane(Vec3 c, Vec2 s, Vec4 color, Vec2 uvScale) {
  return Each([&](int) {
    Vec3 h(s.x * 0.5f, 0, s.y * 0.5f);
    Vec3 n(0, 1, 0);
    uint32_t i0 = Add(c + Vec3(-h.x, 0, h.z), n, color, {0, 0});
    uint32_t i1 = Add(c + Vec3(h.x, 0, h.z), n, color, {uvScale.x, 0});
    uint32_t i2 = Add(c + Vec3(h.x, 0, -h.z), n, color, {uvScale.x, uvScale.y});
    uint32_t i3 = Add(c + Vec3(-h.x, 0, -h.z), n, color, {0, uvScale.y});
    Tri(i0, i1, i2);
    Tri(i0, i2, i3);
    return 0.0f;
  });
}

MeshBuilder& MeshBuilder::Extrude(const std::vector<Vec2>& given, float depth, Vec3 offset, Vec4 color) {
  const size_t n = given.size();
  if (n < 3) return *this;
  // Either way round: a clockwise outline is walked backwards, so that the caps and sides face outward.
  float twiceArea = 0;
  for (size_t i = 0; i < n; ++i) {
    const Vec2 a = given[i], b = given[(i + 1) % n];
    twiceArea += a.x * b.y - b.x * a.y;
  }
  const std::vector<Vec2> outline = twiceArea < 0 ? std::vector<Vec2>(given.rbegin(), given.rend()) : given;
  return Each([&](int) {
    float z0 = offset.z - depth * 0.5f, z1 = offset.z + depth * 0.5f;
    auto P = [&](Vec2 p, float z) { return Vec3(p.x + offset.x, p.y + offset.y, z); };
    // Caps as fans (the outline is convex).
    auto front = static_cast<uint32_t>(out_->vertices.size());
    for (Vec2 p : outline) Add(P(p, z1), {0, 0, 1}, color);
    for (size_t i = 1; i + 1 < n; ++i)
      Tri(front, front + static_cast<uint32_t>(i), front + static_cast<uint32_t>(i + 1));
    auto back = static_cast<uint32_t>(out_->vertices.size());
    for (Vec2 p : outline) Add(P(p, z0), {0, 0, -1}, color);
    for (size_t i = 1; i + 1 < n; ++i) Tri(back, back + static_cast<uint32_t>(i + 1), back + static_cast<uint32_t>(i));
    for (size_t i = 0; i < n; ++i) {
      Vec2 a = outline[i], b = outline[(i + 1) % n];
      QuadInto(P(a, z1), P(a, z0), P(b, z0), P(b, z1), color);
    }
    return 0.0f;
  });
}

MeshBuilder& MeshBuilder::Append(const MeshData& other) {
  return Each([&](int) {
    auto base = static_cast<uint32_t>(out_->vertices.size());
    for (const Vertex& v : other.vertices) Add(v.position, v.normal, v.color, v.uv);
    for (size_t i = 0; i + 2 < other.indices.size(); i += 3)
      Tri(base + other.indices[i], base + other.indices[i + 1], base + other.indices[i + 2]);
    return 0.0f;
  });
}

MeshBuilder& MeshBuilder::Append(const Mesh& other) {
  return Each([&](int level) {
    // The far version as many steps down as the level (or the coarsest there is), and how far it strays.
    const Mesh* version = &other;
    float error = 0;
    for (int i = 0; i < level && version->far(); ++i) {
      error = version->farError();
      version = version->far();
    }
    const MeshData& d = version->data();
    const float scale = std::max({glm::length(Vec3(m_[0])), glm::length(Vec3(m_[1])), glm::length(Vec3(m_[2]))});
    error *= scale;
    auto base = static_cast<uint32_t>(out_->vertices.size());
    for (const Vertex& v : d.vertices) Add(v.position, v.normal, v.color, v.uv);
    for (size_t i = 0; i + 2 < d.indices.size(); i += 3)
      Tri(base + d.indices[i], base + d.indices[i + 1], base + d.indices[i + 2]);
    return error;
  });
}

MeshBuilder& MeshBuilder::AppendParts(const MeshBuilder& other, const std::function<bool(Vec3, Vec3)>& keep) {
  // Each of the other's vertices' primitive, so that its triangles (which index only their own primitive's
  // vertices) go with it.
  std::vector<uint32_t> partOf(other.data_.vertices.size(), UINT32_MAX);
  std::vector<bool> kept(other.parts_.size(), false);
  std::vector<uint32_t> shift(other.parts_.size(), 0);
  for (size_t i = 0; i < other.parts_.size(); ++i) {
    const auto& p = other.parts_[i];
    kept[i] = keep(p.lo, p.hi);
    if (!kept[i]) continue;
    for (uint32_t v = p.firstVertex; v < p.vertexEnd; ++v) partOf[v] = static_cast<uint32_t>(i);
    shift[i] = static_cast<uint32_t>(data_.vertices.size());
    auto mine = p;
    mine.firstVertex = static_cast<uint32_t>(data_.vertices.size());
    data_.vertices.insert(data_.vertices.end(), other.data_.vertices.begin() + p.firstVertex,
                          other.data_.vertices.begin() + p.vertexEnd);
    mine.vertexEnd = static_cast<uint32_t>(data_.vertices.size());
    parts_.push_back(mine);
  }
  // parts_ grew by the kept ones in order: the other's part i is this one's first + its rank among the kept.
  std::vector<uint32_t> index(other.parts_.size(), 0);
  uint32_t next = static_cast<uint32_t>(parts_.size());
  for (size_t i = other.parts_.size(); i-- > 0;)
    if (kept[i]) index[i] = --next;
  const auto& from = other.data_.indices;
  for (size_t t = 0; t + 2 < from.size(); t += 3) {
    const uint32_t part = partOf[from[t]];
    if (part == UINT32_MAX) continue;
    const uint32_t delta = shift[part] - other.parts_[part].firstVertex;
    for (int k = 0; k < 3; ++k) data_.indices.push_back(from[t + static_cast<size_t>(k)] + delta);
  }
  for (int level = 0; level < kFarLevels; ++level) {
    const MeshData& src = other.far_[level];
    MeshData& dst = far_[level];
    for (const FarPart& p : other.farParts_[level]) {
      if (p.part >= kept.size() || !kept[p.part]) continue;
      FarPart mine = p;
      mine.part = index[p.part];
      mine.firstVertex = static_cast<uint32_t>(dst.vertices.size());
      mine.firstIndex = static_cast<uint32_t>(dst.indices.size());
      dst.vertices.insert(dst.vertices.end(), src.vertices.begin() + p.firstVertex, src.vertices.begin() + p.vertexEnd);
      for (uint32_t i = p.firstIndex; i < p.indexEnd; ++i)
        dst.indices.push_back(src.indices[i] - p.firstVertex + mine.firstVertex);
      mine.vertexEnd = static_cast<uint32_t>(dst.vertices.size());
      mine.indexEnd = static_cast<uint32_t>(dst.indices.size());
      farParts_[level].push_back(mine);
    }
  }
  return *this;
}

}  // namespace k9
