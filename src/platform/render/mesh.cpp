/*
 * Prepares meshes for drawing: it measures their bounds, links equal shapes together and keeps
 * their GPU buffers in step with the GL context. Creation is pure CPU work: the constructor finds
 * the bounds, then Create looks for an earlier mesh of the same triangles in a process-wide,
 * mutex-guarded registry. GL is first touched when VertexArray is asked for, which uploads if the
 * ids are missing or from another context generation. The ids are mutable and unlocked, so that
 * call belongs on the thread where the context is current.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <mutex>
#include <unordered_map>

#include "platform/render/gl_internal.h"

namespace k9 {

namespace {

// The meshes made so far by the hash of their triangles' positions (see Mesh::shape), for finding another of
// the same shape; entries whose mesh has gone are dropped as they are met.
struct ShapeRegistry {
  std::mutex mutex;
  std::unordered_multimap<uint64_t, std::weak_ptr<const Mesh>> meshes;
  size_t sweepAt = 1024;  // past this many entries the gone ones are swept out (every scene load makes new ones)
};
ShapeRegistry& Shapes() {
  static ShapeRegistry* registry = new ShapeRegistry;  // never destroyed: meshes may outlive static teardown
  return *registry;
}

// Hashes positions and indices byte by byte, leaving out normals, colours and uvs so that
// recoloured copies meet in one bucket.
uint64_t ShapeHash(const MeshData& d) {
  uint64_t h = 1469598103934665603ull;
  auto add = [&h](const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  for (const Vertex& v : d.vertices) add(&v.position, sizeof v.position);
  add(d.indices.data(), d.indices.size() * sizeof(uint32_t));
  return h;
}

// Settles hash collisions. Equality is exact and in order: the same surface with its vertices
// listed differently counts as another shape.
bool SameShape(const MeshData& a, const MeshData& b) {
  if (a.vertices.size() != b.vertices.size() || a.indices != b.indices) return false;
  for (size_t i = 0; i < a.vertices.size(); ++i)
    if (a.vertices[i].position != b.vertices[i].position) return false;
  return true;
}

}  // namespace

std::shared_ptr<const Mesh> Mesh::Create(MeshData data, std::string name, std::shared_ptr<const Mesh> far,
                                         float farError) {
  auto mesh = std::shared_ptr<Mesh>(new Mesh(std::move(data), std::move(name)));
  mesh->far_ = std::move(far);
  mesh->farError_ = mesh->far_ ? std::max(farError, 0.0f) : 0.0f;
  if (mesh->data_.indices.empty()) return mesh;
  const uint64_t hash = ShapeHash(mesh->data_);
  ShapeRegistry& shapes = Shapes();
  // Held from the search to the insertion, so that two threads making the same shape cannot both
  // register as its first mesh.
  std::lock_guard<std::mutex> lock(shapes.mutex);
  auto [first, last] = shapes.meshes.equal_range(hash);
  for (auto it = first; it != last;) {
    std::shared_ptr<const Mesh> other = it->second.lock();
    if (!other) {
      it = shapes.meshes.erase(it);
      continue;
    }
    if (SameShape(other->data_, mesh->data_)) {
      // Shares ownership of `other` while pointing at its shape. A mesh that finds a match returns
      // here unregistered, so links never form chains.
      mesh->shape_ = std::shared_ptr<const Mesh>(other, other->shape());
      return mesh;
    }
    ++it;
  }
  shapes.meshes.emplace(hash, mesh);
  if (shapes.meshes.size() > shapes.sweepAt) {
    std::erase_if(shapes.meshes, [](const auto& entry) { return entry.second.expired(); });
    // Doubling the survivors spaces the sweeps out: 800 left set the next at 1600 entries, 300
    // left at 1024.
    shapes.sweepAt = std::max<size_t>(1024, shapes.meshes.size() * 2);
  }
  return mesh;
}

Mesh::Mesh(MeshData data, std::string name) : data_(std::move(data)), name_(std::move(name)) {
  if (data_.vertices.empty()) return;
  min_ = max_ = data_.vertices.front().position;
  for (const Vertex& v : data_.vertices) {
    min_ = glm::min(min_, v.position);
    max_ = glm::max(max_, v.position);
  }
  // Sum the area of the triangles lying in each face plane of the bounds; a closed box has each face's whole.
  const Vec3 size = max_ - min_;
  // The tolerance follows the longest side: 0.4 mm for a 4 m wall.
  const float eps = 1e-4f * std::max(std::max(size.x, size.y), std::max(size.z, 1e-3f));
  float covered[6] = {};
  const auto& vs = data_.vertices;
  const auto& ix = data_.indices;
  for (size_t t = 0; t + 2 < ix.size(); t += 3) {
    const Vec3 a = vs[ix[t]].position, b = vs[ix[t + 1]].position, c = vs[ix[t + 2]].position;
    const float area = 0.5f * glm::length(glm::cross(b - a, c - a));
    for (int axis = 0; axis < 3; ++axis) {
      for (int side = 0; side < 2; ++side) {
        const float plane = side ? max_[axis] : min_[axis];
        if (std::abs(a[axis] - plane) < eps && std::abs(b[axis] - plane) < eps && std::abs(c[axis] - plane) < eps)
          covered[axis * 2 + side] += area;
      }
    }
  }
  fillsBounds_ = true;
  for (int axis = 0; axis < 3; ++axis) {
    // The face across an axis spans the other two: a 2 x 3 x 4 box needs 12 on each x face, within
    // about 0.012. Areas are summed, so doubled triangles overshoot and fail as gaps do.
    const float face = size[(axis + 1) % 3] * size[(axis + 2) % 3];
    for (int side = 0; side < 2; ++side)
      if (std::abs(covered[axis * 2 + side] - face) > 0.001f * face + 1e-9f) fillsBounds_ = false;
  }
}

Mesh::~Mesh() { Release(); }

void Mesh::Release() const {
  // Ids from an older context are only forgotten: in the live one the same numbers may name
  // another object's buffers.
  if (generation_ != 0 && generation_ == gl::Generation()) {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
  }
  vao_ = vbo_ = ibo_ = 0;
  generation_ = 0;
}

unsigned Mesh::VertexArray() const {
  if (generation_ != gl::Generation() || vao_ == 0) Upload();
  return vao_;
}

void Mesh::Upload() const {
  if (generation_ == gl::Generation()) Release();
  vao_ = vbo_ = ibo_ = 0;
  generation_ = gl::Generation();
  glGenVertexArrays(1, &vao_);
  // Bound before the rest because the vertex array records the index buffer binding and, with each
  // attribute pointer, the current GL_ARRAY_BUFFER.
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data_.vertices.size() * sizeof(Vertex)), data_.vertices.data(),
               GL_STATIC_DRAW);
  glGenBuffers(1, &ibo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data_.indices.size() * sizeof(uint32_t)),
               data_.indices.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
  // Unbound so that a later index buffer binding does not replace this mesh's.
  glBindVertexArray(0);
  gl::Check("glBufferData", "mesh " + name_);
}

}  // namespace k9
