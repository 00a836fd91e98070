// The one definition of the stb PNG writer in the program.
#include "engine/ui/PngFile.h"

#include "engine/log/Log.h"

#include <algorithm>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace Engine::UI {

// The caller's rows run bottom to top and PNG stores the top row first, so the rows are reversed
// into a copy before writing.
bool WritePngFile(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba) {
    // Widening to size_t before multiplying keeps a large image from overflowing int. A longer
    // buffer is accepted and its tail ignored.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
    const size_t stride = static_cast<size_t>(width) * 4;
    std::vector<unsigned char> topDown(stride * static_cast<size_t>(height));
    // With height 3, output rows 0, 1, 2 come from input rows 2, 1, 0.
    for (int y = 0; y < height; ++y)
        std::copy_n(rgba.data() + static_cast<size_t>(height - 1 - y) * stride, stride,
                    topDown.data() + static_cast<size_t>(y) * stride);
    if (!stbi_write_png(path.c_str(), width, height, 4, topDown.data(), static_cast<int>(stride))) {
        Log::Error("cannot write PNG " + path);
        return false;
    }
    return true;
}

std::string EncodePng(int width, int height, const unsigned char* rgba) {
    // Unlike WritePngFile, no row is flipped here, and the pointer carries no length: the caller
    // must supply width * height * 4 bytes.
    if (width <= 0 || height <= 0 || !rgba) return "";
    int size = 0;
    unsigned char* png = stbi_write_png_to_mem(rgba, width * 4, width, height, 4, &size);
    if (!png) return "";
    std::string out(reinterpret_cast<const char*>(png), static_cast<size_t>(size));
    // The encoder allocated this buffer, so it is released with stb's own macro once the string
    // holds a copy.
    STBIW_FREE(png);
    return out;
}

} // namespace Engine::UI
