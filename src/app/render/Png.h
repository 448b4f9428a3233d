#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace app::render {

// Writes RGBA8 pixels (rows from the top) as a PNG file; false with the reason in `error`. The file
// is written next to its final name and renamed, so a failed write never leaves half a picture.
bool writePng(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error);

// Reads a PNG as RGBA8 rows from the top (for tests and tools).
bool readPng(const std::filesystem::path& file, int& width, int& height, std::vector<std::uint8_t>& rgba,
             std::string& error);

}  // namespace app::render
