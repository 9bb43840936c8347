#include "platform/render/mesh.h"

#include <algorithm>
#include <cstddef>

#include "platform/render/gl_internal.h"

namespace k9 {

std::shared_ptr<const Mesh> Mesh::Create(MeshData data, std::string name, std::shared_ptr<const Mesh> far,
                                         float farError) {
  auto mesh = std::shared_ptr<Mesh>(new Mesh(std::move(data), std::move(name)));
  mesh->far_ = std::move(far);
  mesh->farError_ = mesh->far_ ? std::max(farError, 0.0f) : 0.0f;
  return mesh;
}

Mesh::Mesh(MeshData data, std::string name) : data_(std::move(data)), name_(std::move(name)) {
  if (data_.vertices.empty()) return;
  min_ = max_ = data_.vertices.front().position;
  for (const Vertex& v : data_.vertices) {
    min_ = glm::min(min_, v.position);
    max_ = glm::max(max_, v.position);
  }
}

Mesh::~Mesh() { Release(); }

void Mesh::Release() const {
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
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data_.vertices.size() * sizeof(Vertex)),
               data_.vertices.data(), GL_STATIC_DRAW);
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
  glBindVertexArray(0);
  gl::Check("glBufferData", "mesh " + name_);
}

}  // namespace k9
