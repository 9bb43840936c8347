// The four dogs. Every part is built in its own pivot space so that the rig only turns parts about their joints.
#include "art/dogs.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "art/model_util.h"
#include "art/palette.h"
#include "platform/core/time.h"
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
  std::shared_ptr<const Mesh> body, neck, head, jaw, tail, legFront, legBack;
};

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
    mb.Cylinder(
        {0, -0.04f, -0.04f}, {0, b.neckLength, b.neckLength * 0.45f}, b.body.x * 0.78f, b.skull.x * 0.8f,
        [b](Vec3 u, Vec3) { return Mix(b.coat, b.saddle, Smooth(0.1f, 0.9f, u.z) * 0.0f); }, 10, false);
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
  for (int back = 0; back < 2; ++back) {
    MeshBuilder mb;  // a leg from its shoulder or hip down to the paw on the ground (y = -bodyY)
    const float len = b.bodyY - 0.03f;
    const float r = b.legRadius * (back ? 1.15f : 1.0f);
    Vec4 upper = Mix(b.legs, b.coat, 0.6f), lower = b.legs;
    if (back) {
      mb.Ellipsoid({0, -0.02f, -0.02f}, {r * 1.5f, r * 2.8f, r * 2.2f}, upper, 10);  // thigh
      mb.Capsule({0, -0.1f, -0.04f}, {0, -len * 0.55f, -0.1f}, r * 0.9f, upper, 8);
      mb.Capsule({0, -len * 0.55f, -0.1f}, {0, -len + 0.03f, -0.05f}, r * 0.6f, lower, 8);
    } else {
      mb.Capsule({0, 0, 0.01f}, {0, -len * 0.5f, 0.0f}, r * 1.1f, upper, 8);
      mb.Capsule({0, -len * 0.5f, 0.0f}, {0, -len + 0.03f, 0.01f}, r * 0.7f, lower, 8);
    }
    mb.Ellipsoid({0, -len + 0.015f, 0.035f}, {r * 0.95f, 0.03f, r * 1.5f}, lower, 8);
    (back ? m.legBack : m.legFront) = mb.Build(back ? "dog back leg" : "dog front leg");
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
  const Material mat = Matte(0.18f);
  GameObject* root = GameObject::Create(name, parent);
  GameObject* model = Part(&root->transform(), "Model", {0, 0, 0}, nullptr, mat);
  model->transform().localScale = Vec3(b.scale);
  Transform* mt = &model->transform();
  GameObject* body = Part(mt, "Body", {0, b.bodyY, 0}, m.body, mat);
  Transform* bt = &body->transform();
  GameObject* neck = Part(bt, "Neck", {0, b.body.y * 0.45f, b.body.z * 0.82f}, m.neck, mat);
  GameObject* head = Part(&neck->transform(), "Head", {0, b.neckLength + 0.02f, b.neckLength * 0.5f}, m.head, mat);
  GameObject* jaw = Part(&head->transform(), "Jaw", {0, -0.055f, b.skull.z * 0.45f}, m.jaw, mat);
  Part(&jaw->transform(), "Mouth", {0, 0.0f, b.muzzleLength * 0.75f}, nullptr, mat);
  Part(bt, "Tail", {0, b.body.y * 0.5f, -b.body.z * 0.95f}, m.tail, mat);
  const float fx = b.body.x * 0.55f, fz = b.body.z * 0.62f, bz = -b.body.z * 0.68f;
  Part(bt, "LegFL", {-fx, -0.02f, fz}, m.legFront, mat);
  Part(bt, "LegFR", {fx, -0.02f, fz}, m.legFront, mat);
  Part(bt, "LegBL", {-fx, 0.0f, bz}, m.legBack, mat);
  Part(bt, "LegBR", {fx, 0.0f, bz}, m.legBack, mat);
  // Legs are children of the body, which sits at bodyY: the paws meet the ground at rest.
  root->AddComponent<DogRig>()->runSpeed = 6.0f + static_cast<float>(dogId) * 0.4f;
  return root;
}

// ---- DogRig ----

void DogRig::Start() {
  Transform* root = transform();
  model_ = root->Find("Model");
  body_ = root->FindDeep("Body");
  neck_ = root->FindDeep("Neck");
  head_ = root->FindDeep("Head");
  jaw_ = root->FindDeep("Jaw");
  tail_ = root->FindDeep("Tail");
  const char* legs[4] = {"LegFL", "LegFR", "LegBL", "LegBR"};
  for (int i = 0; i < 4; ++i) legs_[i] = root->FindDeep(legs[i]);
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
  Toward(barkT_, bark, 8.0f);
  Toward(attackT_, attack, 7.0f);
  Toward(pickT_, pickBag, 4.0f);
  smoothSpeed_ += (speed - smoothSpeed_) * std::min(1.0f, dt * 8.0f);
  if (poseTime >= 0) {
    time_ = poseTime;
    barkT_ = bark ? 1.0f : 0.0f;
    attackT_ = attack ? 1.0f : 0.0f;
    pickT_ = pickBag ? 1.0f : 0.0f;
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
  const float swing = (0.25f + 0.55f * run) * moving;

  // Legs: a rotary gallop; the front pair leads the back pair by half a stride.
  const float offs[4] = {0.0f, 0.55f, kPi, kPi + 0.55f};
  for (int i = 0; i < 4; ++i) {
    if (!legs_[i]) continue;
    float angle = std::sin(a + offs[i]) * swing;
    // Attack lunge: front legs reach forward, back legs push back.
    angle += attackT_ * (i < 2 ? -0.7f : 0.45f);
    legs_[i]->localRotation = glm::angleAxis(angle, kRight);
  }
  // Body: bob and rock with the stride; lunge forward and down on attack; sit lower when picking up.
  const float bob = std::abs(std::sin(a)) * 0.035f * moving;
  const float pitch = std::sin(a + 0.8f) * 0.07f * moving + attackT_ * 0.18f - pickT_ * 0.08f;
  if (model_) model_->localPosition = Vec3(0, bob - attackT_ * 0.04f, attackT_ * 0.28f);
  body_->localRotation = glm::angleAxis(pitch, kRight);
  // Neck and head: head up for a bark, stretched forward in a lunge, down to the ground to pick up.
  if (neck_) {
    float n = -barkT_ * 0.35f + attackT_ * 0.55f + pickT_ * 1.05f + std::sin(a * 2) * 0.04f * moving;
    neck_->localRotation = glm::angleAxis(n, kRight);
  }
  if (head_) {
    float h = -barkT_ * 0.25f - attackT_ * 0.3f + pickT_ * 0.35f;
    head_->localRotation = glm::angleAxis(h, kRight);
  }
  if (jaw_) {
    float open = barkT_ * (0.35f + 0.25f * std::abs(std::sin(time_ * 13.0f))) + attackT_ * 0.6f + pickT_ * 0.12f +
                 moving * run * 0.15f;
    jaw_->localRotation = glm::angleAxis(open, kRight);
  }
  if (tail_) {
    float wag = std::sin(time_ * (moving > 0.5f ? 6.0f : 9.0f)) * (0.45f - 0.3f * moving);
    float lift = -0.25f * moving - 0.3f * barkT_;
    tail_->localRotation = glm::angleAxis(wag, kUp) * glm::angleAxis(lift, kRight);
  }
  // A bag held in the mouth follows the jaw while picking up.
  if (GameObject* bag = carried.get()) {
    if (Transform* mouth = jaw_ ? jaw_->Find("Mouth") : nullptr) {
      if (pickBag && bag->transform().parent() != mouth) {
        bag->transform().SetParent(mouth, false);
        bag->transform().localPosition = Vec3(0, -0.06f, 0);
        bag->transform().localRotation = glm::angleAxis(kPi / 2, kUp);
      }
    }
  }
}

}  // namespace k9::art
