// Occlusion culling on the processor: the big solid boxes in view (walls, pillars, floor slabs) are drawn into a
// small depth buffer, and a mesh whose bounding box lies wholly behind them there is not handed to the GPU at
// all. In the terminal, walls hide half of what the frustum lets through; every triangle left out is one the
// software rasteriser does not transform and set up on the main thread.
//
// Conservative throughout, so that nothing visible is ever left out: an occluder marks only the buffer pixels
// it covers completely, with the farthest depth it has inside each of them; a box is hidden only when its
// nearest point is behind every pixel its screen rectangle touches; a box reaching the near plane is visible.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace k9 {

class OcclusionBuffer {
 public:
  // Starts a view: `viewProj` maps world to GL clip space (depth -1..1 from near to far); `aspect` is the
  // viewport's width over its height. The buffer is `width` pixels across.
  void Begin(const Mat4& viewProj, float aspect, int width = 256);
  // Adds the box [lo, hi] of mesh space, placed by `world`, as an occluder. Faces turned away from `eye` and
  // the parts of faces behind the near plane are left out.
  void AddBox(Vec3 lo, Vec3 hi, const Mat4& world, Vec3 eye);
  // Ends the occluders; Hidden may be asked from here on.
  void Finish();
  // Whether the box [lo, hi] of mesh space, placed by `world`, is wholly behind the occluders.
  bool Hidden(Vec3 lo, Vec3 hi, const Mat4& world) const;

  int width() const { return width_; }
  int height() const { return height_; }
  // The buffer's depth at a pixel (x right, y up), 1 where no occluder covers it whole.
  float DepthAt(int x, int y) const { return levels_.empty() ? 1.0f : levels_[0][static_cast<size_t>(y * width_ + x)]; }
  int occluders() const { return occluders_; }

 private:
  // Screen-space polygon corner: buffer pixels (origin bottom left) and depth.
  struct Corner {
    float x, y, z;
  };
  void FillConvex(const Corner* p, int n);

  Mat4 viewProj_{1};
  int width_ = 0, height_ = 0;
  int occluders_ = 0;
  // levels_[0] is the buffer; each next level holds the farthest depth of 2x2 texels of the one before.
  std::vector<std::vector<float>> levels_;
  std::vector<int> levelW_, levelH_;
};

}  // namespace k9
