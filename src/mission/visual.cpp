#include "mission/visual.h"

#include "art/visual_bridge.h"
#include "platform/render/renderer.h"

namespace k9 {

void Visual::Awake() {
  // Drawables only where something draws them: a headless run without --render stays free of mesh work.
  if (look_ || !Renderer::Current()) return;
  look_ = art::BuildVisual(*gameObject(), kind, size, Vec4{color.r, color.g, color.b, color.a}, variant);
}

}  // namespace k9
