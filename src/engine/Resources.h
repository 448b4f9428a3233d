#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Text and binary resources by relative path under one root folder (assets/). A path that is
// absolute or climbs out of the root is refused. A text asked for without an extension is also
// looked for with ".txt".
class Resources {
 public:
  // The root of a build: the PASSO_ASSETS environment variable when set, else the source tree's assets/.
  static std::filesystem::path defaultRoot();

  explicit Resources(std::filesystem::path root = defaultRoot());

  const std::filesystem::path& root() const { return root_; }
  std::optional<std::filesystem::path> resolve(std::string_view relativePath) const;
  bool exists(std::string_view relativePath) const { return resolve(relativePath).has_value(); }
  std::optional<std::string> loadText(std::string_view relativePath) const;
  std::optional<std::vector<std::uint8_t>> loadBytes(std::string_view relativePath) const;

 private:
  std::filesystem::path root_;
};

// A levels text named on a command line: the whole of a regular file that holds something. A
// folder, a device such as /dev/null, an empty or unreadable file gives nothing and says why in
// `error`, naming the file, rather than an empty text that would pass for a levels text of one
// empty line.
std::optional<std::string> readLevelsFile(const std::filesystem::path& file, std::string& error);

}  // namespace engine
