// People: one rig for everyone, dressed by a Look.
#include "art/people.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "art/model_util.h"
#include "art/palette.h"
#include "platform/core/time.h"
#include "platform/render/pose.h"

namespace k9::art {
namespace {

constexpr float kPi = 3.14159265f;

struct Look {
  Vec4 skin = pal::skinLight, top = pal::wallAccent, sleeve = pal::wallAccent, legs = pal::jeans, shoes = pal::shoe;
  Vec4 hair = pal::hairBrown;
  bool hood = false;       // hoodie with the hood up
  bool balaclava = false;  // face covered but the eyes
  bool cap = false;        // police cap
  bool vest = false;       // hi-vis vest over the top
  bool longHair = false;
  bool shortSleeves = false;
  bool backpack = false;
  float build = 1.0f;  // shoulder width factor
  float height = 1.0f;
};

Look LookOf(PersonKind kind, int variant) {
  Look l;
  const unsigned v = static_cast<unsigned>(variant) * 2654435761u;
  switch (kind) {
    case PersonKind::Criminal:
      l.top = l.sleeve = pal::hoodie;
      l.legs = Shade(pal::jeans, 0.7f);
      l.hood = true;
      l.skin = pal::skinMid;
      l.hair = pal::hairDark;
      l.build = 1.05f;
      break;
    case PersonKind::Hijacker:
      l.top = l.sleeve = Hex(0x3B3F2F);
      l.legs = Hex(0x2E2F33);
      l.balaclava = true;
      l.skin = pal::skinLight;
      l.build = 1.1f;
      l.height = 1.03f;
      break;
    case PersonKind::Officer:
      l.top = l.sleeve = pal::uniform;
      l.legs = pal::uniform;
      l.cap = true;
      l.vest = true;
      l.skin = (v >> 8) % 3 == 0 ? pal::skinDark : ((v >> 8) % 3 == 1 ? pal::skinMid : pal::skinLight);
      l.hair = pal::hairDark;
      l.build = 1.08f;
      break;
    case PersonKind::Traveller: {
      static const Vec4 tops[] = {Hex(0xE0523F), Hex(0x3DAA6B), Hex(0xF6C445), Hex(0x7B5EA7), Hex(0xF2F2EE),
                                  Hex(0x2FA6A0), Hex(0xF08A3C), Hex(0xE889B5), Hex(0x6F95C6)};
      static const Vec4 legs[] = {pal::jeans, Hex(0x3A3A40), Hex(0xC8B68E), Hex(0x5B6570), Hex(0x24406B)};
      static const Vec4 skins[] = {pal::skinLight, pal::skinMid, pal::skinDark, Hex(0xE8B98F)};
      static const Vec4 hairs[] = {pal::hairDark, pal::hairBrown, pal::hairBlond, Hex(0x9A9A9A), Hex(0xA0522D)};
      l.top = tops[v % 9];
      l.sleeve = (v >> 5) % 4 == 0 ? Shade(l.top, 0.85f) : l.top;
      l.legs = legs[(v >> 9) % 5];
      l.skin = skins[(v >> 13) % 4];
      l.hair = hairs[(v >> 17) % 5];
      l.longHair = (v >> 21) % 3 == 0;
      l.shortSleeves = (v >> 23) % 3 == 0;
      l.backpack = (v >> 25) % 3 == 0;
      l.build = 0.92f + static_cast<float>((v >> 27) % 4) * 0.05f;
      l.height = 0.94f + static_cast<float>((v >> 29) % 4) * 0.03f;
      break;
    }
  }
  return l;
}

struct PersonMeshes {
  std::shared_ptr<const Mesh> hips, torso, head, arm, leg, gun;
};

PersonMeshes MakeMeshes(const Look& l) {
  PersonMeshes m;
  const float w = l.build;
  {
    MeshBuilder mb;  // pelvis
    mb.Ellipsoid({0, 0, 0}, {0.16f * w, 0.11f, 0.11f}, l.legs, 10);
    mb.Cylinder({0, 0.04f, 0}, {0, 0.07f, 0}, 0.158f * w, 0.155f * w, Shade(l.legs, 0.6f), 10, false);  // belt
    m.hips = mb.Build("person hips");
  }
  {
    MeshBuilder mb;  // chest and belly, pivot at the waist
    mb.Ellipsoid({0, 0.17f, 0}, {0.165f * w, 0.2f, 0.115f}, l.top, 12);
    mb.Ellipsoid({0, 0.36f, 0}, {0.2f * w, 0.17f, 0.125f}, l.top, 12);
    mb.Ellipsoid({0.18f * w, 0.45f, 0}, {0.075f, 0.07f, 0.075f}, l.sleeve, 8);
    mb.Ellipsoid({-0.18f * w, 0.45f, 0}, {0.075f, 0.07f, 0.075f}, l.sleeve, 8);
    if (l.hood) {
      mb.Ellipsoid({0, 0.53f, -0.08f}, {0.12f, 0.1f, 0.08f}, Shade(l.top, 0.9f), 10);  // the hood's bulk at the neck
      mb.Cylinder({-0.05f, 0.4f, 0.12f}, {-0.05f, 0.25f, 0.125f}, 0.007f, 0.007f, pal::snow, 6, false);
      mb.Cylinder({0.05f, 0.4f, 0.12f}, {0.05f, 0.25f, 0.125f}, 0.007f, 0.007f, pal::snow, 6, false);
      mb.Box({0, 0.12f, 0.1f}, {0.2f * w, 0.1f, 0.04f}, Shade(l.top, 0.85f));  // front pocket
    }
    if (l.vest) {
      mb.Ellipsoid({0, 0.3f, 0}, {0.205f * w, 0.2f, 0.135f}, pal::vest, 12);
      mb.Box({0, 0.22f, 0.0f}, {0.42f * w, 0.03f, 0.275f}, pal::steel);       // reflective band
      mb.Box({0.08f, 0.4f, 0.125f}, {0.05f, 0.06f, 0.02f}, pal::signYellow);  // badge
    } else if (!l.hood) {
      mb.Box({0, 0.5f, 0.07f}, {0.1f, 0.05f, 0.04f}, Shade(l.top, 0.8f));  // collar
    }
    if (l.backpack) {
      mb.BeveledBox({0, 0.33f, -0.18f}, {0.28f * w, 0.34f, 0.14f}, 0.04f, Shade(l.top, 0.55f));
    }
    m.torso = mb.Build("person torso");
  }
  {
    MeshBuilder mb;  // neck and head, pivot at the base of the neck
    mb.Cylinder({0, 0, 0}, {0, 0.09f, 0.01f}, 0.05f, 0.048f, l.balaclava ? l.top : l.skin, 8, false);
    Vec4 face = l.balaclava ? Hex(0x1F2124) : l.skin;
    mb.Ellipsoid({0, 0.17f, 0.01f}, {0.095f, 0.115f, 0.105f}, face, 12);
    mb.Ellipsoid({0, 0.155f, 0.105f}, {0.018f, 0.024f, 0.02f}, Shade(face, 0.93f), 8);  // nose
    if (l.balaclava) mb.Box({0, 0.19f, 0.085f}, {0.15f, 0.04f, 0.04f}, l.skin);         // eye slit
    for (float s : {-1.f, 1.f}) {
      mb.Ellipsoid({s * 0.035f, 0.19f, 0.098f}, {0.011f, 0.013f, 0.006f}, pal::eye, 6);
      if (!l.balaclava) mb.Ellipsoid({s * 0.094f, 0.17f, 0.0f}, {0.016f, 0.03f, 0.022f}, l.skin, 6);  // ears
    }
    if (l.hood) {
      mb.Ellipsoid({0, 0.19f, -0.015f}, {0.118f, 0.135f, 0.125f}, l.top, 12);  // hood around the head
      mb.Ellipsoid({0, 0.16f, 0.06f}, {0.085f, 0.1f, 0.07f}, l.skin, 10);      // face in the hood opening
      mb.Ellipsoid({0, 0.19f, 0.105f}, {0.06f, 0.012f, 0.01f}, pal::eye, 6);   // shadowed brow
    } else if (l.cap) {
      mb.Cylinder({0, 0.22f, 0.0f}, {0, 0.3f, -0.005f}, 0.104f, 0.112f, pal::uniform, 12, true);
      mb.Cylinder({0, 0.235f, 0.0f}, {0, 0.255f, 0.0f}, 0.106f, 0.106f, pal::black, 12, false);  // band
      mb.SetTransform(Trs({0, 0.225f, 0.09f}, {-12, 0, 0}, {1, 1, 1}));
      mb.Cylinder({0, 0, 0}, {0, 0.012f, 0}, 0.075f, 0.075f, pal::black, 10, true);  // brim
      mb.ResetTransform();
      mb.Box({0, 0.275f, 0.105f}, {0.03f, 0.03f, 0.01f}, pal::signYellow);  // cap badge
    } else if (!l.balaclava) {
      mb.Ellipsoid({0, 0.215f, -0.012f}, {0.1f, 0.085f, 0.1f}, l.hair, 10);
      if (l.longHair) mb.Ellipsoid({0, 0.13f, -0.06f}, {0.1f, 0.14f, 0.07f}, l.hair, 10);
    } else {
      mb.Ellipsoid({0, 0.25f, 0.0f}, {0.08f, 0.04f, 0.08f}, Hex(0x1F2124), 8);  // woolly top
    }
    m.head = mb.Build("person head");
  }
  {
    MeshBuilder mb;  // an arm hanging from the shoulder
    mb.Capsule({0, 0, 0}, {0, -0.28f, 0}, 0.052f * w, l.sleeve, 8);
    mb.Capsule({0, -0.28f, 0}, {0, -0.52f, 0.03f}, 0.045f, l.shortSleeves ? l.skin : l.sleeve, 8);
    mb.Ellipsoid({0, -0.585f, 0.035f}, {0.036f, 0.055f, 0.045f}, l.skin, 8);
    m.arm = mb.Build("person arm");
  }
  {
    MeshBuilder mb;  // a leg from the hip joint to the shoe
    mb.Capsule({0, 0, 0}, {0, -0.43f, 0.01f}, 0.074f, l.legs, 8);
    mb.Capsule({0, -0.43f, 0.01f}, {0, -0.82f, -0.01f}, 0.058f, l.legs, 8);
    mb.BeveledBox({0, -0.88f, 0.045f}, {0.1f, 0.075f, 0.25f}, 0.025f, l.shoes);
    m.leg = mb.Build("person leg");
  }
  {
    MeshBuilder mb;  // a pistol held in the right hand, pointing along the arm
    mb.Box({0, -0.62f, 0.08f}, {0.03f, 0.04f, 0.16f}, pal::rubber);
    mb.Box({0, -0.66f, 0.03f}, {0.028f, 0.07f, 0.035f}, pal::rubber);
    m.gun = mb.Build("pistol");
  }
  return m;
}

const PersonMeshes& MeshesFor(PersonKind kind, int variant) {
  static std::map<std::pair<int, int>, PersonMeshes> cache;
  int v = kind == PersonKind::Traveller ? ((variant % 24) + 24) % 24 : (kind == PersonKind::Officer ? variant % 3 : 0);
  auto key = std::make_pair(static_cast<int>(kind), v);
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, MakeMeshes(LookOf(kind, v))).first;
  return it->second;
}

}  // namespace

GameObject* BuildPerson(PersonKind kind, int variant, Transform* parent, std::string_view name) {
  const Look l = LookOf(kind, kind == PersonKind::Traveller ? ((variant % 24) + 24) % 24 : variant % 3);
  const PersonMeshes& m = MeshesFor(kind, variant);
  const Material mat = Matte(0.12f);
  GameObject* root = GameObject::Create(name, parent);
  GameObject* model = Part(&root->transform(), "Model", {0, 0, 0}, nullptr, mat);
  model->transform().localScale = Vec3(l.height);
  GameObject* hips = Part(&model->transform(), "Hips", {0, 0.96f, 0}, m.hips, mat);
  GameObject* torso = Part(&hips->transform(), "Torso", {0, 0.04f, 0}, m.torso, mat);
  Part(&torso->transform(), "Head", {0, 0.52f, 0.0f}, m.head, mat);
  const float sx = 0.215f * l.build;
  Part(&torso->transform(), "ArmL", {-sx, 0.46f, 0}, m.arm, mat);
  GameObject* armR = Part(&torso->transform(), "ArmR", {sx, 0.46f, 0}, m.arm, mat);
  if (kind == PersonKind::Officer) Part(&armR->transform(), "Pistol", {0, 0, 0}, m.gun, mat)->SetActive(false);
  Part(&hips->transform(), "LegL", {-0.088f, -0.04f, 0}, m.leg, mat);
  Part(&hips->transform(), "LegR", {0.088f, -0.04f, 0}, m.leg, mat);
  root->AddComponent<PersonRig>();
  return root;
}

// ---- PersonRig ----

void PersonRig::Start() {
  Transform* root = transform();
  hips_ = root->FindDeep("Hips");
  torso_ = root->FindDeep("Torso");
  head_ = root->FindDeep("Head");
  armL_ = root->FindDeep("ArmL");
  armR_ = root->FindDeep("ArmR");
  legL_ = root->FindDeep("LegL");
  legR_ = root->FindDeep("LegR");
  gun_ = root->FindDeep("Pistol");
  lastPos_ = root->position();
  hasLast_ = true;
}

void PersonRig::LateUpdate() {
  const Pose* pose = FindPose(*gameObject());
  const float dt = Time::deltaTime;
  if (pose) {
    speed = pose->speed;
    busted = pose->handsUp > 0.5f;
    aim = pose->aim > 0.5f;
  } else if (measureSpeed && dt > 0) {
    Vec3 p = transform()->position();
    Vec3 d = p - lastPos_;
    d.y = 0;
    speed = hasLast_ ? glm::length(d) / dt : 0.0f;
    lastPos_ = p;
    hasLast_ = true;
  }
  if (!hips_) return;
  const bool frozen = poseTime >= 0;
  const float v = forcedSpeed >= 0 ? forcedSpeed : speed;
  smoothSpeed_ = frozen ? v : smoothSpeed_ + (v - smoothSpeed_) * std::min(1.0f, dt * 8.0f);
  auto Toward = [dt](float& x, bool on, float rate) {
    x = std::clamp(x + (on ? 1.0f : -1.0f) * rate * dt, 0.0f, 1.0f);
  };
  Toward(bustedT_, busted, 5.0f);
  Toward(aimT_, aim, 6.0f);
  if (frozen) {
    bustedT_ = busted ? 1.0f : 0.0f;
    aimT_ = aim ? 1.0f : 0.0f;
  }
  if (pose) {
    bustedT_ = pose->handsUp;
    aimT_ = pose->aim;
  }
  // Run above 2.2 m/s (or with the flag); the cycle's rate follows the speed.
  const float runK = Smooth(1.8f, 3.2f, smoothSpeed_) * (1.0f - bustedT_);
  const float moving = Smooth(0.05f, 0.4f, smoothSpeed_);
  const float freq = 0.9f + smoothSpeed_ * 0.28f;
  if (pose)
    phase_ = pose->runPhase;
  else if (frozen)
    phase_ = poseTime * freq;
  else
    phase_ += dt * freq * (moving > 0 ? 1.0f : 0.0f);
  const float a = 2 * kPi * phase_;
  const float s = std::sin(a);
  const float legSwing = (0.42f + 0.38f * runK) * moving;
  const float armSwing = (0.35f + 0.75f * runK) * moving;

  hips_->localPosition.y = 0.96f + std::abs(std::cos(a)) * (0.025f + 0.04f * runK) * moving - 0.03f * runK;
  if (torso_)
    torso_->localRotation =
        glm::angleAxis(0.06f * moving + 0.22f * runK, kRight) * glm::angleAxis(s * 0.08f * moving, kUp);
  if (head_) head_->localRotation = glm::angleAxis(-0.15f * runK - 0.1f * aimT_, kRight);
  if (legL_) legL_->localRotation = glm::angleAxis(s * legSwing, kRight);
  if (legR_) legR_->localRotation = glm::angleAxis(-s * legSwing, kRight);

  // Arms: the walk swing, then blended to hands up (busted) or both arms forward holding the pistol (aim).
  auto Arm = [&](Transform* arm, float side, float swing) {
    if (!arm) return;
    Quat walk = glm::angleAxis(swing, kRight) * glm::angleAxis(side * (0.08f + 0.15f * runK), kForward);
    Quat up = glm::angleAxis(-2.75f, kRight) * glm::angleAxis(side * 0.35f, kForward);
    Quat forward = glm::angleAxis(side * -0.28f, kUp) * glm::angleAxis(-1.45f, kRight);
    Quat q = glm::slerp(walk, up, bustedT_);
    q = glm::slerp(q, forward, aimT_ * (1.0f - bustedT_));
    arm->localRotation = q;
  };
  Arm(armL_, -1.0f, -s * armSwing);
  Arm(armR_, 1.0f, s * armSwing);
  if (gun_) {
    bool show = aimT_ > 0.3f;
    if (gun_->gameObject()->activeSelf() != show) gun_->gameObject()->SetActive(show);
  }
}

}  // namespace k9::art
