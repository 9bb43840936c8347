// Content types of the render module for scene files (content/*.json): "Camera", "FollowCamera", "PathCamera",
// "MenuCameraRig", "DirectionalLight". Each reads its fields by their
// component field names ("fieldOfView", "target", "points", ...); an unknown value is logged with the file.
#pragma once

namespace k9 {
// Registers the types with Content::RegisterComponent; safe to call more than once.
void RegisterRenderContent();
}  // namespace k9
