#include "platform/render/quality.h"

#include <algorithm>

namespace k9 {

QualitySettings QualitySettings::ForLevel(int level) {
  QualitySettings q;
  q.level = std::clamp(level, 0, 2);
  switch (q.level) {
    case 0:  // low: a smaller world pass, no shadows, a short view
      q.resolutionScale = 0.6f;
      q.shadows = false;
      q.shadowMapSize = 0;
      q.shadowDistance = 0;
      q.nearShadowDistance = 0;
      q.softShadows = false;
      q.drawDistance = 140.0f;
      q.msaaSamples = 0;
      break;
    case 1:  // medium: full resolution, one shadow map (and its near square), edges filtered over 3x3 texels
      q.resolutionScale = 1.0f;
      q.shadows = true;
      q.shadowMapSize = 1024;
      q.shadowDistance = 45.0f;
      q.nearShadowDistance = 12.0f;
      q.softShadows = false;
      q.drawDistance = 300.0f;
      q.msaaSamples = 0;
      break;
    default:  // high: sharper, softer-edged shadows over a wider area, multisampled edges, the whole airport
      q.resolutionScale = 1.0f;
      q.shadows = true;
      q.shadowMapSize = 2048;
      q.shadowDistance = 70.0f;
      q.nearShadowDistance = 16.0f;
      q.softShadows = true;
      q.drawDistance = 600.0f;
      q.msaaSamples = 4;
      break;
  }
  return q;
}

}  // namespace k9
