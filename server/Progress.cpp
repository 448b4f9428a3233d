#include "server/Progress.h"

#include <algorithm>

namespace server {

std::optional<Progress> readProgress(std::string_view text) {
  if (text.empty() || text.size() % 2 != 0 || text.size() / 2 > kMostLevels) return std::nullopt;
  Progress progress;
  progress.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    if (text[i] < '0' || text[i] > '3' || text[i + 1] != '-') return std::nullopt;
    progress.push_back(text[i] - '0');
  }
  // A level of 0 stars is one not completed: at the end it says nothing ("3-0-" is "3-").
  while (!progress.empty() && progress.back() == 0) progress.pop_back();
  return progress;
}

std::string writeProgress(const Progress& progress) {
  if (progress.empty()) return "0-";
  std::string text;
  text.reserve(progress.size() * 2);
  for (int stars : progress) {
    text.push_back(static_cast<char>('0' + stars));
    text.push_back('-');
  }
  return text;
}

Progress mergeProgress(const Progress& a, const Progress& b) {
  Progress merged = a.size() >= b.size() ? a : b;
  const Progress& other = a.size() >= b.size() ? b : a;
  for (std::size_t i = 0; i < other.size(); ++i) merged[i] = std::max(merged[i], other[i]);
  return merged;
}

}  // namespace server
