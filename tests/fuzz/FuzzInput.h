#pragma once

// What the fuzz targets share: a reader that turns the fuzzer's bytes into choices, and the check
// of an invariant, which stops the run with the input that broke it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

// Takes choices from the front of the input; once it is used up every choice is the smallest.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return at_ >= size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  // A whole number from `from` to `to`, both included.
  int range(int from, int to) {
    const auto span = static_cast<std::uint32_t>(to - from) + 1u;
    std::uint32_t v = byte();
    if (span > 256u) v = v << 8 | byte();
    return from + static_cast<int>(v % span);
  }
  // Up to `most` bytes, as they come.
  std::string text(std::size_t most) {
    const std::size_t n = static_cast<std::size_t>(range(0, static_cast<int>(most)));
    std::string out;
    for (std::size_t i = 0; i < n && !empty(); ++i) out += static_cast<char>(byte());
    return out;
  }
  // What is left of the input.
  std::string_view rest() {
    const std::string_view out(reinterpret_cast<const char*>(data_) + at_, size_ - at_);
    at_ = size_;
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// An invariant that does not hold: said on the terminal, then the run stops so libFuzzer keeps the input.
[[noreturn]] inline void broken(const char* what, const std::string& detail) {
  std::fprintf(stderr, "invariant broken: %s\n%s\n", what, detail.c_str());
  std::abort();
}

inline void require(bool holds, const char* what, const std::string& detail = {}) {
  if (!holds) broken(what, detail);
}

}  // namespace fuzz
