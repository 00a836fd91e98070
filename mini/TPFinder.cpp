#include "mini/TPFinder.h"

#include <cmath>
#include <limits>

namespace Quorvel::MINI {

namespace {
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

int Sum(const int (&c)[5]) { return c[0] + c[1] + c[2] + c[3] + c[4]; }
} // namespace

TPFinder::TPFinder(std::span<const std::uint8_t> dark, int stride)
    : dark_(dark), stride_(stride),
      height_(stride > 0 ? static_cast<int>(dark.size() / static_cast<size_t>(stride)) : 0) {}

bool TPFinder::FoundPatternCross(const int (&c)[5]) {
    for (int v : c)
        if (v <= 0) return false;
    const int total = Sum(c);
    if (total < 7) return false;
    const int m = (total + 6) / 7;
    const float v = static_cast<float>(m) / 1.5f;
    auto near = [](int expected, int got, float limit) { return std::abs(static_cast<float>(expected - got)) < limit; };
    return near(m, c[0], v) && near(m, c[1], v) && near(3 * m, c[2], 3.0f * v) && near(m, c[3], v) && near(m, c[4], v);
}

float TPFinder::CenterFromEnd(const int (&c)[5], int end) {
    return static_cast<float>(end - c[4] - c[3]) - static_cast<float>(c[2]) / 2.0f;
}

float TPFinder::CrossCheckVertical(int startRow, int column, int maxCount, int total) const {
    int d[5] = {0, 0, 0, 0, 0};
    int r = startRow;
    while (r >= 0 && IsBlackAt(column, r)) {
        ++d[2];
        --r;
    }
    if (r < 0) return kNaN;
    while (r >= 0 && !IsBlackAt(column, r) && d[1] <= maxCount) {
        ++d[1];
        --r;
    }
    if (r < 0 || d[1] > maxCount) return kNaN;
    while (r >= 0 && IsBlackAt(column, r) && d[0] <= maxCount) {
        ++d[0];
        --r;
    }
    if (d[0] > maxCount) return kNaN;
    r = startRow + 1;
    while (r < height_ && IsBlackAt(column, r)) {
        ++d[2];
        ++r;
    }
    if (r == height_) return kNaN;
    while (r < height_ && !IsBlackAt(column, r) && d[3] < maxCount) {
        ++d[3];
        ++r;
    }
    if (r == height_ || d[3] >= maxCount) return kNaN;
    while (r < height_ && IsBlackAt(column, r) && d[4] < maxCount) {
        ++d[4];
        ++r;
    }
    if (d[4] >= maxCount) return kNaN;
    if (5 * std::abs(Sum(d) - total) >= 2 * total) return kNaN;
    return FoundPatternCross(d) ? CenterFromEnd(d, r) : kNaN;
}

float TPFinder::CrossCheckHorizontal(int row, int startColumn, int maxCount, int total) const {
    int d[5] = {0, 0, 0, 0, 0};
    int x = startColumn;
    while (x >= 0 && IsBlackAt(x, row)) {
        ++d[2];
        --x;
    }
    if (x < 0) return kNaN;
    while (x >= 0 && !IsBlackAt(x, row) && d[1] <= maxCount) {
        ++d[1];
        --x;
    }
    if (x < 0 || d[1] > maxCount) return kNaN;
    while (x >= 0 && IsBlackAt(x, row) && d[0] <= maxCount) {
        ++d[0];
        --x;
    }
    if (d[0] > maxCount) return kNaN;
    x = startColumn + 1;
    while (x < stride_ && IsBlackAt(x, row)) {
        ++d[2];
        ++x;
    }
    if (x == stride_) return kNaN;
    while (x < stride_ && !IsBlackAt(x, row) && d[3] < maxCount) {
        ++d[3];
        ++x;
    }
    if (x == stride_ || d[3] >= maxCount) return kNaN;
    while (x < stride_ && IsBlackAt(x, row) && d[4] < maxCount) {
        ++d[4];
        ++x;
    }
    if (d[4] >= maxCount) return kNaN;
    if (5 * std::abs(Sum(d) - total) >= total) return kNaN;
    return FoundPatternCross(d) ? CenterFromEnd(d, x) : kNaN;
}

std::optional<TPFinder::PosPattern> TPFinder::HandlePossibleCenter(const int (&c)[5], int row, int end) const {
    const int total = Sum(c);
    const int column = static_cast<int>(CenterFromEnd(c, end));
    if (column < 0 || column >= stride_) return std::nullopt;
    const float centerRow = CrossCheckVertical(row, column, c[2], total);
    if (std::isnan(centerRow)) return std::nullopt;
    const float centerColumn = CrossCheckHorizontal(static_cast<int>(centerRow), column, c[2], total);
    if (std::isnan(centerColumn)) return std::nullopt;
    return PosPattern{centerColumn, centerRow, static_cast<float>(total) / 7.0f};
}

std::optional<TPFinder::PosPattern> TPFinder::FindPattern(std::span<const std::uint8_t> dark, int stride) {
    const TPFinder f(dark, stride);
    if (f.height_ < 2) return std::nullopt;
    for (int y = 1; y < f.height_; y += 2) {
        int c[5] = {0, 0, 0, 0, 0};
        int s = 0;
        for (int x = 0; x < stride; ++x) {
            if (f.IsBlackAt(x, y)) {
                if (s & 1) ++s;
                ++c[s];
            } else if (s & 1) {
                ++c[s];
            } else if (s < 4) {
                ++c[++s];
            } else if (FoundPatternCross(c)) {
                if (auto p = f.HandlePossibleCenter(c, y, x)) return p;
                while (x + 1 < stride && !f.IsBlackAt(x + 1, y)) ++x;
                c[0] = c[1] = c[2] = c[3] = c[4] = 0;
                s = 0;
            } else {
                c[0] = c[2];
                c[1] = c[3];
                c[2] = c[4];
                c[3] = 1;
                c[4] = 0;
                s = 3;
            }
        }
        if (FoundPatternCross(c))
            if (auto p = f.HandlePossibleCenter(c, y, stride)) return p;
    }
    return std::nullopt;
}

} // namespace Quorvel::MINI
