// An ordered list of values that grows at its end, for the setup's few lists
// (controls, strings, pieces of text). The standard library's vector would
// bring its failure reports, and through them the runtime's exception
// classes, into the setup; this one fails only as `new` does.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace fw {

template <class T>
class List {
 public:
  List() = default;
  explicit List(size_t count) : List(count, T()) {}
  List(size_t count, const T& value) { assign(count, value); }
  List(const List& other) { AppendAll(other); }
  List(List&& other) noexcept
      : items_(std::exchange(other.items_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  List& operator=(List other) noexcept {
    std::swap(items_, other.items_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
  }
  ~List() {
    clear();
    ::operator delete(items_);
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](size_t index) { return items_[index]; }
  const T& operator[](size_t index) const { return items_[index]; }
  T* data() { return items_; }
  const T* data() const { return items_; }
  T* begin() { return items_; }
  T* end() { return items_ + size_; }
  const T* begin() const { return items_; }
  const T* end() const { return items_ + size_; }
  T& front() { return items_[0]; }
  T& back() { return items_[size_ - 1]; }
  const T& back() const { return items_[size_ - 1]; }

  void push_back(T value) {
    if (size_ == capacity_) Grow(capacity_ ? capacity_ * 2 : 4);
    new (items_ + size_) T(std::move(value));
    ++size_;
  }

  // Removes the item at `at`; the later ones move up.
  void erase(T* at) {
    for (T* next = at + 1; next != end(); ++at, ++next) *at = std::move(*next);
    back().~T();
    --size_;
  }

  void clear() {
    while (size_) items_[--size_].~T();
  }

  // New items are value-initialized (zero for numbers).
  void resize(size_t count) {
    while (size_ > count) items_[--size_].~T();
    if (count > capacity_) Grow(count);
    while (size_ < count) push_back(T());
  }

  void assign(size_t count, const T& value) {
    clear();
    if (count > capacity_) Grow(count);
    while (size_ < count) push_back(value);
  }

 private:
  void AppendAll(const List& other) {
    for (const T& item : other) push_back(item);
  }

  void Grow(size_t capacity) {
    T* larger = static_cast<T*>(::operator new(capacity * sizeof(T)));
    for (size_t i = 0; i < size_; ++i) {
      new (larger + i) T(std::move(items_[i]));
      items_[i].~T();
    }
    ::operator delete(items_);
    items_ = larger;
    capacity_ = capacity;
  }

  T* items_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace fw
