/*
 * Finds and reads asset files under a root folder, and reads a levels text from a path taken as
 * given. loadBytes and loadText both go through resolve, which yields the path of an existing
 * regular file or nothing, so a refused name, a missing file and one that does not open all come
 * back as nullopt. readLevelsFile instead words each failure in error, which it leaves untouched
 * on success.
 */
#include "engine/Resources.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

fs::path Resources::defaultRoot() {
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("PASSO_ASSETS"); env && *env) return fs::path(env);
  return fs::path(PASSO_ASSETS_DIR);
}

Resources::Resources(fs::path root) : root_(std::move(root)) {}

std::optional<fs::path> Resources::resolve(std::string_view relativePath) const {
  const fs::path rel(relativePath);
  if (rel.empty() || rel.is_absolute() || rel.has_root_name()) return std::nullopt;
  // Compared part by part: "a/../b" is refused although it stays under the root, while "a..b"
  // passes.
  for (const auto& part : rel)
    if (part == "..") return std::nullopt;
  std::error_code ec;
  fs::path candidate = root_ / rel;
  if (fs::is_regular_file(candidate, ec)) return candidate;
  // "intro" is tried as it is, then as "intro.txt"; a name with an extension gets no second try.
  if (!rel.has_extension()) {
    fs::path withTxt = candidate;
    withTxt += ".txt";
    if (fs::is_regular_file(withTxt, ec)) return withTxt;
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> Resources::loadBytes(std::string_view relativePath) const {
  auto path = resolve(relativePath);
  if (!path) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<std::string> Resources::loadText(std::string_view relativePath) const {
  auto path = resolve(relativePath);
  if (!path) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<std::string> readLevelsFile(const std::filesystem::path& file, std::string& error) {
  const std::string name = file.string();
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (ec || !std::filesystem::exists(status)) {
    error = "the levels text " + name + " does not exist";
    return std::nullopt;
  }
  if (!std::filesystem::is_regular_file(status)) {
    error = "the levels text " + name + (std::filesystem::is_directory(status) ? " is a folder" : " is not a regular file") +
            ", not a file of levels";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::string text;
  if (in) text.assign(std::istreambuf_iterator<char>(in), {});
  // A failed open sets failbit without eofbit, so it is reported here rather than as an empty file
  // below.
  if (!in && !in.eof()) {
    error = "cannot read the levels text " + name;
    return std::nullopt;
  }
  if (text.empty()) {
    error = "the levels text " + name + " is empty";
    return std::nullopt;
  }
  return text;
}

}  // namespace engine
