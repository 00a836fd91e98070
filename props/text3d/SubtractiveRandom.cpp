#include "props/text3d/SubtractiveRandom.h"

#include <cstdlib>
#include <limits>

namespace Quorvel::Text3D {

namespace {
constexpr std::int32_t kBig = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kSeed = 161803398;
} // namespace

SubtractiveRandom::SubtractiveRandom(std::int32_t seed) {
    const std::int32_t s = seed == std::numeric_limits<std::int32_t>::min() ? kBig : std::abs(seed);
    std::int32_t mj = kSeed - s;
    table_[55] = mj;
    std::int32_t mk = 1;
    for (int i = 1; i < 55; ++i) {
        const int ii = (21 * i) % 55;
        table_[ii] = mk;
        mk = mj - mk;
        if (mk < 0) mk += kBig;
        mj = table_[ii];
    }
    for (int k = 1; k < 5; ++k)
        for (int i = 1; i < 56; ++i) {
            table_[i] -= table_[1 + (i + 30) % 55];
            if (table_[i] < 0) table_[i] += kBig;
        }
}

std::int32_t SubtractiveRandom::sample() {
    if (++next_ >= 56) next_ = 1;
    if (++nextp_ >= 56) nextp_ = 1;
    std::int32_t v = table_[next_] - table_[nextp_];
    if (v == kBig) --v;
    if (v < 0) v += kBig;
    table_[next_] = v;
    return v;
}

double SubtractiveRandom::NextDouble() { return sample() * (1.0 / kBig); }

int SubtractiveRandom::Next(int max) { return max > 0 ? static_cast<int>(NextDouble() * max) : 0; }

} // namespace Quorvel::Text3D
