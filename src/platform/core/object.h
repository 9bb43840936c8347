// Base of every engine object with a lifetime (game objects and components), and Ref<T>, a handle that reads as
// empty once its object is destroyed. Destroying an object empties its handles at once, although the memory
// goes at the end of the frame.
#pragma once
#include <memory>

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

// A non-owning handle to an Object; get() is nullptr once the object has been destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : ptr_(object) {
    if (object) life_ = static_cast<const Object*>(object)->life_;
  }
  T* get() const { return life_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<int> life_;
};

}  // namespace k9
