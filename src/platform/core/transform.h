// Transform: position, rotation and scale of a game object relative to its parent, and the parent/child links.
// The world values are computed on demand from the chain of parents and kept until a write to this transform or
// to one above it (or a re-parenting) drops them: computed the same way every time, they are the same numbers.
// A Transform belongs to its GameObject and lives exactly as long as it.
//
// The local values are written only through the setters, so that a watched transform that was written or
// re-parented is known: it joins the list of changed transforms (Transform::TakeChanged). The physics world
// watches the transforms its colliders hang from, so that before a step or a ray cast it brings only the
// colliders under changed transforms up to date instead of checking every one. A write of the same value still
// counts as a change; the reader decides what really moved.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace k9 {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : gameObject_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;
  ~Transform();

  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    Changed();
  }
  void SetLocalRotation(const Quat& q) {
    localRotation_ = q;
    Changed();
  }
  void SetLocalScale(const Vec3& s) {
    localScale_ = s;
    Changed();
  }

  // From now on, writes and re-parenting of this transform are listed (TakeChanged). A watch is never lifted.
  void Watch() { watched_ = true; }
  bool watched() const { return watched_; }
  // The watched transforms written or re-parented since the last call, each once; `out` is replaced (its storage
  // reused). One engine exists at a time: its transforms are the only ones listed.
  static void TakeChanged(std::vector<Transform*>& out);

  GameObject* gameObject() const { return gameObject_; }
  Transform* parent() const { return parent_; }
  // Re-parents this transform (nullptr: a root). With worldPositionStays the world pose is kept.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const { return children_.at(static_cast<size_t>(index)); }
  const std::vector<Transform*>& children() const { return children_; }
  // The direct child named `name`; a path "a/b" descends. nullptr when none.
  Transform* Find(std::string_view name) const;
  // The first descendant (depth first) named `name`; nullptr when none.
  Transform* FindDeep(std::string_view name) const;

  Mat4 localToWorldMatrix() const;
  // World position, rotation and lossy scale in one walk of the parent chain; the same values as position(),
  // rotation() and lossyScale(), for callers that need all three (physics sync, rendering).
  void GetWorldPose(Vec3& worldPosition, Quat& worldRotation, Vec3& worldScale) const;
  Vec3 position() const;
  void SetPosition(Vec3 world);
  Quat rotation() const;
  void SetRotation(Quat world);
  Vec3 lossyScale() const;
  Vec3 eulerAngles() const;  // degrees, world
  Vec3 forward() const { return rotation() * kForward; }
  Vec3 right() const { return rotation() * kRight; }
  Vec3 up() const { return rotation() * kUp; }
  // Turns the object so that its +Z points at `worldPoint`.
  void LookAt(Vec3 worldPoint, Vec3 worldUp = kUp);
  void LookAt(const Transform& target, Vec3 worldUp = kUp) { LookAt(target.position(), worldUp); }
  void Translate(Vec3 worldDelta) { SetPosition(position() + worldDelta); }
  void Rotate(Vec3 eulerDegrees);  // local axes
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }

 private:
  friend class GameObject;
  friend class Engine;
  void Changed() {
    if (watched_ && changedAt_ < 0) JoinChanged();
    if (kept_ != 0) Forget();
  }
  void JoinChanged();
  void Forget();  // drops the kept world values of this transform and of everything under it
  // The kept world values, computed when missing. Kept ones always have kept ones above them, so that a
  // transform without them has none under it either.
  const Mat4& World() const;
  const Quat& WorldRotation() const;
  const Vec3& WorldScale() const;
  const Mat4& WorldInverse() const;

  // Declared in a row, floats only: the physics world compares the ten of them at once.
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  int changedAt_ = -1;  // the index in the changed list; -1 while not in it
  bool watched_ = false;
  // Which world values are kept (kMatrix, kRotation, kScale, kInverse bits), and the values.
  enum : uint8_t { kMatrix = 1, kRotation = 2, kScale = 4, kInverse = 8 };
  mutable uint8_t kept_ = 0;
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable Vec3 worldScale_{1, 1, 1};
  mutable Mat4 world_{1};
  mutable Mat4 worldInverse_{1};
  GameObject* gameObject_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace k9
