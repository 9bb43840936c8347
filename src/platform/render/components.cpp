// Registries of the render components: each enabled component whose object is active is listed, so the renderer
// never searches the scene.
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/gl_internal.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"

namespace k9 {
namespace {
std::vector<MeshRenderer*>& MeshRenderers() {
  static std::vector<MeshRenderer*> list;
  return list;
}
std::vector<Camera*>& Cameras() {
  static std::vector<Camera*> list;
  return list;
}
std::vector<DirectionalLight*>& Lights() {
  static std::vector<DirectionalLight*> list;
  return list;
}
template <class T>
void Add(std::vector<T*>& list, T* item) {
  for (T* x : list)
    if (x == item) return;
  list.push_back(item);
}
}  // namespace

void MeshRenderer::OnEnable() {
  if (index_ != SIZE_MAX) return;
  index_ = MeshRenderers().size();
  MeshRenderers().push_back(this);
}
void MeshRenderer::OnDisable() {
  if (index_ == SIZE_MAX) return;
  auto& list = MeshRenderers();
  list[index_] = list.back();
  list[index_]->index_ = index_;
  list.pop_back();
  index_ = SIZE_MAX;
}
MeshRenderer::~MeshRenderer() { OnDisable(); }
const std::vector<MeshRenderer*>& MeshRenderer::All() { return MeshRenderers(); }

void Camera::OnEnable() { Add(Cameras(), this); }
void Camera::OnDisable() { gl::EraseUnordered(Cameras(), this); }
Camera::~Camera() { gl::EraseUnordered(Cameras(), this); }
const std::vector<Camera*>& Camera::All() { return Cameras(); }

Camera* Camera::Main() {
  Camera* best = nullptr;
  for (Camera* c : Cameras())
    if (!c->targetTexture && (!best || c->depth >= best->depth)) best = c;
  return best;
}

Mat4 Camera::ViewMatrix() const {
  const Transform* t = transform();
  Vec3 eye = t->position();
  Quat r = t->rotation();
  // The engine's frame is left-handed (+X right, +Y up, +Z forward); GL's view space is right-handed. Mirroring
  // x keeps the camera's right() on the right of the screen; the world passes use clockwise front faces for it.
  Vec3 f = r * kForward, u = r * kUp;
  return glm::scale(Mat4(1), Vec3(-1, 1, 1)) * glm::lookAt(eye, eye + f, u);
}

Mat4 Camera::ProjectionMatrix(float aspect, float farOverride) const {
  float farPlane = farOverride > 0 ? farOverride : farClip;
  if (projection == Projection::Orthographic) {
    float h = orthographicSize, w = h * aspect;
    return glm::ortho(-w, w, -h, h, nearClip, farPlane);
  }
  return glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farPlane);
}

void DirectionalLight::OnEnable() { Add(Lights(), this); }
void DirectionalLight::OnDisable() { gl::EraseUnordered(Lights(), this); }
DirectionalLight::~DirectionalLight() { gl::EraseUnordered(Lights(), this); }
DirectionalLight* DirectionalLight::Active() { return Lights().empty() ? nullptr : Lights().front(); }

}  // namespace k9
