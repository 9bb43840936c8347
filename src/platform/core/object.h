// Base of every engine object with a lifetime (game objects and components), and Ref<T>, a handle that reads as
// empty once its object is destroyed. Destroying an object empties its handles at once, although the memory
// goes at the end of the frame.
#pragma once
#include <cstddef>
#include <memory>
#include <type_traits>

namespace k9 {

class Object {
 public:
  Object() = default;
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // False from the moment Destroy is called on the object.
  bool alive() const { return life_ != nullptr; }

 protected:
  void MarkDead() { life_.reset(); }

 private:
  template <class T>
  friend class Ref;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// A non-owning handle to an Object, or to a part an object owns (a Transform: it lives as long as its game
// object); get() is nullptr once that object has been destroyed. Hold scene objects across frames through a
// Ref<>, never a raw pointer; a raw pointer from get() is good for the rest of the call.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : ptr_(object) {
    if (object) life_ = LifeOf(object);
  }
  // From a handle of a derived class (a Ref<Button> as a Ref<Component>).
  template <class U>
  requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Ref(const Ref<U>& other)
      : Ref(static_cast<T*>(other.get())) {}
  T* get() const { return life_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  // A call site passes the handle where a T* is taken, read at that moment: nullptr once the object is gone. Keep
  // the raw pointer no longer than the call.
  operator T*() const { return get(); }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  // Pointer comparisons (a T* and a const T* each get their own, so neither competes with the built-in one).
  bool operator==(T* other) const { return get() == other; }
  bool operator==(const T* other) const { return get() == other; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  template <class U>
  friend class Ref;
  static std::weak_ptr<int> LifeOf(T* object) {
    if constexpr (std::is_base_of_v<Object, T>) {
      return static_cast<const Object*>(object)->life_;
    } else {
      static_assert(
          requires { object->gameObject(); }, "Ref<T> needs an Object, or a part with gameObject()");
      return static_cast<const Object*>(object->gameObject())->life_;
    }
  }
  T* ptr_ = nullptr;
  std::weak_ptr<int> life_;
};

// The object type a reference field holds, whether a Ref<T> or a raw T* (content binding fills either).
template <class Field>
struct HeldBy;
template <class T>
struct HeldBy<T*> {
  using type = T;
};
template <class T>
struct HeldBy<Ref<T>> {
  using type = T;
};
template <class Field>
using HeldBy_t = typename HeldBy<Field>::type;

}  // namespace k9
