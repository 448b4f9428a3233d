/*
 * Moves RGBA8 pixels to and from PNG files through libpng's simplified interface, in which one
 * png_image carries size, format and error text. Writing fills a partial file and renames it;
 * reading takes the header first and the pixels second. Failures come back as false with a
 * message.
 */
#include "app/render/Png.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <system_error>

namespace app::render {

bool writePng(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error) {
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    error = "no picture to write";
    return false;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  const std::filesystem::path partial = file.string() + ".part";
  // The positive row stride, counted in bytes for 8-bit formats, means rows run from the top.
  if (png_image_write_to_file(&image, partial.c_str(), 0, rgba.data(), width * 4, nullptr) == 0) {
    error = "cannot write " + file.string() + ": " + image.message;
    std::error_code ec;
    std::filesystem::remove(partial, ec);
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(partial, file, ec);
  if (ec) {
    // The message is taken before remove() reuses `ec`.
    error = "cannot write " + file.string() + ": " + ec.message();
    std::filesystem::remove(partial, ec);
    return false;
  }
  return true;
}

bool readPng(const std::filesystem::path& file, int& width, int& height, std::vector<std::uint8_t>& rgba,
             std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, file.c_str()) == 0) {
    error = "cannot read " + file.string() + ": " + image.message;
    return false;
  }
  // Set between the two read steps, this makes libpng convert grey, palette or opaque files to
  // four bytes per pixel, which PNG_IMAGE_SIZE then counts.
  image.format = PNG_FORMAT_RGBA;
  rgba.assign(PNG_IMAGE_SIZE(image), 0);
  if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0) {
    error = "cannot read " + file.string() + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return true;
}

}  // namespace app::render
