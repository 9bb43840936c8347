/*
 * Turns local pose writes into world values that are computed on first read and then kept. Reads
 * climb the parent chain and fill the kept values from the top down; a write or re-parenting
 * clears them from that transform downwards. The world setters convert through the parent and end
 * in the local setters, so they take the same path. Watched transforms also join one shared list,
 * which a reader empties in a single call.
 */
#include "platform/core/transform.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace k9 {
namespace {
// The changed transforms (Transform::TakeChanged). One engine exists at a time, and its transforms are the
// only ones; a transform leaves the list when it is destroyed.
std::vector<Transform*> gChanged;
}  // namespace

Transform::~Transform() {
  if (changedAt_ < 0) return;
  // The last entry moves into the freed place, so removal needs no search. When this transform is
  // itself the last, it just overwrites itself before the pop.
  Transform* last = gChanged.back();
  gChanged[static_cast<size_t>(changedAt_)] = last;
  last->changedAt_ = changedAt_;
  gChanged.pop_back();
}

// Call only while changedAt_ is negative, as Changed() checks: a second entry would outlive the
// destructor, which removes one.
void Transform::JoinChanged() {
  changedAt_ = static_cast<int>(gChanged.size());
  gChanged.push_back(this);
}

void Transform::Forget() {
  // A transform without kept values has none under it: the walk stops there.
  kept_ = 0;
  for (Transform* c : children_)
    if (c->kept_ != 0) c->Forget();
}

void Transform::TakeChanged(std::vector<Transform*>& out) {
  out.clear();
  // The swap gives the list the old storage of `out`. Entries in `out` are no longer tracked, so a
  // transform destroyed later stays there as a dangling pointer.
  out.swap(gChanged);
  for (Transform* t : out) t->changedAt_ = -1;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  for (Transform* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // The world pose must be read before the links change, since it depends on the old parent.
  Vec3 worldPos = position();
  Quat worldRot = rotation();
  Vec3 worldScale = lossyScale();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  Changed();
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
    // Divides out the new parent's scale: world scale 3 under a parent scale of 2 gives 1.5
    // locally. A zero parent axis gives 0 instead of a division by zero.
    SetLocalScale(Vec3{ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                       ps.z != 0 ? worldScale.z / ps.z : 0});
  }
  GameObject* go = gameObject_;
  if (parent_ && go->scene() != parent_->gameObject()->scene()) go->scene_ = parent_->gameObject()->scene();
  go->RefreshHierarchyActive(parent_ ? parent_->gameObject()->activeInHierarchy()
                                     : Engine::Current().IsLoaded(go->scene()));
}

Transform* Transform::Find(std::string_view name) const {
  auto slash = name.find('/');
  std::string_view head = name.substr(0, slash);
  for (Transform* c : children_) {
    if (c->gameObject_->name == head) {
      if (slash == std::string_view::npos) return c;
      // A failed descent goes on to the next sibling, so "a/b" is still found when only the second
      // child named "a" has a "b".
      if (Transform* t = c->Find(name.substr(slash + 1))) return t;
    }
  }
  return nullptr;
}

Transform* Transform::FindDeep(std::string_view name) const {
  // All direct children are compared before any subtree is entered, so a direct child wins over a
  // deeper match under an earlier sibling.
  for (Transform* c : children_)
    if (c->gameObject_->name == name) return c;
  for (Transform* c : children_)
    if (Transform* t = c->FindDeep(name)) return t;
  return nullptr;
}

namespace {

// translate(p) * mat4_cast(q) * scale(s), written out: the products with identity and zero terms are exact, so
// this gives the same numbers without two 4x4 products.
Mat4 LocalMatrix(Vec3 p, Quat q, Vec3 s) {
  Mat4 m = glm::mat4_cast(q);
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = Vec4(p, 1);
  return m;
}

}  // namespace

// Each is the value the recursive definitions give (the parent's world value, then this transform's local one,
// in that order), only kept.
const Mat4& Transform::World() const {
  if (!(kept_ & kMatrix)) {
    Mat4 local = LocalMatrix(localPosition_, localRotation_, localScale_);
    // The recursion makes the parent keep its matrix too, which is what lets Forget() stop at a
    // transform that keeps nothing.
    world_ = parent_ ? parent_->World() * local : local;
    kept_ |= kMatrix;
  }
  return world_;
}

const Quat& Transform::WorldRotation() const {
  if (!(kept_ & kRotation)) {
    worldRotation_ = parent_ ? parent_->WorldRotation() * localRotation_ : localRotation_;
    kept_ |= kRotation;
  }
  return worldRotation_;
}

const Vec3& Transform::WorldScale() const {
  if (!(kept_ & kScale)) {
    // Multiplies axis by axis and ignores rotation: 2 under 3 gives 6.
    worldScale_ = parent_ ? parent_->WorldScale() * localScale_ : localScale_;
    kept_ |= kScale;
  }
  return worldScale_;
}

const Mat4& Transform::WorldInverse() const {
  if (!(kept_ & kInverse)) {
    worldInverse_ = glm::inverse(World());
    kept_ |= kInverse;
  }
  return worldInverse_;
}

Mat4 Transform::localToWorldMatrix() const { return World(); }

void Transform::GetWorldPose(Vec3& worldPosition, Quat& worldRotation, Vec3& worldScale) const {
  if (!parent_) {
    worldPosition = localPosition_;
    worldRotation = localRotation_;
    worldScale = localScale_;
    return;
  }
  // Only the parent's values become kept here, not this transform's own.
  worldPosition = Vec3(parent_->World() * Vec4(localPosition_, 1));
  worldRotation = parent_->WorldRotation() * localRotation_;
  worldScale = parent_->WorldScale() * localScale_;
}

Vec3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

// Under an unrotated parent at x = 10 with scale 2, world x = 14 becomes local x = 2.
void Transform::SetPosition(Vec3 world) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world); }

Quat Transform::rotation() const { return parent_ ? parent_->WorldRotation() * localRotation_ : localRotation_; }

void Transform::SetRotation(Quat world) {
  // World is parent times local, so the parent's inverse goes on the left.
  SetLocalRotation(parent_ ? glm::normalize(glm::inverse(parent_->WorldRotation()) * world) : world);
}

Vec3 Transform::lossyScale() const { return parent_ ? parent_->WorldScale() * localScale_ : localScale_; }

Vec3 Transform::eulerAngles() const { return glm::degrees(glm::eulerAngles(rotation())); }

void Transform::LookAt(Vec3 worldPoint, Vec3 worldUp) {
  Vec3 dir = worldPoint - position();
  // A point this close gives no usable direction, so the rotation stays as it is.
  if (glm::length(dir) < 1e-6f) return;
  SetRotation(LookRotation(dir, worldUp));
}

void Transform::Rotate(Vec3 eulerDegrees) {
  // Multiplying on the right turns about the object's own axes; normalizing stops rounding errors
  // from building up over repeated calls.
  SetLocalRotation(glm::normalize(localRotation_ * EulerDegrees(eulerDegrees)));
}

// The 1 in w makes the translation count.
Vec3 Transform::TransformPoint(Vec3 local) const { return Vec3(World() * Vec4(local, 1)); }

Vec3 Transform::InverseTransformPoint(Vec3 world) const { return Vec3(WorldInverse() * Vec4(world, 1)); }

}  // namespace k9
