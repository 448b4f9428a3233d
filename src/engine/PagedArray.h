#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

// An array indexed like a vector whose elements live in fixed pages of 2^PageBits elements, so
// that growing it never moves an element and never holds more than one page in reserve. A vector
// of a million records just past a power of two would hold room for two million, and copy them
// all on the way there. Elements are default-constructed when the array grows onto them.
template <class T, unsigned PageBits = 8>
class PagedArray {
 public:
  static constexpr std::size_t kPageSize = std::size_t{1} << PageBits;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  T& operator[](std::size_t i) { return pages_[i >> PageBits][i & (kPageSize - 1)]; }
  const T& operator[](std::size_t i) const { return pages_[i >> PageBits][i & (kPageSize - 1)]; }
  T& back() { return (*this)[size_ - 1]; }

  // Grows (new elements default-constructed) or shrinks (elements beyond reset to defaults, so a
  // later growth finds them fresh); pages wholly beyond the new size go back.
  void resize(std::size_t n) {
    if (n < size_) {
      for (std::size_t i = n; i < size_; ++i) (*this)[i] = T{};
      pages_.resize((n + kPageSize - 1) >> PageBits);
    }
    while (pages_.size() * kPageSize < n) pages_.push_back(std::make_unique<T[]>(kPageSize));
    size_ = n;
  }
  T& emplace_back() {
    resize(size_ + 1);
    return back();
  }
  void clear() {
    pages_.clear();
    size_ = 0;
  }

  // Calls f on every element, in index order.
  template <class F>
  void forEach(F&& f) const {
    for (std::size_t p = 0; p * kPageSize < size_; ++p) {
      const std::size_t end = std::min(kPageSize, size_ - p * kPageSize);
      for (std::size_t i = 0; i < end; ++i) f(pages_[p][i]);
    }
  }

 private:
  std::vector<std::unique_ptr<T[]>> pages_;
  std::size_t size_ = 0;
};

}  // namespace engine
