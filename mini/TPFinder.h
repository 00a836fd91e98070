#pragma once
// The finder-pattern search of the template code frames: the cross-checking scan of QR-code
// readers for the 1:1:3:1:1 dark-light ring, over a map of dark pixels.
#include <cstdint>
#include <optional>
#include <span>

namespace Quorvel::MINI {

class TPFinder {
public:
    // One found pattern: its centre in pixels of the image searched and its module size.
    struct PosPattern {
        float X = 0.0f;
        float Y = 0.0f;
        float EstimatedModuleSize = 0.0f;
    };

    // `dark` holds one byte per pixel (non-zero = dark), `stride` pixels a row. Scans every
    // second row from the second and returns the first pattern confirmed, none without one.
    static std::optional<PosPattern> FindPattern(std::span<const std::uint8_t> dark, int stride);

private:
    TPFinder(std::span<const std::uint8_t> dark, int stride);
    bool IsBlackAt(int x, int y) const {
        return dark_[static_cast<size_t>(y) * static_cast<size_t>(stride_) + static_cast<size_t>(x)] != 0;
    }
    static bool FoundPatternCross(const int (&c)[5]);
    static float CenterFromEnd(const int (&c)[5], int end);
    // The centre along a column (vertical) or a row; NaN when the runs do not fit.
    // The five runs through `start` along a column (`vertical`) or a row numbered `line`: the
    // pattern's centre on that line, or NaN where the runs are not 1:1:3:1:1 within `tolerance`.
    float CrossCheck(bool vertical, int line, int start, int maxCount, int total, int tolerance) const;
    float CrossCheckVertical(int startRow, int column, int maxCount, int total) const;
    float CrossCheckHorizontal(int row, int startColumn, int maxCount, int total) const;
    std::optional<PosPattern> HandlePossibleCenter(const int (&c)[5], int row, int end) const;

    std::span<const std::uint8_t> dark_;
    int stride_;
    int height_;
};

} // namespace Quorvel::MINI
