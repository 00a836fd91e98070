/*
 * Locates a 1:1:3:1:1 ring pattern by counting dark and light runs along image rows. A row whose
 * last five runs fit gives a rough centre; the column through it yields a refined row, and a pass
 * along that row yields the final column. NaN carries a failed check back from the helpers, and
 * the first candidate to pass both checks ends the search.
 */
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

// Lets each outer run miss the module size m by less than m / 1.5 and the middle run by three
// times that; m is the total over 7, rounded up. A total of 21 gives m = 3, so outer runs of 2 to
// 4 and a middle of 4 to 14 pass.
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

// `end` is one past the fifth run: runs 2, 2, 6, 2, 2 ending at 14 give 14 - 2 - 2 - 3 = 7.
float TPFinder::CenterFromEnd(const int (&c)[5], int end) {
    return static_cast<float>(end - c[4] - c[3]) - static_cast<float>(c[2]) / 2.0f;
}

float TPFinder::CrossCheck(bool vertical, int line, int start, int maxCount, int total, int tolerance) const {
    const int limit = vertical ? height_ : stride_;
    auto black = [&](int i) { return vertical ? IsBlackAt(line, i) : IsBlackAt(i, line); };
    int d[5] = {0, 0, 0, 0, 0};
    int i = start;
    while (i >= 0 && black(i)) {
        ++d[2];
        --i;
    }
    // The middle and light runs must end inside the image; only the outer dark runs may touch its
    // edge.
    if (i < 0) return kNaN;
    while (i >= 0 && !black(i) && d[1] <= maxCount) {
        ++d[1];
        --i;
    }
    if (i < 0 || d[1] > maxCount) return kNaN;
    while (i >= 0 && black(i) && d[0] <= maxCount) {
        ++d[0];
        --i;
    }
    if (d[0] > maxCount) return kNaN;
    i = start + 1;
    while (i < limit && black(i)) {
        ++d[2];
        ++i;
    }
    if (i == limit) return kNaN;
    while (i < limit && !black(i) && d[3] < maxCount) {
        ++d[3];
        ++i;
    }
    if (i == limit || d[3] >= maxCount) return kNaN;
    while (i < limit && black(i) && d[4] < maxCount) {
        ++d[4];
        ++i;
    }
    if (d[4] >= maxCount) return kNaN;
    // For a total of 70 the sums may differ by less than 14 along a row and less than 28 down a
    // column.
    if (5 * std::abs(Sum(d) - total) >= tolerance) return kNaN;
    return FoundPatternCross(d) ? CenterFromEnd(d, i) : kNaN;
}

// Down a column the run may stray further from the row's total than along a row.
float TPFinder::CrossCheckVertical(int startRow, int column, int maxCount, int total) const {
    return CrossCheck(true, column, startRow, maxCount, total, 2 * total);
}

float TPFinder::CrossCheckHorizontal(int row, int startColumn, int maxCount, int total) const {
    return CrossCheck(false, row, startColumn, maxCount, total, total);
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
        // Even `s` counts a dark run, odd a light one. Light pixels at the start of a row leave
        // c[0] at 0, which FoundPatternCross rejects.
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
                // The last three runs become the first three and this light pixel opens the
                // fourth, so a pattern that overlaps the rejected runs is still seen.
                c[0] = c[2];
                c[1] = c[3];
                c[2] = c[4];
                c[3] = 1;
                c[4] = 0;
                s = 3;
            }
        }
        // A pattern touching the right edge has no light pixel after it to trigger the check
        // above.
        if (FoundPatternCross(c))
            if (auto p = f.HandlePossibleCenter(c, y, stride)) return p;
    }
    return std::nullopt;
}

} // namespace Quorvel::MINI
