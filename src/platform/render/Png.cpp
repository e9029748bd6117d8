/*
 * Encodes an image to PNG bytes in memory and only then hands them to the file writer, so a failed
 * encoding leaves `path` untouched.
 */
#include "platform/render/Png.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace host {

std::string Encode_Png(const Image& image) {
    const std::size_t need =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * image.channels;
    // The buffer must match exactly: 2 x 3 pixels of 3 channels need 18 bytes. A negative size
    // wraps in `need` but is refused here.
    if (image.width <= 0 || image.height <= 0 || image.channels < 1 || image.channels > 4 ||
        image.pixels.size() != need)
        return {};
    std::string out;
    // Captures nothing, so it converts to the C callback; the string arrives through `context`.
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &out, image.width, image.height, image.channels, image.pixels.data(),
                                image.width * image.channels))
        return {};
    return out;
}

File_Result Write_Png(const std::filesystem::path& path, const Image& image) {
    std::string bytes = Encode_Png(image);
    if (bytes.empty())
        return {false, "cannot encode an image of " + std::to_string(image.width) + " x " +
                           std::to_string(image.height) + " as PNG for " + path.string()};
    return Write_File_Atomic(path, bytes);
}

} // namespace host
