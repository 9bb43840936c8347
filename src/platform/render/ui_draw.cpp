#include "platform/render/ui_draw.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "platform/core/content.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/media/image.h"
#include "platform/render/minimap.h"
#include "platform/render/renderer.h"
#include "platform/render/renderer_impl.h"
#include "platform/render/ui_style.h"
#include "platform/ui/minimap.h"
#include "platform/ui/ui.h"

namespace k9 {
namespace {

namespace st = ui_style;

struct Named {
  const char* name;
  Icon icon;
};
constexpr Named kIcons[] = {
    {"icon_bark", Icon::Bark},       {"icon_attack", Icon::Attack},     {"icon_pickbag", Icon::PickBag},
    {"icon_pause", Icon::Pause},     {"icon_play", Icon::Play},         {"icon_home", Icon::Home},
    {"icon_restart", Icon::Restart}, {"icon_next", Icon::Next},         {"icon_back", Icon::Back},
    {"icon_close", Icon::Close},     {"icon_settings", Icon::Settings}, {"icon_sound", Icon::Sound},
    {"icon_music", Icon::Music},     {"icon_lock", Icon::Lock},         {"icon_coin", Icon::Coin},
    {"icon_star", Icon::Star},       {"icon_check", Icon::Check},       {"icon_timer", Icon::Timer},
    {"icon_shop", Icon::Shop},       {"icon_video", Icon::Video},       {"icon_paw", Icon::Paw},
    {"icon_dog", Icon::Dog},         {"icon_person", Icon::Person},     {"icon_bag", Icon::Bag},
    {"icon_flag", Icon::Flag},       {"icon_arrow", Icon::Arrow},       {"icon_info", Icon::Info},
    {"minimap_player", Icon::Arrow}, {"minimap_target", Icon::Star},    {"star_filled", Icon::Star},
    {"star_empty", Icon::Star}};

// An empty rating star is the star icon in a dim outline colour, whatever the image's tint.
constexpr Vec4 kEmptyStar{0.42f, 0.47f, 0.58f, 1.0f};

const Icon* IconFor(const std::string& sprite) {
  if (sprite.size() < 5) return nullptr;
  for (const Named& n : kIcons)
    if (sprite == n.name) return &n.icon;
  return nullptr;
}

// Sprite files, loaded once by name (a missing one is logged once and kept as the checker).
const Texture& SpriteTexture(const std::string& name) {
  static std::map<std::string, std::shared_ptr<Texture>, std::less<>> cache;
  auto it = cache.find(name);
  if (it == cache.end())
    it = cache.emplace(name, Texture::Load(Content::Dir() / "ui" / "sprites" / (name + ".png"))).first;
  return *it->second;
}

Vec4 V(Color c) { return {c.r, c.g, c.b, c.a}; }
Vec4 Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// UI canvas rectangles (bottom-left origin, y up, over the whole window) to painter rectangles (top-left of
// the reference area, y down).
struct Mapper {
  float height;  // canvas height in canvas units
  Vec2 origin;   // painter coordinates of the window's top-left corner
  UiRect operator()(const Rect& r) const {
    return {origin.x + r.x, origin.y + (height - r.y - r.height), r.width, r.height};
  }
};

FontStyle StyleOf(const Text& label) {
  return label.bold || label.font.find("Bold") != std::string::npos ? FontStyle::Bold : FontStyle::Regular;
}

HAlign H(TextAlign a) {
  switch (a) {
    case TextAlign::UpperLeft:
    case TextAlign::MiddleLeft:
    case TextAlign::LowerLeft:
      return HAlign::Left;
    case TextAlign::UpperRight:
    case TextAlign::MiddleRight:
    case TextAlign::LowerRight:
      return HAlign::Right;
    default:
      return HAlign::Center;
  }
}
VAlign Vt(TextAlign a) {
  switch (a) {
    case TextAlign::UpperLeft:
    case TextAlign::UpperCenter:
    case TextAlign::UpperRight:
      return VAlign::Top;
    case TextAlign::LowerLeft:
    case TextAlign::LowerCenter:
    case TextAlign::LowerRight:
      return VAlign::Bottom;
    default:
      return VAlign::Middle;
  }
}

// Runtime pictures (a downloaded icon, the frames of a promotion video): one texture per picture, uploaded
// again when the picture's version moves on, dropped once nothing holds the picture.
const Texture* RuntimeTexture(const std::shared_ptr<const RgbaImage>& image) {
  struct Entry {
    std::weak_ptr<const RgbaImage> image;
    std::shared_ptr<Texture> texture;
    uint64_t version = 0;
  };
  static std::map<const RgbaImage*, Entry> cache;
  if (!image || image->width <= 0 || image->height <= 0 ||
      image->pixels.size() < static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4)
    return nullptr;
  for (auto it = cache.begin(); it != cache.end();) it = it->second.image.expired() ? cache.erase(it) : std::next(it);
  Entry& e = cache[image.get()];
  if (!e.texture || e.image.lock() != image) {
    e.image = image;
    e.texture = Texture::FromPixels(image->width, image->height, image->pixels, image->source);
    e.version = image->version;
  } else if (e.version != image->version) {
    e.texture->SetPixels(image->width, image->height, image->pixels);
    e.version = image->version;
  }
  return e.texture.get();
}

void DrawImage(UiPainter& p, const UI::DrawItem& item, UiRect r, const Mapper& map) {
  const Image& img = *item.image;
  const Vec4 color = Mul(img.color, item.tint);
  const Button* button = item.element->GetComponent<Button>();
  if (const Icon* icon = IconFor(img.sprite)) {
    // An icon, also when it is a button itself (the rating stars): pressed darkens it, disabled fades it.
    Vec4 c = img.sprite == "star_empty" ? kEmptyStar : color;
    if (button && !button->interactable)
      c.w *= 0.4f;
    else if (button && button->pressed())
      c = {c.x * 0.75f, c.y * 0.75f, c.z * 0.75f, c.w};
    p.DrawIcon(*icon, r, c);
    return;
  }
  if (button || img.sprite == "button") {
    st::State s = st::State::Normal;
    if (button && !button->interactable)
      s = st::State::Disabled;
    else if (button && button->pressed())
      s = st::State::Pressed;
    if (img.sprite == "round") {
      // A round action button; its icon is a child Image drawn over it.
      st::RoundButton(p, r.center(), std::min(r.w, r.h) * 0.5f, Icon::Paw, s, V(img.color), false);
    } else {
      st::Button(p, r, "", s, V(img.color));
    }
    return;
  }
  const bool fill = img.fillMethod != FillMethod::None && img.fillAmount < 0.999f;
  const FillShape shape = img.fillMethod == FillMethod::Vertical    ? FillShape::Vertical
                          : img.fillMethod == FillMethod::Radial360 ? FillShape::Radial
                                                                    : FillShape::Horizontal;
  if (!img.texture && (img.sprite.empty() || img.sprite == "panel" || img.sprite == "round" || img.sprite == "ring")) {
    const Vec2 canvas = p.canvas().size;
    const bool fullScreen = r.w >= canvas.x - 1 && r.h >= canvas.y - 1;
    float radius = fullScreen ? 0.0f : std::min(12.0f, std::min(r.w, r.h) * 0.25f);
    if (img.sprite == "round" || img.sprite == "ring") radius = std::min(r.w, r.h) * 0.5f;
    if (img.sprite == "ring") {
      p.Circle(r.center(), radius, color, std::max(2.0f, radius * 0.12f));
    } else if (img.sprite == "panel") {
      st::Panel(p, r, 22);
    } else if (fill) {
      p.FilledImage(nullptr, r, color, img.fillAmount, shape, radius);
    } else {
      p.Rect(r, color, radius);
    }
    return;
  }
  const Texture* runtime = img.texture ? RuntimeTexture(img.texture) : nullptr;
  const Texture& tex = runtime ? *runtime : SpriteTexture(img.sprite);
  UiRect dst = r;
  if (img.preserveAspect && tex.width() > 0 && tex.height() > 0) {
    float aspect = static_cast<float>(tex.width()) / static_cast<float>(tex.height());
    if (r.w / r.h > aspect)
      dst = {r.x + (r.w - r.h * aspect) * 0.5f, r.y, r.h * aspect, r.h};
    else
      dst = {r.x, r.y + (r.h - r.w / aspect) * 0.5f, r.w, r.w / aspect};
  }
  if (fill)
    p.FilledImage(&tex, dst, color, img.fillAmount, shape, 0);
  else
    p.Image(tex, dst, color);
  (void)map;
}

// The part of the segment a..b (canvas units from the disc's centre) inside the circle of `radius`; false when
// none of it is.
bool ClipToDisc(Vec2& a, Vec2& b, float radius) {
  const Vec2 d = b - a;
  const float qa = glm::dot(d, d), qb = 2 * glm::dot(a, d), qc = glm::dot(a, a) - radius * radius;
  if (qa < 1e-6f) return qc <= 0;
  const float disc = qb * qb - 4 * qa * qc;
  if (disc <= 0) return false;
  const float root = std::sqrt(disc);
  const float t0 = std::max((-qb - root) / (2 * qa), 0.0f), t1 = std::min((-qb + root) / (2 * qa), 1.0f);
  if (t0 >= t1) return false;
  const Vec2 from = a;
  a = from + d * t0;
  b = from + d * t1;
  return true;
}

// The route's segments inside the disc, as painter points (pairs), into `out` (kept between frames: no
// allocation once it has grown).
void RouteSegments(const Minimap& minimap, UiRect disc, std::vector<Vec2>& out) {
  out.clear();
  const std::vector<Vec3>& route = minimap.route();
  const float radius = disc.w * 0.5f - 3;
  const Vec2 centre = disc.center();
  for (size_t i = 1; i < route.size(); ++i) {
    Vec2 a = minimap.Project(route[i - 1]), b = minimap.Project(route[i]);
    if (!ClipToDisc(a, b, radius)) continue;
    out.push_back(centre + Vec2(a.x, -a.y));
    out.push_back(centre + Vec2(b.x, -b.y));
  }
}

void DrawMinimap(UiPainter& p, const Minimap& minimap, UiRect r) {
  // The picture comes from the render side's MinimapCamera, kept on the model's player and radius.
  MinimapCamera* camera = MinimapCamera::Instance();
  if (!camera && minimap.player()) {
    // First draw of a map with a player: its picture's camera is made beside the model, and lives with it.
    GameObject* holder = GameObject::Create("MinimapPicture", const_cast<Transform*>(minimap.transform()));
    camera = holder->AddComponent<MinimapCamera>();
  }
  if (camera) {
    camera->SetPlayer(minimap.player());
    camera->worldRadius = minimap.worldRadius;
    camera->rotateWithPlayer = minimap.rotateWithPlayer;
  }
  const float side = std::min(r.w, r.h);
  UiRect disc{r.x + (r.w - side) * 0.5f, r.y + (r.h - side) * 0.5f, side, side};
  static std::vector<Vec2> route;
  RouteSegments(minimap, disc, route);
  if (!minimap.player()) route.clear();
  st::MinimapDisc(p, disc, camera && minimap.player() ? camera->texture().get() : nullptr, route);
  if (camera && minimap.player()) camera->MarkShown();
  if (!minimap.player()) return;
  // Markers: Project gives canvas units from the map's centre (y up).
  for (MinimapMarker* m : Minimap::Markers()) {
    if (!m->shown()) continue;
    Vec2 q = minimap.ProjectClamped(m->transform()->position());
    const Icon* icon = IconFor(m->icon);
    st::MinimapMarkerDot(p, disc.center() + Vec2(q.x, -q.y), V(m->color), icon ? *icon : Icon::Star);
  }
}

// The keyboard focus: a dark frame with a bright yellow one inside it, just outside the widget, so it reads on
// light and dark panels alike; round buttons get round rings.
void DrawFocusRing(UiPainter& p, const UI::DrawItem& item, UiRect r) {
  constexpr Vec4 kDark{0.05f, 0.05f, 0.08f, 0.95f}, kBright{1.0f, 0.84f, 0.1f, 1.0f};
  const Image* img = item.element->GetComponent<Image>();
  if (img && img->sprite == "round") {
    const float radius = std::min(r.w, r.h) * 0.5f;
    p.Circle(r.center(), radius + 10, kDark, 6);
    p.Circle(r.center(), radius + 6, kBright, 4);
    return;
  }
  auto frame = [&p](UiRect o, float w, Vec4 c) {
    p.Rect({o.x, o.y, o.w, w}, c);
    p.Rect({o.x, o.y + o.h - w, o.w, w}, c);
    p.Rect({o.x, o.y + w, w, o.h - 2 * w}, c);
    p.Rect({o.x + o.w - w, o.y + w, w, o.h - 2 * w}, c);
  };
  frame(r.Inset(-10), 4, kDark);
  frame(r.Inset(-6), 4, kBright);
}

}  // namespace

int Renderer::PrepareText(const Scene& scene) {
  GlPainter* painter = impl_->ui.painter.get();
  if (!painter) return 0;
  const size_t before = painter->sheetCount();
  const float scale = impl_->canvas.scale;
  auto visit = [&](auto& self, const Transform& t) -> void {
    for (const auto& c : t.gameObject()->components())
      if (const auto* label = dynamic_cast<const Text*>(c.get()); label && label->fontSize > 0)
        painter->PrepareSheet(static_cast<float>(label->fontSize) * scale, StyleOf(*label));
    for (const Transform* child : t.children()) self(self, *child);
  };
  for (GameObject* root : scene.GetRootGameObjects()) visit(visit, root->transform());
  return static_cast<int>(painter->sheetCount() - before);
}

int Renderer::glyphSheets() const { return impl_->ui.painter ? static_cast<int>(impl_->ui.painter->sheetCount()) : 0; }

void DrawUserInterface(UiPainter& p) {
  const std::vector<UI::DrawItem>& items = UI::BuildDrawList();
  if (items.empty()) return;
  const CanvasTransform& t = p.canvas();
  const Mapper map{t.size.y, t.ToCanvas({0, 0})};
  bool clipping = false;
  Rect clip;
  for (const UI::DrawItem& item : items) {
    if (item.clipped != clipping || (item.clipped && !(item.clip == clip))) {
      if (clipping) p.PopClip();
      clipping = item.clipped;
      clip = item.clip;
      if (clipping) p.PushClip(map(clip));
    }
    const UiRect r = map(item.rect);
    if (item.focusRing) {
      DrawFocusRing(p, item, r);
    } else if (item.minimap) {
      DrawMinimap(p, *item.minimap, r);
    } else if (item.image) {
      DrawImage(p, item, r, map);
    } else if (item.text) {
      const Text& label = *item.text;
      const FontStyle style = StyleOf(label);
      // From the sheet of its size at rest: a pop-up growing from nothing would otherwise ask for a sheet at
      // each size on the way, each made and put on the GPU in the frame it is first needed.
      p.Text(label.text.str(), r, static_cast<float>(label.fontSize) * item.scale.y, V(label.color), H(label.alignment),
             Vt(label.alignment), style, true, static_cast<float>(label.fontSize));
    }
  }
  if (clipping) p.PopClip();
}

}  // namespace k9
