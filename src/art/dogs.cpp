// The four dogs. Every part is built in its own pivot space so that the rig only turns parts about their joints.
#include "art/dogs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "art/model_util.h"
#include "art/palette.h"
#include "platform/core/time.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/pose.h"

namespace k9::art {
namespace {

constexpr float kPi = 3.14159265f;

// What makes each dog look like itself. Lengths in metres before `scale`.
struct Breed {
  float scale = 1.0f;
  float bodyY = 0.56f;  // withers height of the body's centre line
  Vec3 body{0.16f, 0.18f, 0.40f};
  float legRadius = 0.05f;
  float neckLength = 0.22f;
  Vec3 skull{0.115f, 0.105f, 0.135f};
  float muzzleLength = 0.2f;
  float muzzleRadius = 0.062f;
  bool erectEars = true;
  float earLength = 0.15f;
  bool curledTail = false;
  float tailLength = 0.38f;
  float tailRadius = 0.055f;
  Vec4 coat = pal::tan, saddle = pal::black, belly = pal::tanLight, legs = pal::tan, muzzle = pal::black;
  Vec4 ears = pal::black, tail = pal::tan, eyes = pal::eye;
  float saddleFrom = 0.25f;  // unit height above which the body is saddle colour
};

Breed BreedOf(int id) {
  Breed b;
  switch (id) {
    case 2:  // lean, dark-masked fawn: longer legs, slimmer body, short coat
      b.scale = 1.0f;
      b.bodyY = 0.6f;
      b.body = {0.135f, 0.165f, 0.39f};
      b.legRadius = 0.042f;
      b.skull = {0.1f, 0.1f, 0.13f};
      b.muzzleLength = 0.21f;
      b.muzzleRadius = 0.055f;
      b.earLength = 0.16f;
      b.tailRadius = 0.035f;
      b.coat = pal::fawn;
      b.saddle = Shade(pal::fawn, 0.78f);
      b.belly = Mix(pal::fawn, pal::tanLight, 0.5f);
      b.legs = pal::fawn;
      b.muzzle = pal::black;
      b.ears = pal::black;
      b.tail = Shade(pal::fawn, 0.8f);
      b.saddleFrom = 0.55f;
      break;
    case 3:  // big black-and-rust: heavy body, broad head, folded ears
      b.scale = 1.12f;
      b.bodyY = 0.57f;
      b.body = {0.195f, 0.205f, 0.43f};
      b.legRadius = 0.06f;
      b.skull = {0.135f, 0.12f, 0.14f};
      b.muzzleLength = 0.16f;
      b.muzzleRadius = 0.075f;
      b.erectEars = false;
      b.earLength = 0.11f;
      b.tailLength = 0.16f;
      b.tailRadius = 0.045f;
      b.coat = pal::black;
      b.saddle = pal::black;
      b.belly = pal::rust;
      b.legs = pal::rust;
      b.muzzle = pal::rust;
      b.ears = pal::black;
      b.tail = pal::black;
      b.saddleFrom = 2;
      break;
    case 4:  // large grey-and-white, long-legged, curled bushy tail, ice-blue eyes
      b.scale = 1.18f;
      b.bodyY = 0.6f;
      b.body = {0.17f, 0.19f, 0.42f};
      b.legRadius = 0.052f;
      b.skull = {0.12f, 0.11f, 0.135f};
      b.muzzleLength = 0.18f;
      b.muzzleRadius = 0.06f;
      b.earLength = 0.13f;
      b.curledTail = true;
      b.tailRadius = 0.075f;
      b.coat = pal::huskyGrey;
      b.saddle = Shade(pal::huskyGrey, 0.8f);
      b.belly = pal::snow;
      b.legs = pal::snow;
      b.muzzle = pal::snow;
      b.ears = Shade(pal::huskyGrey, 0.85f);
      b.tail = pal::huskyGrey;
      b.eyes = pal::iceEye;
      b.saddleFrom = 0.1f;
      break;
    default:  // 1: the shepherd-like all-rounder, tan with a black saddle
      break;
  }
  return b;
}

struct DogMeshes {
  std::shared_ptr<const Mesh> body, neck, head, jaw, tail, legFront, legBack, shinFront, shinBack;
};

// Where the lower leg hangs from the upper, in the upper leg's pivot space: the front leg's elbow-carpus and the
// hind leg's hock.
Vec3 FrontJoint(const Breed& b) { return {0, -(b.bodyY - 0.03f) * 0.52f, -0.015f}; }
Vec3 BackJoint(const Breed& b) { return {0, -(b.bodyY - 0.03f) * 0.64f, -0.09f}; }

DogMeshes MakeMeshes(const Breed& b) {
  DogMeshes m;
  // Body: torso, deep chest, rump; coat on the sides, saddle on the back, light belly.
  auto coatFn = [b](Vec3 u, Vec3) {
    Vec4 c = b.coat;
    c = Mix(c, b.belly, Smooth(-0.2f, -0.75f, u.y));
    c = Mix(c, b.saddle, Smooth(b.saddleFrom, b.saddleFrom + 0.25f, u.y));
    return c;
  };
  {
    MeshBuilder mb;
    mb.Ellipsoid({0, 0, 0}, b.body, coatFn, 14);
    mb.Ellipsoid(
        {0, -0.03f, b.body.z * 0.55f}, {b.body.x * 1.05f, b.body.y * 1.12f, b.body.z * 0.48f},
        [b](Vec3 u, Vec3 n) {
          Vec4 c = Mix(b.coat, b.belly, Smooth(0.1f, -0.6f, u.y) * Smooth(0.0f, 0.6f, n.z + 0.3f));
          return Mix(c, b.saddle, Smooth(b.saddleFrom, b.saddleFrom + 0.3f, u.y));
        },
        18);
    mb.Ellipsoid({0, 0.01f, -b.body.z * 0.6f}, {b.body.x * 0.98f, b.body.y * 0.98f, b.body.z * 0.45f}, coatFn, 12);
    // The police harness: a dark band behind the front legs with a handle.
    mb.SetTransform(Trs({0, -0.01f, b.body.z * 0.32f}, {0, 0, 0}, {1, b.body.y / b.body.x * 1.02f, 1}));
    mb.Cylinder({0, 0, -0.05f}, {0, 0, 0.05f}, b.body.x * 1.1f, b.body.x * 1.1f, pal::harness, 12, false);
    mb.ResetTransform();
    mb.Box({0, b.body.y * 1.02f, b.body.z * 0.32f}, {0.09f, 0.03f, 0.08f}, pal::harness);
    mb.Box({0, b.body.y * 0.7f, b.body.z * 0.32f}, {b.body.x * 1.9f, 0.05f, 0.11f}, Shade(pal::harness, 0.9f));
    m.body = mb.Build("dog body");
  }
  {
    MeshBuilder mb;  // neck from the shoulders up and forward
    // A ball of the neck's radius at its root, sunk into the chest, so that the neck turning on the shoulders
    // opens no gap; its top end turns inside the skull.
    const Vec3 top(0, b.neckLength + 0.02f, b.neckLength * 0.5f);
    mb.Ellipsoid({0, -0.02f, -0.03f}, Vec3(b.body.x * 0.8f), b.coat, 10);
    mb.Cylinder({0, -0.02f, -0.03f}, top, b.body.x * 0.8f, b.skull.x * 0.8f, b.coat, 10, false);
    m.neck = mb.Build("dog neck");
  }
  {
    MeshBuilder mb;  // head: skull, muzzle, nose, eyes, ears (pivot at the top of the neck)
    auto skullFn = [b](Vec3 u, Vec3) {
      Vec4 c = b.coat;
      if (b.muzzle != b.coat) c = Mix(c, b.muzzle, Smooth(0.35f, 0.95f, u.z) * Smooth(0.5f, -0.2f, u.y));
      return c;
    };
    mb.Ellipsoid({0, 0, 0}, b.skull, skullFn, 12);
    mb.Cylinder({0, -0.02f, b.skull.z * 0.55f}, {0, -0.035f, b.skull.z * 0.5f + b.muzzleLength}, b.muzzleRadius * 1.15f,
                b.muzzleRadius * 0.75f, b.muzzle, 10, true);
    mb.Ellipsoid({0, -0.02f, b.skull.z * 0.5f + b.muzzleLength}, {b.muzzleRadius * 0.8f, b.muzzleRadius * 0.7f, 0.04f},
                 pal::nose, 8);
    for (float s : {-1.f, 1.f}) {
      mb.Ellipsoid({s * b.skull.x * 0.55f, b.skull.y * 0.3f, b.skull.z * 0.72f}, {0.022f, 0.024f, 0.016f}, b.eyes, 8);
      mb.Ellipsoid({s * b.skull.x * 0.55f, b.skull.y * 0.32f, b.skull.z * 0.79f}, {0.008f, 0.009f, 0.004f}, pal::black,
                   6);
      if (b.erectEars) {
        mb.Cylinder({s * b.skull.x * 0.55f, b.skull.y * 0.6f, -0.02f},
                    {s * b.skull.x * 0.85f, b.skull.y * 0.6f + b.earLength, -0.05f}, 0.05f, 0.004f, b.ears, 8, true);
      } else {
        mb.SetTransform(Trs({s * b.skull.x * 0.85f, b.skull.y * 0.55f, 0.0f}, {0, 0, s * 35.0f}));
        mb.Ellipsoid({0, -0.04f, 0.0f}, {0.018f, b.earLength * 0.55f, 0.055f}, b.ears, 8);
        mb.ResetTransform();
      }
    }
    m.head = mb.Build("dog head");
  }
  {
    MeshBuilder mb;  // lower jaw with a tongue (pivot at the jaw hinge)
    mb.Ellipsoid({0, 0, b.muzzleLength * 0.45f + 0.03f}, {b.muzzleRadius * 0.85f, 0.025f, b.muzzleLength * 0.55f},
                 b.muzzle, 10);
    mb.Ellipsoid({0, 0.018f, b.muzzleLength * 0.5f + 0.03f}, {b.muzzleRadius * 0.55f, 0.012f, b.muzzleLength * 0.4f},
                 pal::tongue, 8);
    m.jaw = mb.Build("dog jaw");
  }
  {
    MeshBuilder mb;  // tail from its root on the rump
    if (b.curledTail) {
      Vec3 p0(0, 0, 0), p1(0, 0.14f, -0.12f), p2(0, 0.24f, 0.0f), p3(0, 0.22f, 0.14f);
      mb.Capsule(p0, p1, b.tailRadius * 0.8f, b.tail, 8);
      mb.Capsule(p1, p2, b.tailRadius, b.tail, 8);
      mb.Capsule(p2, p3, b.tailRadius * 0.75f, pal::snow, 8);
    } else {
      // A sabre: back and down from the root, the last third turning back out, so that seen from behind it
      // hangs clear of the hind legs instead of reading as one more.
      Vec3 bend(0, -b.tailLength * 0.42f, -b.tailLength * 0.6f), tip(0, -b.tailLength * 0.5f, -b.tailLength * 0.98f);
      mb.Cylinder({0, 0, 0}, bend, b.tailRadius, b.tailRadius * 0.75f, b.tail, 8, true);
      mb.Cylinder(bend, tip, b.tailRadius * 0.75f, b.tailRadius * 0.5f, b.tail, 8, true);
      mb.Ellipsoid(bend, Vec3(b.tailRadius * 0.75f), b.tail, 8);
      mb.Ellipsoid(tip, Vec3(b.tailRadius * 0.5f), b.tail, 8);
    }
    m.tail = mb.Build("dog tail");
  }
  // Legs in two parts each, the upper from the shoulder or hip, the lower from the elbow or hock. Every joint is
  // covered by a ball of the joining parts' radius centred on the pivot (made once, in the upper part): turning
  // the lower part about its joint turns its end round inside that ball, so the leg stays one unbroken shape at
  // any bend. The tops are wide muscle masses sunk into the body in the coat's colour, which fade down to the leg
  // colour, so that no seam shows there either.
  const float len = b.bodyY - 0.03f;  // pivot to the sole
  Vec4 coat = b.coat, legs = b.legs;
  auto fade = [coat, legs](float from, float to) {
    return [coat, legs, from, to](Vec3 u, Vec3) { return Mix(coat, legs, from + (to - from) * (u.y * 0.5f + 0.5f)); };
  };
  auto upFade = [coat, legs](float top, float bottom) {
    return [coat, legs, top, bottom](Vec3 u, Vec3) {
      return Mix(coat, legs, bottom + (top - bottom) * (u.y * 0.5f + 0.5f));
    };
  };
  const float r = b.legRadius;
  {
    // Front: shoulder and forearm to the elbow-carpus joint, then the pastern to the paw.
    const Vec3 joint = FrontJoint(b);
    MeshBuilder up;
    up.Ellipsoid({0, -0.02f, 0.0f}, {r * 1.45f, r * 2.6f, r * 2.1f}, upFade(0.0f, 0.25f), 10);
    up.Cylinder({0, -0.02f, 0.0f}, joint, r * 1.3f, r * 0.95f, fade(0.2f, 0.75f), 10, false);
    up.Ellipsoid(joint, Vec3(r * 0.95f), Mix(coat, legs, 0.75f), 8);
    m.legFront = up.Build("dog front leg");
    MeshBuilder lo;                                      // in the joint's space
    const Vec3 sole(0, -len - joint.y + 0.05f, 0.015f);  // 2 cm up: the shoulder pivot is 2 cm under the hip
    lo.Cylinder({0, 0, 0}, sole, r * 0.95f, r * 0.72f, fade(0.75f, 1.0f), 8, false);
    lo.Ellipsoid(sole + Vec3(0, -0.005f, 0.025f), {r * 1.0f, 0.032f, r * 1.45f}, legs, 8);
    m.shinFront = lo.Build("dog front paw");
  }
  {
    // Back: the thigh forward and down to the stifle, the gaskin back to the hock, then the hind pastern.
    const Vec3 stifle(0, -len * 0.34f, 0.06f), hock = BackJoint(b);
    MeshBuilder up;
    up.Ellipsoid({0, -0.05f, 0.0f}, {r * 1.55f, r * 3.0f, r * 2.5f}, upFade(0.0f, 0.2f), 12);
    up.Cylinder({0, -0.04f, 0.0f}, stifle, r * 1.5f, r * 1.1f, fade(0.1f, 0.4f), 10, false);
    up.Ellipsoid(stifle, Vec3(r * 1.1f), Mix(coat, legs, 0.4f), 8);
    up.Cylinder(stifle, hock, r * 1.1f, r * 0.75f, fade(0.4f, 0.8f), 8, false);
    up.Ellipsoid(hock, Vec3(r * 0.75f), Mix(coat, legs, 0.8f), 8);
    m.legBack = up.Build("dog back leg");
    MeshBuilder lo;
    const Vec3 sole(0, -len - hock.y + 0.03f, 0.04f);
    lo.Cylinder({0, 0, 0}, sole, r * 0.75f, r * 0.68f, fade(0.8f, 1.0f), 8, false);
    lo.Ellipsoid(sole + Vec3(0, -0.005f, 0.025f), {r * 1.0f, 0.032f, r * 1.45f}, legs, 8);
    m.shinBack = lo.Build("dog back paw");
  }
  return m;
}

const DogMeshes& MeshesFor(int id) {
  static std::array<DogMeshes, 4> cache;
  DogMeshes& m = cache[static_cast<size_t>(id - 1)];
  if (!m.body) m = MakeMeshes(BreedOf(id));
  return m;
}

}  // namespace

GameObject* BuildDog(int dogId, Transform* parent, std::string_view name) {
  dogId = std::clamp(dogId, 1, 4);
  const Breed b = BreedOf(dogId);
  const DogMeshes& m = MeshesFor(dogId);
  Material mat = Matte(0.18f);
  // A bright outline on the coat where it turns from the eye: the dog stands out from a floor of its own
  // colour (a tan dog on tan tiles, a black one on asphalt) and from the crowd round it.
  mat.rimLight = 0.55f;
  GameObject* root = GameObject::Create(name, parent);
  GameObject* model = Part(&root->transform(), "Model", {0, 0, 0}, nullptr, mat);
  model->transform().SetLocalScale(Vec3(b.scale));
  Transform* mt = &model->transform();
  GameObject* body = Part(mt, "Body", {0, b.bodyY, 0}, m.body, mat);
  Transform* bt = &body->transform();
  GameObject* neck = Part(bt, "Neck", {0, b.body.y * 0.45f, b.body.z * 0.82f}, m.neck, mat);
  GameObject* head = Part(&neck->transform(), "Head", {0, b.neckLength + 0.02f, b.neckLength * 0.5f}, m.head, mat);
  GameObject* jaw = Part(&head->transform(), "Jaw", {0, -0.055f, b.skull.z * 0.45f}, m.jaw, mat);
  Part(&jaw->transform(), "Mouth", {0, 0.0f, b.muzzleLength * 0.75f}, nullptr, mat);
  Part(bt, "Tail", {0, b.body.y * 0.5f, -b.body.z * 0.95f}, m.tail, mat);
  const float fx = b.body.x * 0.55f, fz = b.body.z * 0.62f, bz = -b.body.z * 0.68f;
  const Vec3 front = FrontJoint(b), back = BackJoint(b);
  for (const char* side : {"L", "R"}) {
    const float x = side[0] == 'L' ? -fx : fx;
    GameObject* f = Part(bt, std::string("LegF") + side, {x, -0.02f, fz}, m.legFront, mat);
    Part(&f->transform(), std::string("PawF") + side, front, m.shinFront, mat);
    GameObject* h = Part(bt, std::string("LegB") + side, {x, 0.0f, bz}, m.legBack, mat);
    Part(&h->transform(), std::string("PawB") + side, back, m.shinBack, mat);
  }
  // Under the body and the paws, longer than wide; bigger dogs a bigger one.
  ContactShadow(&root->transform(), Vec2(b.body.x * 2.6f, b.body.z * 1.9f) * b.scale, 0.55f);
  // Legs are children of the body, which sits at bodyY: the paws meet the ground at rest.
  root->AddComponent<DogRig>()->runSpeed = 6.0f + static_cast<float>(dogId) * 0.4f;
  return root;
}

// ---- DogRig ----

namespace {
// `p` from `t`'s space into its parent's.
Vec3 ToParent(const Transform* t, Vec3 p) { return t->localPosition() + t->localRotation() * (t->localScale() * p); }

// The points of a paw's mesh that can meet the ground: its vertices within a couple of centimetres of its
// bottom (a dozen or so, thinned to at most 16), so that a tipped paw is grounded on its true surface.
std::vector<Vec3> SoleOf(const Transform* paw) {
  std::vector<Vec3> out;
  const auto* r = paw->gameObject()->GetComponent<MeshRenderer>();
  if (!r || !r->mesh) return out;
  const float bottom = r->mesh->boundsMin().y;
  for (const Vertex& v : r->mesh->data().vertices)
    if (v.position.y < bottom + 0.02f) out.push_back(v.position);
  const size_t step = out.size() / 16 + 1;
  std::vector<Vec3> thinned;
  for (size_t i = 0; i < out.size(); i += step) thinned.push_back(out[i]);
  return thinned;
}

// The top middle of a bag's look (where its handle is), in the bag object's space, scaled as the bag is.
Vec3 BagHandleOffset(const GameObject& bag) {
  std::vector<MeshRenderer*> renderers;
  bag.GetComponentsInChildren<MeshRenderer>(renderers, true);
  Vec3 best(0);
  float top = -1e9f;
  for (const MeshRenderer* r : renderers) {
    if (!r->mesh) continue;
    const Vec3 lo = r->mesh->boundsMin(), hi = r->mesh->boundsMax();
    Vec3 p((lo.x + hi.x) * 0.5f, hi.y, (lo.z + hi.z) * 0.5f);
    for (const Transform* t = &r->gameObject()->transform(); t && t != &bag.transform(); t = t->parent())
      p = ToParent(t, p);
    if (p.y > top) {
      top = p.y;
      best = p;
    }
  }
  return best * bag.transform().localScale();
}
}  // namespace

void DogRig::Start() {
  Transform* root = transform();
  model_ = root->Find("Model");
  body_ = root->FindDeep("Body");
  neck_ = root->FindDeep("Neck");
  head_ = root->FindDeep("Head");
  jaw_ = root->FindDeep("Jaw");
  tail_ = root->FindDeep("Tail");
  const char* legs[4] = {"LegFL", "LegFR", "LegBL", "LegBR"};
  const char* paws[4] = {"PawFL", "PawFR", "PawBL", "PawBR"};
  for (int i = 0; i < 4; ++i) {
    legs_[i] = root->FindDeep(legs[i]);
    paws_[i] = root->FindDeep(paws[i]);
    if (paws_[i]) soles_[i] = SoleOf(paws_[i]);
  }
  // In a mission the bag the dog has picked up is its object's "CarriedBag", shown once it is held.
  if (!carried) {
    Transform* t = root->parent();
    for (int up = 0; up < 2 && t && !carried; ++up, t = t->parent())
      if (Transform* bag = t->Find("CarriedBag")) carried = bag->gameObject();
    followCarried_ = carried.get() != nullptr;
  }
  lastPos_ = root->position();
  hasLast_ = true;
}

void DogRig::LateUpdate() {
  const Pose* pose = FindPose(*gameObject());
  const float dt = Time::deltaTime;
  if (pose) {
    bark = pose->barkAmount > 0.5f;
    attack = pose->attackAmount > 0.5f;
    pickBag = pose->pickAmount > 0.5f;
  } else if (measureSpeed && dt > 0) {
    Vec3 p = transform()->position();
    Vec3 d = p - lastPos_;
    d.y = 0;
    speed = hasLast_ ? glm::length(d) / dt : 0.0f;
    lastPos_ = p;
    hasLast_ = true;
  }
  Apply(dt, pose);
}

void DogRig::Apply(float dt, const Pose* pose) {
  if (!body_) return;
  auto Toward = [dt](float& v, bool on, float rate) {
    v = std::clamp(v + (on ? 1.0f : -1.0f) * rate * dt, 0.0f, 1.0f);
  };
  GameObject* bag = carried.get();
  // Carrying: the mission's bag is shown (held) and not being picked up right now.
  const bool holding = followCarried_ && bag && bag->activeSelf();
  Toward(barkT_, bark, 8.0f);
  Toward(attackT_, attack, 7.0f);
  Toward(pickT_, pickBag, 4.0f);
  Toward(carryT_, holding && !pickBag, 3.0f);
  smoothSpeed_ += (speed - smoothSpeed_) * std::min(1.0f, dt * 8.0f);
  if (poseTime >= 0) {
    time_ = poseTime;
    barkT_ = bark ? 1.0f : 0.0f;
    attackT_ = attack ? 1.0f : 0.0f;
    pickT_ = pickBag ? 1.0f : 0.0f;
    carryT_ = holding ? 1.0f : 0.0f;
    smoothSpeed_ = speed;
  } else {
    time_ += dt;
  }
  if (pose) {
    barkT_ = pose->barkAmount;
    attackT_ = pose->attackAmount;
    pickT_ = pose->pickAmount;
    smoothSpeed_ = pose->speed;
  }
  const float run = std::clamp(smoothSpeed_ / std::max(runSpeed, 0.1f), 0.0f, 1.0f);
  const float freq = 0.9f + 2.1f * run;  // strides a second
  if (pose)
    phase_ = pose->runPhase;
  else if (poseTime >= 0)
    phase_ = poseTime * freq;
  else
    phase_ += dt * freq * (run > 0.02f ? 1.0f : 0.0f);
  const float a = 2 * kPi * phase_;
  const float moving = Smooth(0.02f, 0.15f, run);
  gallop_ = Smooth(0.45f, 0.7f, run) * moving;
  const float idle = 1.0f - moving;
  // A short quick stride at a trot (a long one would leave the standing legs reaching out at a slant, lower
  // than the folded swinging one), a long reach at a gallop.
  const float swing = (0.26f + 0.04f * Smooth(0.1f, 0.45f, run) + 0.45f * gallop_) * moving;
  // One bark a little under every half second: the head snaps up and the jaw claps open with each.
  const float barkBeat = std::pow(std::max(0.0f, std::sin(time_ * 2 * kPi * 2.2f)), 2.0f);

  // Legs: a trot (diagonal pairs together) that turns into a rotary gallop (each pair a little apart, the front
  // pair half a stride from the back pair) as the speed rises. A leg swinging forward folds at the carpus or the
  // hock to clear the ground; on the ground it stays straight.
  const float trotOffs[4] = {0.0f, kPi, kPi, 0.0f};
  const float gallopOffs[4] = {0.0f, 0.55f, kPi, kPi + 0.55f};
  for (int i = 0; i < 4; ++i) {
    if (!legs_[i]) continue;
    const bool front = i < 2;
    const float t = a + trotOffs[i] + (gallopOffs[i] - trotOffs[i]) * gallop_;
    float angle = std::sin(t) * swing;
    const float lift = std::pow(std::max(0.0f, -std::cos(t)), 1.5f) * moving;
    float fold = lift * (front ? 1.3f + 0.2f * gallop_ : 1.05f + 0.3f * gallop_);
    // Bark: the front legs braced ahead. Attack: the front legs reach out, the back legs push off.
    angle += barkT_ * (front ? -0.12f : 0.06f) + attackT_ * (front ? -0.75f : 0.5f);
    fold += attackT_ * (front ? 0.5f : 0.1f);
    // Standing, the weight shifts from side to side now and then.
    angle += idle * 0.04f * std::sin(time_ * 0.7f + static_cast<float>(i));
    legs_[i]->SetLocalRotation(glm::angleAxis(angle, kRight));
    if (paws_[i]) paws_[i]->SetLocalRotation(glm::angleAxis(front ? fold : -fold, kRight));
  }
  // Body: rocks with a gallop's bound, pitches forward in a lunge, back with a bark, down to pick up; breathes.
  const float rock = std::sin(a + 0.8f) * (0.03f + 0.07f * gallop_) * moving;
  const float pitch = rock + attackT_ * 0.16f - barkT_ * (0.04f + 0.05f * barkBeat) - pickT_ * 0.06f;
  const float roll = idle * 0.025f * std::sin(time_ * 0.7f);
  body_->SetLocalRotation(glm::angleAxis(pitch, kRight) * glm::angleAxis(roll, kForward));
  // Neck and head: held low and forward at a gallop, up for a bark, stretched out in a lunge (shaking the bite),
  // down to the ground to pick up, up and proud carrying the bag, looking about when standing.
  if (neck_) {
    float n = 0.18f * gallop_ + std::sin(a * 2) * 0.05f * moving - barkT_ * (0.3f + 0.12f * barkBeat) +
              attackT_ * 0.55f + pickT_ * 1.05f - carryT_ * 0.12f * (1.0f - pickT_);
    const float look = idle * (1.0f - barkT_) * 0.35f * std::sin(time_ * 0.45f) * std::sin(time_ * 0.21f + 1.0f);
    const float shake = attackT_ * 0.22f * std::sin(time_ * 15.0f);
    neck_->SetLocalRotation(glm::angleAxis(look + shake, kUp) * glm::angleAxis(n, kRight));
  }
  if (head_) {
    float h =
        -0.08f * gallop_ - barkT_ * (0.2f + 0.15f * barkBeat) - attackT_ * 0.3f + pickT_ * 0.35f + carryT_ * 0.05f;
    head_->SetLocalRotation(glm::angleAxis(h, kRight) * glm::angleAxis(idle * 0.1f * std::sin(time_ * 0.6f), kForward));
  }
  if (jaw_) {
    // Panting when standing or running, clapped open with each bark, wide for the bite, shut on the handle.
    const float pant = (0.08f + 0.05f * std::sin(time_ * 9.0f)) * idle + 0.16f * moving * run;
    float open = pant * (1.0f - carryT_) + barkT_ * (0.12f + 0.5f * barkBeat) + attackT_ * 0.65f + pickT_ * 0.2f +
                 carryT_ * 0.1f;
    jaw_->SetLocalRotation(glm::angleAxis(open, kRight));
  }
  if (tail_) {
    const float wag = std::sin(time_ * (moving > 0.5f ? 7.0f : 9.0f)) * (0.45f - 0.3f * moving) * (1.0f - attackT_);
    // Out behind at a gallop, up for a bark or an attack.
    const float lift = -0.25f * moving - 0.25f * gallop_ - 0.35f * barkT_ - 0.3f * attackT_ + idle * 0.1f;
    tail_->SetLocalRotation(glm::angleAxis(wag, kUp) * glm::angleAxis(lift, kRight));
  }
  // Paws on the ground: the model is raised or lowered so that the lowest sole touches y = 0 (a straight leg
  // swung out reaches less far down); a gallop leaves the ground for a moment in each stride.
  if (model_) {
    float lowest = 1e9f;
    for (int i = 0; i < 4; ++i)
      if (legs_[i] && paws_[i])
        for (Vec3 sole : soles_[i])
          lowest = std::min(lowest, ToParent(body_, ToParent(legs_[i], ToParent(paws_[i], sole))).y);
    if (lowest > 1e8f) lowest = 0;
    const float hop = gallop_ * 0.05f * std::max(0.0f, std::sin(2 * a - 0.6f));
    model_->SetLocalPosition(Vec3(0, -lowest * model_->localScale().y + hop, attackT_ * 0.28f));
  }
  // The bag held by its handle in the mouth: reparented under "Mouth" for a loose bag (the showcase), followed
  // in place for the mission's own (its object stays where the mission keeps it).
  if (!bag || !jaw_) return;
  Transform* mouth = jaw_->Find("Mouth");
  if (!mouth) return;
  if (followCarried_) {
    if (!bag->activeSelf()) return;
    const Vec3 handle = BagHandleOffset(*bag);
    const Quat yaw = transform()->rotation();
    bag->transform().SetRotation(yaw);
    bag->transform().SetPosition(mouth->position() - yaw * handle);
  } else if (pickBag && bag->transform().parent() != mouth) {
    bag->transform().SetParent(mouth, false);
    bag->transform().SetLocalPosition(Vec3(0, -0.06f, 0));
    bag->transform().SetLocalRotation(glm::angleAxis(kPi / 2, kUp));
  }
}

}  // namespace k9::art
