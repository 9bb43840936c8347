// Meshes: indexed triangle lists kept on the CPU and uploaded to the GPU on first use. A Mesh is immutable once
// created and shared (std::shared_ptr) by every MeshRenderer that shows it; its GPU buffers go with the last
// reference. Positions are metres in the mesh's own space; colours are sRGB, 0..1, multiplied by the material.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace k9 {

struct Vertex {
  Vec3 position{0};
  Vec3 normal{0, 1, 0};
  Vec4 color{1};
  Vec2 uv{0};
};

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;  // three a triangle, counter-clockwise seen from the front
};

class Mesh {
 public:
  // Makes a shared mesh from `data`; `name` appears in GL error lines. An empty mesh draws nothing. `far` (may
  // be null) is a coarser version of the same model whose surface strays at most `farError` metres (mesh space)
  // from this one's; the renderer draws it instead where that is under a pixel.
  static std::shared_ptr<const Mesh> Create(MeshData data, std::string name, std::shared_ptr<const Mesh> far = nullptr,
                                            float farError = 0);
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  const std::string& name() const { return name_; }
  const MeshData& data() const { return data_; }
  size_t triangleCount() const { return data_.indices.size() / 3; }
  // The coarser version drawn far away (nullptr when there is none) and how far it strays, metres.
  const Mesh* far() const { return far_.get(); }
  float farError() const { return farError_; }
  // Axis-aligned bounds in mesh space, metres.
  Vec3 boundsMin() const { return min_; }
  Vec3 boundsMax() const { return max_; }
  // The first live mesh made of the same triangles (equal positions and indices, whatever the colours and
  // normals), or this one: passes that draw depth alone (the shadow map) draw all of them in one call, so that
  // people who differ only in their clothes' colours cast in one call a part.
  const Mesh* shape() const { return shape_ ? shape_.get() : this; }
  // Whether the triangles cover every face of the bounds whole: the mesh is a closed box (a wall, a slab) and
  // hides whatever is behind it, which the renderer's occlusion culling relies on.
  bool fillsBounds() const { return fillsBounds_; }

  // Renderer use: the vertex array for the current GL context, uploading on first use.
  unsigned VertexArray() const;

 private:
  Mesh(MeshData data, std::string name);
  void Upload() const;
  void Release() const;

  MeshData data_;
  std::string name_;
  std::shared_ptr<const Mesh> far_;
  std::shared_ptr<const Mesh> shape_;  // another mesh of the same triangles, kept alive while this one is
  float farError_ = 0;
  Vec3 min_{0}, max_{0};
  bool fillsBounds_ = false;
  mutable unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
  mutable unsigned generation_ = 0;  // GL context generation the ids belong to (0: none)
};

}  // namespace k9
