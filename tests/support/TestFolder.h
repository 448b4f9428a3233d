#pragma once

// An empty folder of the running test's own, under PASSO_TEST_TMP (set by ctest) or the system's
// temporary folder, named after the test and grouped under `area`.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace test_support {

inline std::filesystem::path freshTestFolder(const std::string& area) {
  namespace fs = std::filesystem;
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') c = '_';
  const char* tmp = std::getenv("PASSO_TEST_TMP");
  const fs::path root = tmp != nullptr && *tmp != '\0' ? fs::path(tmp) : fs::temp_directory_path() / "passo-tests";
  const fs::path dir = root / area / name;
  std::error_code ec;
  // A run stopped half-way may have left read-only folders behind.
  if (fs::exists(dir, ec))
    for (const auto& entry : fs::recursive_directory_iterator(dir, ec))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  return dir;
}

}  // namespace test_support
