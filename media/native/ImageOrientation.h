#pragma once
// The orientation a camera stores with a photo (EXIF tag 0x0112): the picture is kept as the
// sensor saw it, and the tag says how to turn or mirror it to show the scene upright.
#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

namespace Quorvel::Native {

class ImageOrientation {
public:
    // The EXIF orientation of a decoded picture (1 to 8; 1, upright, when it has none or a value
    // outside the eight).
    static int Of(const AVFrame* picture);
    // The orientation of a picture to be shown turned clockwise by `degrees` (a video's display
    // rotation: 0, 90, 180 or 270).
    static int OfClockwiseTurn(int degrees);
    // True for the orientations that swap width and height (5 to 8).
    static bool Swaps(int orientation) { return orientation >= 5 && orientation <= 8; }
    // Turns and mirrors `pixels` (width x height of `bytesPerPixel`, top row first) upright for
    // `orientation`; width and height become the upright picture's.
    static void MakeUpright(std::vector<uint8_t>& pixels, int& width, int& height, int orientation,
                            int bytesPerPixel = 4);
};

} // namespace Quorvel::Native
