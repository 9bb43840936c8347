#include "platform/render/occlusion.h"

#include <algorithm>
#include <cmath>

namespace k9 {
namespace {

// The box's corners: bit 0 picks x, bit 1 y, bit 2 z from hi (set) or lo.
Vec3 BoxCorner(Vec3 lo, Vec3 hi, int i) {
  return {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
}

// The faces as corner indices going round each one.
constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};

}  // namespace

void OcclusionBuffer::Begin(const Mat4& viewProj, float aspect, int width) {
  viewProj_ = viewProj;
  width_ = std::max(width, 1);
  height_ = std::max(1, static_cast<int>(std::lround(static_cast<float>(width_) / std::max(aspect, 1e-3f))));
  occluders_ = 0;
  // The level sizes only change with the viewport's shape; the storage is kept between frames.
  levelW_.clear();
  levelH_.clear();
  int w = width_, h = height_;
  for (;;) {
    levelW_.push_back(w);
    levelH_.push_back(h);
    if (w == 1 && h == 1) break;
    w = (w + 1) / 2;
    h = (h + 1) / 2;
  }
  levels_.resize(levelW_.size());
  levels_[0].assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 1.0f);
}

void OcclusionBuffer::AddBox(Vec3 lo, Vec3 hi, const Mat4& world, Vec3 eye) {
  Vec3 w[8];
  Vec4 clip[8];
  const Mat4 m = viewProj_ * world;
  for (int i = 0; i < 8; ++i) {
    const Vec3 c = BoxCorner(lo, hi, i);
    w[i] = Vec3(world * Vec4(c, 1));
    clip[i] = m * Vec4(c, 1);
  }
  const Vec3 centre = (w[0] + w[7]) * 0.5f;
  bool drew = false;
  for (const auto& f : kFaces) {
    const Vec3 fc = (w[f[0]] + w[f[1]] + w[f[2]] + w[f[3]]) * 0.25f;
    Vec3 n = glm::cross(w[f[1]] - w[f[0]], w[f[3]] - w[f[0]]);
    if (glm::dot(n, fc - centre) < 0) n = -n;
    if (glm::dot(n, eye - fc) <= 0) continue;  // turned away: the faces in front cover what it would
    // Clip the face to the near plane (z + w >= 0 in clip space), then project.
    Vec4 in[4] = {clip[f[0]], clip[f[1]], clip[f[2]], clip[f[3]]};
    Vec4 out[8];
    int count = 0;
    for (int i = 0; i < 4; ++i) {
      const Vec4& a = in[i];
      const Vec4& b = in[(i + 1) % 4];
      const float da = a.z + a.w, db = b.z + b.w;
      if (da >= 0) out[count++] = a;
      if ((da >= 0) != (db >= 0)) out[count++] = a + (b - a) * (da / (da - db));
    }
    if (count < 3) continue;
    Corner p[8];
    for (int i = 0; i < count; ++i) {
      const float iw = 1.0f / std::max(out[i].w, 1e-6f);
      p[i] = {(out[i].x * iw * 0.5f + 0.5f) * static_cast<float>(width_),
              (out[i].y * iw * 0.5f + 0.5f) * static_cast<float>(height_), out[i].z * iw};
    }
    FillConvex(p, count);
    drew = true;
  }
  if (drew) ++occluders_;
}

void OcclusionBuffer::FillConvex(const Corner* p, int n) {
  // Winding and the depth plane z = A x + B y + C, from the corner triangle with the largest area (a clipped
  // face can have nearly collinear neighbours).
  float area = 0;
  for (int i = 0; i < n; ++i) {
    const Corner &a = p[i], &b = p[(i + 1) % n];
    area += a.x * b.y - b.x * a.y;
  }
  if (std::abs(area) < 1e-6f) return;
  const float s = area > 0 ? 1.0f : -1.0f;
  float best = 0, A = 0, B = 0;
  for (int i = 1; i + 1 < n; ++i) {
    const float e1x = p[i].x - p[0].x, e1y = p[i].y - p[0].y, e1z = p[i].z - p[0].z;
    const float e2x = p[i + 1].x - p[0].x, e2y = p[i + 1].y - p[0].y, e2z = p[i + 1].z - p[0].z;
    const float det = e1x * e2y - e2x * e1y;
    if (std::abs(det) <= best) continue;
    best = std::abs(det);
    A = (e1z * e2y - e2z * e1y) / det;
    B = (e2z * e1x - e1z * e2x) / det;
  }
  if (best <= 0) return;
  const float C = p[0].z - A * p[0].x - B * p[0].y;
  // The farthest depth of the plane inside a pixel: its value at the centre plus half a pixel of slope each way.
  const float pixelSpread = 0.5f * (std::abs(A) + std::abs(B));

  // Each edge as a x + b y + c >= 0 inside.
  float ea[8], eb[8], ec[8];
  float ymin = p[0].y, ymax = p[0].y;
  for (int i = 0; i < n; ++i) {
    const Corner &a = p[i], &b = p[(i + 1) % n];
    ea[i] = -(b.y - a.y) * s;
    eb[i] = (b.x - a.x) * s;
    ec[i] = -(ea[i] * a.x + eb[i] * a.y);
    ymin = std::min(ymin, a.y);
    ymax = std::max(ymax, a.y);
  }
  const int row0 = std::max(0, static_cast<int>(std::floor(ymin)));
  const int row1 = std::min(height_, static_cast<int>(std::ceil(ymax)));
  std::vector<float>& buf = levels_[0];
  for (int r = row0; r < row1; ++r) {
    // Columns x whose whole pixel square [x, x+1] x [r, r+1] is inside every edge.
    float xlo = 0, xhi = static_cast<float>(width_ - 1);
    bool empty = false;
    for (int i = 0; i < n && !empty; ++i) {
      const float a = ea[i], b = eb[i];
      const float k = b * (b > 0 ? static_cast<float>(r) : static_cast<float>(r + 1)) + ec[i];
      // A small margin toward outside-is-empty keeps rounding from marking a pixel the face only grazes.
      const float margin = 1e-4f * (std::abs(a) + std::abs(b));
      if (a > 0)
        xlo = std::max(xlo, std::ceil((-k + margin) / a));
      else if (a < 0)
        xhi = std::min(xhi, std::floor((-k + margin) / a - 1.0f));
      else
        empty = k < margin;
    }
    if (empty || xlo > xhi) continue;
    const int x0 = static_cast<int>(xlo), x1 = static_cast<int>(xhi);
    float z = A * (static_cast<float>(x0) + 0.5f) + B * (static_cast<float>(r) + 0.5f) + C + pixelSpread;
    float* row = &buf[static_cast<size_t>(r) * static_cast<size_t>(width_)];
    for (int x = x0; x <= x1; ++x, z += A) row[x] = std::min(row[x], z);
  }
}

void OcclusionBuffer::Finish() {
  for (size_t l = 1; l < levels_.size(); ++l) {
    const int pw = levelW_[l - 1], ph = levelH_[l - 1], w = levelW_[l], h = levelH_[l];
    const std::vector<float>& src = levels_[l - 1];
    std::vector<float>& dst = levels_[l];
    dst.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
      const int y0 = 2 * y, y1 = std::min(2 * y + 1, ph - 1);
      for (int x = 0; x < w; ++x) {
        const int x0 = 2 * x, x1 = std::min(2 * x + 1, pw - 1);
        dst[static_cast<size_t>(y * w + x)] =
            std::max(std::max(src[static_cast<size_t>(y0 * pw + x0)], src[static_cast<size_t>(y0 * pw + x1)]),
                     std::max(src[static_cast<size_t>(y1 * pw + x0)], src[static_cast<size_t>(y1 * pw + x1)]));
      }
    }
  }
}

bool OcclusionBuffer::Hidden(Vec3 lo, Vec3 hi, const Mat4& world) const {
  if (occluders_ == 0) return false;
  const Mat4 m = viewProj_ * world;
  float xmin = 1e30f, xmax = -1e30f, ymin = 1e30f, ymax = -1e30f, zmin = 1e30f;
  for (int i = 0; i < 8; ++i) {
    const Vec4 c = m * Vec4(BoxCorner(lo, hi, i), 1);
    if (c.z + c.w <= 0 || c.w <= 1e-6f) return false;  // reaches the near plane
    const float iw = 1.0f / c.w;
    xmin = std::min(xmin, c.x * iw);
    xmax = std::max(xmax, c.x * iw);
    ymin = std::min(ymin, c.y * iw);
    ymax = std::max(ymax, c.y * iw);
    zmin = std::min(zmin, c.z * iw);
  }
  const float fw = static_cast<float>(width_), fh = static_cast<float>(height_);
  const int x0 = std::max(0, static_cast<int>(std::floor((xmin * 0.5f + 0.5f) * fw)));
  const int x1 = std::min(width_ - 1, static_cast<int>(std::floor((xmax * 0.5f + 0.5f) * fw)));
  const int y0 = std::max(0, static_cast<int>(std::floor((ymin * 0.5f + 0.5f) * fh)));
  const int y1 = std::min(height_ - 1, static_cast<int>(std::floor((ymax * 0.5f + 0.5f) * fh)));
  if (x0 > x1 || y0 > y1) return false;  // off the buffer: the frustum's business, not ours
  // The finest level where the rectangle spans at most eight texels each way.
  size_t l = 0;
  while (l + 1 < levels_.size() && (((x1 >> l) - (x0 >> l)) >= 8 || ((y1 >> l) - (y0 >> l)) >= 8)) ++l;
  const std::vector<float>& level = levels_[l];
  const int w = levelW_[l];
  for (int y = y0 >> l; y <= (y1 >> l); ++y)
    for (int x = x0 >> l; x <= (x1 >> l); ++x)
      if (level[static_cast<size_t>(y * w + x)] >= zmin) return false;
  return true;
}

}  // namespace k9
