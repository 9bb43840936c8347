// Graphics quality levels 0 low, 1 medium, 2 high: what each level changes in the renderer. The level itself is
// set through Renderer::SetQualityLevel (the settings screens apply "_Quality" through the device service).
#pragma once

namespace k9 {

struct QualitySettings {
  int level = 1;
  float resolutionScale = 1.0f;  // world pass resolution / window resolution (interface is always full)
  bool shadows = true;
  int shadowMapSize = 2048;          // texels a side
  float shadowDistance = 60.0f;      // metres around the camera covered by the shadow map
  float nearShadowDistance = 15.0f;  // metres covered by its near square, of the same texels, round the dog
  bool softShadows = true;           // shadow edges filtered over 4x4 texels; false: 3x3 (half the lookups)
  float drawDistance = 400.0f;       // metres: objects farther than this are not drawn
  int msaaSamples = 0;               // multisampling of the world pass (0: off)

  // The fixed table of levels; an out-of-range level is clamped to 0..2.
  static QualitySettings ForLevel(int level);
};

}  // namespace k9
