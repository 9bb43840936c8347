// People: one rig for everyone, dressed by a Look.
#include "art/people.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "art/model_util.h"
#include "art/palette.h"
#include "platform/core/time.h"
#include "platform/render/mesh_renderer.h"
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
  bool skirt = false;   // a knee-length skirt over bare shins
  bool shorts = false;  // bare shins under the trousers' colour
  bool roller = false;  // pulls a wheeled suitcase with the right hand
  bool shoulderBag = false;
  int hat = 0;    // 0 none, 1 beanie, 2 sun cap
  Vec4 shirt{0};  // an open jacket's shirt front (alpha 0: none)
  Vec4 luggage = pal::red;
  float build = 1.0f;  // shoulder width factor
  float girth = 1.0f;  // belly and hips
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
      l.top = l.sleeve = Hex(0x24262A);  // all in black: the one dark figure in a bright cabin
      l.legs = Hex(0x1E1F22);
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
      // A second, independent hash for the rest, so that these do not follow the clothes' colours.
      const unsigned w = (static_cast<unsigned>(variant) + 7u) * 2246822519u;
      static const Vec4 cases[] = {Hex(0x2B2E33), Hex(0x3A7BC8), Hex(0xC0392B),
                                   Hex(0x8E9AA6), Hex(0x2FA6A0), Hex(0x6B4427)};
      l.girth = 0.9f + static_cast<float>(w % 5) * 0.07f;  // slim .. stout
      l.skirt = l.longHair && (w >> 4) % 2 == 0;
      l.shorts = !l.skirt && (w >> 6) % 5 == 0;
      l.roller = !l.backpack && (w >> 8) % 3 != 0;
      l.shoulderBag = !l.roller && !l.backpack && (w >> 10) % 2 == 0;
      l.hat = l.longHair ? 0 : static_cast<int>((w >> 12) % 5 == 0 ? 1 : ((w >> 12) % 5 == 1 ? 2 : 0));
      if ((w >> 15) % 3 == 0) {
        l.shirt = (w >> 17) % 2 ? pal::snow : Hex(0x9FC6E8);
        l.top = l.sleeve = Shade(legs[(w >> 18) % 5], 1.1f);  // a jacket over a light shirt
      }
      l.luggage = cases[(w >> 20) % 6];
      break;
    }
  }
  return l;
}

struct PersonMeshes {
  std::shared_ptr<const Mesh> hips, torso, head, arm, leg, shin, gun, roller;
};

constexpr float kKnee = 0.43f;  // hip joint to knee, metres

PersonMeshes MakeMeshes(const Look& l) {
  PersonMeshes m;
  const float w = l.build, g = l.girth;
  {
    MeshBuilder mb;  // pelvis
    mb.Ellipsoid({0, 0, 0}, {0.16f * w * g, 0.11f, 0.11f * g}, l.legs, 10);
    mb.Cylinder({0, 0.04f, 0}, {0, 0.07f, 0}, 0.158f * w * g, 0.155f * w * g, Shade(l.legs, 0.6f), 10, false);  // belt
    if (l.skirt) mb.Cylinder({0, 0.02f, 0}, {0, -0.42f, 0.0f}, 0.17f * g, 0.23f * g, l.legs, 12, true);
    m.hips = mb.Build("person hips");
  }
  {
    MeshBuilder mb;  // chest and belly, pivot at the waist
    mb.Ellipsoid({0, 0.17f, 0.01f * g}, {0.165f * w * g, 0.2f, 0.115f * g}, l.top, 12);
    mb.Ellipsoid({0, 0.36f, 0}, {0.2f * w, 0.17f, 0.125f}, l.top, 12);
    mb.Ellipsoid({0.18f * w, 0.45f, 0}, {0.075f, 0.07f, 0.075f}, l.sleeve, 8);
    mb.Ellipsoid({-0.18f * w, 0.45f, 0}, {0.075f, 0.07f, 0.075f}, l.sleeve, 8);
    if (l.shirt.a > 0) {  // the open jacket's shirt front and collar
      mb.Box({0, 0.3f, 0.108f + 0.01f * g}, {0.1f, 0.38f, 0.03f}, l.shirt);
      mb.Box({0, 0.5f, 0.07f}, {0.12f, 0.05f, 0.05f}, l.shirt);
    }
    if (l.hood) {
      mb.Ellipsoid({0, 0.53f, -0.08f}, {0.12f, 0.1f, 0.08f}, Shade(l.top, 0.9f), 10);  // the hood's bulk at the neck
      mb.Cylinder({-0.05f, 0.4f, 0.12f}, {-0.05f, 0.25f, 0.125f}, 0.007f, 0.007f, pal::snow, 6, false);
      mb.Cylinder({0.05f, 0.4f, 0.12f}, {0.05f, 0.25f, 0.125f}, 0.007f, 0.007f, pal::snow, 6, false);
      mb.Box({0, 0.12f, 0.1f}, {0.2f * w, 0.1f, 0.04f}, Shade(l.top, 0.85f));  // front pocket
    }
    if (l.vest) {
      // A hi-vis vest over the whole body, two silver bands round it: it reads as police across a hall.
      mb.Ellipsoid({0, 0.29f, 0}, {0.21f * w, 0.23f, 0.138f}, pal::vest, 12);
      for (float y : {0.14f, 0.3f}) mb.Box({0, y, 0.0f}, {0.43f * w, 0.035f, 0.28f}, pal::steel);
      mb.Box({0.08f, 0.42f, 0.128f}, {0.05f, 0.06f, 0.02f}, pal::signYellow);  // badge
    } else if (!l.hood && l.shirt.a == 0) {
      mb.Box({0, 0.5f, 0.07f}, {0.1f, 0.05f, 0.04f}, Shade(l.top, 0.8f));  // collar
    }
    if (l.backpack) {
      mb.BeveledBox({0, 0.33f, -0.18f}, {0.28f * w, 0.34f, 0.14f}, 0.04f, Shade(l.top, 0.55f));
    }
    if (l.shoulderBag) {  // a strap across the chest to a bag on the left hip
      mb.SetTransform(Trs({0, 0.3f, 0}, {0, 0, 38}));
      mb.Box({0, 0, 0}, {0.05f, 0.5f, 0.27f}, Shade(l.luggage, 0.7f));
      mb.ResetTransform();
      mb.BeveledBox({-0.2f * w, 0.02f, 0.02f}, {0.08f, 0.22f, 0.28f}, 0.03f, l.luggage);
    }
    m.torso = mb.Build("person torso");
  }
  {
    MeshBuilder mb;  // neck and head, pivot at the base of the neck
    mb.Cylinder({0, 0, 0}, {0, 0.09f, 0.01f}, 0.05f, 0.048f, l.balaclava ? l.top : l.skin, 8, false);
    Vec4 face = l.balaclava ? Hex(0x1A1B1E) : l.skin;
    mb.Ellipsoid({0, 0.17f, 0.01f}, {0.095f, 0.115f, 0.105f}, face, 12);
    mb.Ellipsoid({0, 0.155f, 0.105f}, {0.018f, 0.024f, 0.02f}, Shade(face, 0.93f), 8);  // nose
    if (l.balaclava) mb.Box({0, 0.19f, 0.085f}, {0.15f, 0.04f, 0.04f}, l.skin);         // eye slit
    for (float s : {-1.f, 1.f}) {
      mb.Ellipsoid({s * 0.035f, 0.19f, 0.098f}, {0.011f, 0.013f, 0.006f}, pal::eye, 6);
      if (!l.balaclava) mb.Ellipsoid({s * 0.094f, 0.17f, 0.0f}, {0.016f, 0.03f, 0.022f}, l.skin, 6);  // ears
    }
    if (l.hood) {
      // The hood up, peaked over a shadowed face: the suspect's outline is a rounded point, no hair.
      mb.Ellipsoid({0, 0.2f, -0.015f}, {0.125f, 0.142f, 0.13f}, l.top, 12);
      mb.Cylinder({0, 0.3f, -0.02f}, {0, 0.355f, -0.06f}, 0.06f, 0.0f, l.top, 8, false);
      mb.Ellipsoid({0, 0.16f, 0.065f}, {0.083f, 0.1f, 0.07f}, Shade(l.skin, 0.8f), 10);  // face in the opening
      mb.Ellipsoid({0, 0.2f, 0.11f}, {0.07f, 0.016f, 0.012f}, Shade(l.top, 0.7f), 6);    // the hood's brim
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
      if (l.hat == 1) {
        mb.Ellipsoid({0, 0.235f, -0.01f}, {0.105f, 0.085f, 0.105f}, l.luggage, 10);  // beanie
      } else if (l.hat == 2) {
        mb.Ellipsoid({0, 0.23f, -0.005f}, {0.104f, 0.075f, 0.104f}, l.sleeve, 10);  // sun cap and its peak
        mb.SetTransform(Trs({0, 0.225f, 0.09f}, {-8, 0, 0}));
        mb.Cylinder({0, 0, 0}, {0, 0.01f, 0}, 0.07f, 0.07f, Shade(l.sleeve, 0.8f), 10, true);
        mb.ResetTransform();
      }
    } else {
      mb.Ellipsoid({0, 0.25f, 0.0f}, {0.08f, 0.04f, 0.08f}, Hex(0x1A1B1E), 8);  // woolly top
    }
    m.head = mb.Build("person head");
  }
  {
    MeshBuilder mb;  // an arm hanging from the shoulder, a little bent at the elbow
    mb.Capsule({0, 0, 0}, {0, -0.28f, 0}, 0.052f * w, l.sleeve, 8);
    mb.Capsule({0, -0.28f, 0}, {0, -0.5f, 0.09f}, 0.045f, l.shortSleeves ? l.skin : l.sleeve, 8);
    mb.Ellipsoid({0, -0.565f, 0.115f}, {0.036f, 0.055f, 0.045f}, l.skin, 8);
    m.arm = mb.Build("person arm");
  }
  {
    // A leg in two parts, the thigh and the shin, the knee a ball at the thigh's end as wide as the shin's top:
    // the shin turns inside it, so bending opens no gap. The thigh's top turns inside the pelvis.
    const float knee = 0.062f;
    const Vec4 shinColor = l.skirt || l.shorts ? l.skin : l.legs;
    MeshBuilder up;
    up.Cylinder({0, 0, 0}, {0, -kKnee, 0.01f}, 0.078f, knee, l.legs, 8, false);
    up.Ellipsoid({0, -kKnee, 0.01f}, Vec3(knee), l.skirt ? l.skin : l.legs, 8);
    m.leg = up.Build("person thigh");
    MeshBuilder lo;  // from the knee
    lo.Cylinder({0, 0, 0}, {0, -0.39f, -0.02f}, knee, 0.048f, shinColor, 8, false);
    if (l.shorts) lo.Cylinder({0, 0.0f, 0}, {0, -0.08f, 0.0f}, knee + 0.006f, 0.058f, l.legs, 8, false);
    lo.BeveledBox({0, -0.45f, 0.035f}, {0.1f, 0.075f, 0.25f}, 0.025f, l.shoes);
    m.shin = lo.Build("person shin");
  }
  {
    MeshBuilder mb;  // a pistol held in the right hand, pointing along the arm
    mb.Box({0, -0.6f, 0.17f}, {0.03f, 0.04f, 0.16f}, pal::rubber);
    mb.Box({0, -0.64f, 0.12f}, {0.028f, 0.07f, 0.035f}, pal::rubber);
    m.gun = mb.Build("pistol");
  }
  if (l.roller) {
    // A wheeled cabin case pulled along by its handle, tipped back on its wheels (origin at the wheels).
    MeshBuilder mb;
    mb.BeveledBox({0, 0.3f, 0}, {0.36f, 0.52f, 0.22f}, 0.04f, l.luggage);
    mb.Box({0, 0.3f, 0.115f}, {0.3f, 0.44f, 0.01f}, Shade(l.luggage, 0.8f));
    for (float x : {-0.08f, 0.08f}) mb.Box({x, 0.76f, -0.08f}, {0.02f, 0.44f, 0.02f}, pal::darkSteel);
    mb.Box({0, 0.98f, -0.08f}, {0.2f, 0.03f, 0.03f}, pal::rubber);
    for (float x : {-0.14f, 0.14f})
      mb.Cylinder({x - 0.02f, 0.03f, -0.08f}, {x + 0.02f, 0.03f, -0.08f}, 0.03f, 0.03f, pal::rubber, 6, true);
    m.roller = mb.Build("roller case");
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
  Material mat = Matte(0.12f);
  // The people the player looks for (the suspect in his dark clothes, the officer in navy) get a faint outline
  // on their turning edges, so they read against a crowd and a dark floor; travellers stay plain.
  if (kind != PersonKind::Traveller) mat.rimLight = 0.3f;
  GameObject* root = GameObject::Create(name, parent);
  GameObject* model = Part(&root->transform(), "Model", {0, 0, 0}, nullptr, mat);
  model->transform().SetLocalScale(Vec3(l.height));
  GameObject* hips = Part(&model->transform(), "Hips", {0, 0.96f, 0}, m.hips, mat);
  GameObject* torso = Part(&hips->transform(), "Torso", {0, 0.04f, 0}, m.torso, mat);
  Part(&torso->transform(), "Head", {0, 0.52f, 0.0f}, m.head, mat);
  const float sx = 0.215f * l.build;
  Part(&torso->transform(), "ArmL", {-sx, 0.46f, 0}, m.arm, mat);
  GameObject* armR = Part(&torso->transform(), "ArmR", {sx, 0.46f, 0}, m.arm, mat);
  if (kind == PersonKind::Officer) Part(&armR->transform(), "Pistol", {0, 0, 0}, m.gun, mat)->SetActive(false);
  for (const char* side : {"L", "R"}) {
    GameObject* leg =
        Part(&hips->transform(), std::string("Leg") + side, {side[0] == 'L' ? -0.088f : 0.088f, -0.04f, 0}, m.leg, mat);
    Part(&leg->transform(), std::string("Shin") + side, {0, -kKnee, 0.01f}, m.shin, mat);
  }
  if (m.roller) {
    // Behind the right hand, the handle in it: the arm pulling it stays back and still.
    GameObject* c = Part(&model->transform(), "Roller", {sx + 0.08f, 0, -0.55f}, m.roller, mat);
    c->transform().SetLocalRotation(EulerDegrees(32, 0, 0));
  }
  ContactShadow(&root->transform(), Vec2(0.36f * l.build, 0.3f) * l.height, 0.5f);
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
  shinL_ = root->FindDeep("ShinL");
  shinR_ = root->FindDeep("ShinR");
  pulling_ = root->FindDeep("Roller") != nullptr;
  for (int i = 0; i < 2; ++i)
    if (Transform* shin = i ? shinR_ : shinL_)
      if (const auto* r = shin->gameObject()->GetComponent<MeshRenderer>(); r && r->mesh)
        sole_ = {Vec3(0, r->mesh->boundsMin().y, r->mesh->boundsMin().z + 0.03f),
                 Vec3(0, r->mesh->boundsMin().y, r->mesh->boundsMax().z - 0.03f)};
  // Each person breathes and looks about on a clock of their own, so that a crowd does not move as one.
  const Vec3 at = root->position();
  idleClock_ = std::fmod(std::abs(at.x * 1.7f + at.z * 2.3f), 50.0f);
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
  const float s = std::sin(a), c = std::cos(a);
  const float legSwing = (0.42f + 0.38f * runK) * moving;
  const float armSwing = (0.4f + 0.75f * runK) * moving;
  const float still = (1.0f - moving) * (1.0f - bustedT_) * (1.0f - aimT_);
  idleClock_ += frozen ? 0.0f : dt;
  const float t = frozen ? poseTime + idleClock_ : idleClock_;
  const float breathe = std::sin(t * 1.6f);

  // The walk swings: the hips turn with the leading leg and rock over the standing one, the shoulders turn
  // against them, the head stays level. Standing, the weight shifts now and then and the head looks about.
  const float hipYaw = s * (0.12f + 0.04f * runK) * moving;
  const float hipRoll = c * 0.05f * moving * (1.0f - runK * 0.5f) + still * 0.035f * std::sin(t * 0.5f);
  hips_->SetLocalRotation(glm::angleAxis(hipYaw, kUp) * glm::angleAxis(hipRoll, kForward));
  if (torso_)
    torso_->SetLocalRotation(glm::angleAxis(0.05f * moving + 0.22f * runK + still * 0.012f * breathe, kRight) *
                             glm::angleAxis(-hipYaw * 1.9f, kUp) * glm::angleAxis(-hipRoll * 0.7f, kForward));
  if (head_) {
    const float look = still * 0.45f * std::sin(t * 0.37f) * std::sin(t * 0.19f + 2.0f);
    head_->SetLocalRotation(glm::angleAxis(look + hipYaw * 0.8f, kUp) *
                            glm::angleAxis(-0.15f * runK - 0.1f * aimT_ + still * 0.05f * std::sin(t * 0.29f), kRight));
  }
  // Legs: the swinging leg bends at the knee to clear the floor, the standing one stays nearly straight.
  auto Leg = [&](Transform* leg, Transform* shin, float phase) {
    if (!leg) return;
    const float sw = std::sin(phase), cw = std::cos(phase);
    leg->SetLocalRotation(glm::angleAxis(sw * legSwing + still * 0.03f * std::sin(t * 0.5f), kRight));
    const float lift = std::pow(std::max(0.0f, -cw), 1.3f);
    if (shin) shin->SetLocalRotation(glm::angleAxis((lift * (0.75f + 0.9f * runK) + 0.1f * runK) * moving, kRight));
  };
  Leg(legL_, shinL_, a);
  Leg(legR_, shinR_, a + kPi);
  // Feet on the floor: the hips drop by what the legs' swing and bend take from their reach, and rise a little
  // through each running stride's flight.
  float lowest = 0;
  bool any = false;
  for (int i = 0; i < 2; ++i) {
    Transform *leg = i ? legR_ : legL_, *shin = i ? shinR_ : shinL_;
    if (!leg || !shin) continue;
    for (Vec3 sole : sole_) {  // heel and toe
      const Vec3 p =
          hips_->localRotation() *
          (leg->localPosition() + leg->localRotation() * (shin->localPosition() + shin->localRotation() * sole));
      lowest = any ? std::min(lowest, p.y) : p.y;
      any = true;
    }
  }
  const float flight = std::abs(s) * 0.05f * runK * moving;
  Vec3 hips = hips_->localPosition();
  hips.y = any ? -lowest + flight : 0.96f;
  hips_->SetLocalPosition(hips);

  // Arms: the walk swing, then blended to hands up (busted) or both arms forward holding the pistol (aim). The
  // hand pulling a case stays back on its handle.
  auto Arm = [&](Transform* arm, float side, float swing) {
    if (!arm) return;
    Quat walk = glm::angleAxis(swing, kRight) * glm::angleAxis(side * (0.08f + 0.15f * runK), kForward);
    if (pulling_ && side > 0) walk = glm::angleAxis(0.3f + 0.03f * s * moving, kRight) * glm::angleAxis(0.1f, kForward);
    // Standing: arms hang and drift with the breath.
    walk = walk * glm::angleAxis(still * 0.04f * breathe * side, kForward);
    Quat up = glm::angleAxis(-2.75f, kRight) * glm::angleAxis(side * 0.35f, kForward);
    Quat forward = glm::angleAxis(side * -0.28f, kUp) * glm::angleAxis(-1.45f, kRight);
    Quat q = glm::slerp(walk, up, bustedT_);
    q = glm::slerp(q, forward, aimT_ * (1.0f - bustedT_));
    arm->SetLocalRotation(q);
  };
  Arm(armL_, -1.0f, -s * armSwing);
  Arm(armR_, 1.0f, s * armSwing);
  if (gun_) {
    bool show = aimT_ > 0.3f;
    if (gun_->gameObject()->activeSelf() != show) gun_->gameObject()->SetActive(show);
  }
}

}  // namespace k9::art
