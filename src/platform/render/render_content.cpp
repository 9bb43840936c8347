/*
 * Teaches the content loader to build the cameras and the sun from scene JSON. Each registered
 * function adds its component first and then writes the fields over it, mostly with the
 * component's current value as fallback, so a key left out keeps the default. References to other
 * objects go through ctx.Resolve, whose callback stores the pointer in the component.
 */
#include "platform/render/render_content.h"

#include "platform/core/content.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/camera_rigs.h"
#include "platform/render/light.h"

namespace k9 {
namespace {

// A value of the wrong shape is warned about and dropped whole, while a single entry that is not a
// number becomes 1 without a warning: [0.2, "x", 0.4] gives (0.2, 1, 0.4, 1), the alpha coming
// from Vec4(1).
Vec4 ReadColor(const nlohmann::json& f, const char* key, Vec4 fallback, ContentContext& ctx) {
  if (!f.contains(key)) return fallback;
  const auto& v = f[key];
  if (!v.is_array() || (v.size() != 3 && v.size() != 4)) {
    ctx.Warn(std::string("colour \"") + key + "\" must be [r, g, b] or [r, g, b, a] (0..1)");
    return fallback;
  }
  Vec4 c(1);
  for (size_t i = 0; i < v.size(); ++i) c[static_cast<int>(i)] = v[i].is_number() ? v[i].get<float>() : 1.0f;
  return c;
}

// A missing key and a value that is not a number both give the fallback, without a warning.
template <class T>
T Num(const nlohmann::json& f, const char* key, T fallback) {
  auto it = f.find(key);
  return it != f.end() && it->is_number() ? it->get<T>() : fallback;
}

}  // namespace

void RegisterRenderContent() {
  Content::RegisterComponent("Camera", [](GameObject& o, const nlohmann::json& f, ContentContext& ctx) {
    auto* c = o.AddComponent<Camera>();
    c->drawSky = Content::ReadBool(f, "sky", c->drawSky, ctx);
    c->clearColor = ReadColor(f, "clearColor", c->clearColor, ctx);
    c->fieldOfView = Num(f, "fieldOfView", c->fieldOfView);
    c->nearClip = Num(f, "nearClip", c->nearClip);
    c->farClip = Num(f, "farClip", c->farClip);
    c->depth = Num(f, "depth", c->depth);
    if (f.value("orthographic", false)) c->projection = Camera::Projection::Orthographic;
    c->orthographicSize = Num(f, "orthographicSize", c->orthographicSize);
  });
  Content::RegisterComponent("DirectionalLight", [](GameObject& o, const nlohmann::json& f, ContentContext& ctx) {
    auto* l = o.AddComponent<DirectionalLight>();
    // The light's colour has no alpha: it is widened to four parts for ReadColor and the fourth is
    // dropped again.
    Vec4 c = ReadColor(f, "color", Vec4(l->color, 1), ctx);
    l->color = Vec3(c);
    l->intensity = Num(f, "intensity", l->intensity);
    l->shadows = f.value("shadows", true);
  });
  Content::RegisterComponent("FollowCamera", [](GameObject& o, const nlohmann::json& f, ContentContext& ctx) {
    auto* c = o.AddComponent<FollowCamera>();
    // The preset replaces the settings as a whole, so it must come before the single fields; these
    // then override it or fall back to its values.
    if (f.value("preset", "") == "airplane") c->settings = FollowCamera::Airplane();
    c->settings.distance = Num(f, "distance", c->settings.distance);
    c->settings.height = Num(f, "height", c->settings.height);
    if (f.contains("target") && f["target"].is_string())
      ctx.Resolve(f["target"].get<std::string>(), [c](GameObject* t) { c->target = t; });
  });
  Content::RegisterComponent("PathCamera", [](GameObject& o, const nlohmann::json& f, ContentContext& ctx) {
    auto* c = o.AddComponent<PathCamera>();
    c->duration = Num(f, "duration", c->duration);
    // Points are appended in file order.
    if (f.contains("points") && f["points"].is_array())
      for (const auto& p : f["points"]) c->points.push_back(Content::ReadVec3(p, Vec3(0)));
    if (f.contains("lookAt") && f["lookAt"].is_string())
      ctx.Resolve(f["lookAt"].get<std::string>(), [c](GameObject* t) { c->lookAt = t; });
  });
  Content::RegisterComponent("MenuCameraRig", [](GameObject& o, const nlohmann::json& f, ContentContext&) {
    auto* r = o.AddComponent<MenuCameraRig>();
    // Fills one view in place. A missing position or lookAt is passed on as null JSON, with the
    // view's present value as the fallback.
    auto view = [&f](const char* key, MenuCameraRig::View& v) {
      if (!f.contains(key) || !f[key].is_object()) return;
      v.position = Content::ReadVec3(f[key].value("position", nlohmann::json()), v.position);
      v.lookAt = Content::ReadVec3(f[key].value("lookAt", nlohmann::json()), v.lookAt);
      v.fieldOfView = f[key].value("fieldOfView", v.fieldOfView);
    };
    view("mainView", r->mainView);
    view("dogView", r->dogView);
    r->blendTime = Num(f, "blendTime", r->blendTime);
  });
}

}  // namespace k9
