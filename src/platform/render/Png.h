#pragma once
// PNG files of screen images (stb_image_write).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Files.h"

namespace host {

// An image of 8-bit channels, rows from the top.
struct Image {
    int width = 0, height = 0, channels = 3;
    std::vector<std::uint8_t> pixels;
};

// The PNG encoding of the image; empty when the image is empty or inconsistent.
std::string Encode_Png(const Image& image);
// Encodes and writes the image, replacing any file at `path`.
File_Result Write_Png(const std::filesystem::path& path, const Image& image);

} // namespace host
