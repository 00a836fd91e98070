#include "media/native/ImageOrientation.h"

#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavutil/dict.h>
}

namespace Quorvel::Native {

int ImageOrientation::Of(const AVFrame* picture) {
    // The JPEG decoder hands the EXIF tags on as the frame's metadata, by tag name.
    const AVDictionaryEntry* tag = picture ? av_dict_get(picture->metadata, "Orientation", nullptr, 0) : nullptr;
    if (!tag || !tag->value) return 1;
    char* end = nullptr;
    const long value = std::strtol(tag->value, &end, 10);
    return end != tag->value && value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
}

int ImageOrientation::OfClockwiseTurn(int degrees) {
    switch (((degrees % 360) + 360) % 360) {
    case 90: return 6;
    case 180: return 3;
    case 270: return 8;
    default: return 1;
    }
}

void ImageOrientation::MakeUpright(std::vector<uint8_t>& pixels, int& width, int& height, int orientation,
                                   int bytesPerPixel) {
    const size_t bpp = static_cast<size_t>(bytesPerPixel);
    if (orientation <= 1 || orientation > 8 || width <= 0 || height <= 0 || bytesPerPixel <= 0 ||
        pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * bpp)
        return;
    const int w = width, h = height;
    const bool swaps = Swaps(orientation);
    const int outW = swaps ? h : w;
    std::vector<uint8_t> out(pixels.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Where the stored pixel (x, y) stands in the upright picture.
            int ux = x, uy = y;
            switch (orientation) {
            case 2: ux = w - 1 - x; break;                 // mirrored left to right
            case 3: ux = w - 1 - x, uy = h - 1 - y; break; // half a turn
            case 4: uy = h - 1 - y; break;                 // mirrored top to bottom
            case 5: ux = y, uy = x; break;                 // mirrored along the main diagonal
            case 6: ux = h - 1 - y, uy = x; break;         // a quarter turn clockwise
            case 7: ux = h - 1 - y, uy = w - 1 - x; break; // mirrored along the other diagonal
            case 8: ux = y, uy = w - 1 - x; break;         // a quarter turn counter-clockwise
            default: break;
            }
            std::memcpy(&out[(static_cast<size_t>(uy) * outW + ux) * bpp],
                        &pixels[(static_cast<size_t>(y) * w + x) * bpp], bpp);
        }
    pixels.swap(out);
    if (swaps) {
        width = h;
        height = w;
    }
}

} // namespace Quorvel::Native
