// MeshRenderer: draws a mesh with a material at its object's Transform::localToWorldMatrix(). The renderer finds
// every enabled MeshRenderer whose object is active; nothing else needs registering. Repeated props (seat rows,
// desks) that share a mesh and a material are drawn with one instanced call.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace k9 {

// Layers a camera can include or leave out (Camera::cullingMask).
inline constexpr uint32_t kLayerDefault = 1u << 0;
inline constexpr uint32_t kLayerMinimapOnly = 1u << 1;  // drawn only by the minimap's camera (area shapes)
inline constexpr uint32_t kLayerNoMinimap = 1u << 2;    // left out of the minimap (roofs, ceilings)

class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(std::shared_ptr<const Mesh> m, Material mat) : mesh(std::move(m)), material(std::move(mat)) {}

  std::shared_ptr<const Mesh> mesh;
  Material material;
  Vec4 tint{1, 1, 1, 1};  // per-object colour multiplier that keeps batching (travellers' clothes)
  bool castShadows = true;
  // Opaque meshes are drawn in ascending order of this, nearest first within one order. Large grounds that the
  // rest stands on or covers (grass under the whole site) take 1: drawn after what hides them, their hidden
  // pixels fail the depth test before they are shaded.
  int drawOrder = 0;
  uint32_t layer = kLayerDefault;
  // Also shown where walls hide it, as a flat faint colour over them (the target while the dog sniffs): drawn a
  // second time after the world, only where it fails the depth test. Screen cameras only; keep it to a few meshes.
  bool glowThroughWalls = false;
  Vec4 glowColor{1.0f, 0.84f, 0.35f, 0.4f};  // sRGB 0..1; alpha is how strongly it covers what hides it

  void OnEnable() override;
  void OnDisable() override;
  ~MeshRenderer() override;

  // Renderer use: every live MeshRenderer, in no particular order. Valid until a renderer is enabled or disabled.
  static const std::vector<MeshRenderer*>& All();

 private:
  size_t index_ = SIZE_MAX;
};

}  // namespace k9
