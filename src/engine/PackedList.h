#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "engine/BlockPool.h"

namespace engine {

// A list kept in one block, like std::vector but two thirds of its size in the owner (a pointer
// and two 32-bit counts), and grown one place at a time while it is short: an object's children
// and components are mostly one to three, and a board has millions of objects. Past four it grows
// by doubling. Its blocks come from the engine's block pool, with no heap header each.
template <class T>
class PackedList {
  static_assert(alignof(T) <= 8, "the block pool aligns to 8 bytes");

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;
  using reverse_iterator = std::reverse_iterator<T*>;
  using const_reverse_iterator = std::reverse_iterator<const T*>;

  PackedList() = default;
  PackedList(const PackedList&) = delete;
  PackedList& operator=(const PackedList&) = delete;
  PackedList(PackedList&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0u)),
        capacity_(std::exchange(other.capacity_, 0u)) {}
  PackedList& operator=(PackedList&& other) noexcept {
    if (this != &other) {
      release();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0u);
      capacity_ = std::exchange(other.capacity_, 0u);
    }
    return *this;
  }
  ~PackedList() { release(); }

  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }

  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  const T& at(std::size_t i) const {
    if (i >= size_) throw std::out_of_range("PackedList::at");
    return data_[i];
  }
  T& back() { return data_[size_ - 1]; }

  void push_back(T value) {
    if (size_ == capacity_) grow();
    ::new (static_cast<void*>(data_ + size_)) T(std::move(value));
    ++size_;
  }

  // Removes the element at `at`, keeping the order of the others; returns where the next one is.
  T* erase(T* at) {
    std::move(at + 1, end(), at);
    --size_;
    data_[size_].~T();
    return at;
  }

  // Removes every element equal to `value`, keeping the order of the others.
  friend std::size_t eraseValue(PackedList& list, const T& value) {
    return list.removeIf([&value](const T& e) { return e == value; });
  }

 private:
  template <class Pred>
  std::size_t removeIf(Pred pred) {
    T* out = begin();
    for (T* in = begin(); in != end(); ++in)
      if (!pred(*in)) {
        if (out != in) *out = std::move(*in);
        ++out;
      }
    const std::size_t removed = static_cast<std::size_t>(end() - out);
    for (T* e = out; e != end(); ++e) e->~T();
    size_ -= static_cast<std::uint32_t>(removed);
    return removed;
  }

  void grow() {
    const std::uint32_t wanted = capacity_ < 4 ? capacity_ + 1 : capacity_ * 2;
    T* fresh = static_cast<T*>(detail::BlockPool::allocate(wanted * sizeof(T)));
    for (std::uint32_t i = 0; i < size_; ++i) {
      ::new (static_cast<void*>(fresh + i)) T(std::move(data_[i]));
      data_[i].~T();
    }
    if (data_) detail::BlockPool::release(data_, capacity_ * sizeof(T));
    data_ = fresh;
    capacity_ = wanted;
  }

  void release() {
    for (std::uint32_t i = 0; i < size_; ++i) data_[i].~T();
    if (data_) detail::BlockPool::release(data_, capacity_ * sizeof(T));
    data_ = nullptr;
    size_ = capacity_ = 0;
  }

  T* data_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;
};

}  // namespace engine
