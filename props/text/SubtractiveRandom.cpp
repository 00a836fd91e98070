/*
 * Produces a repeatable number sequence from a seed. The constructor fills and mixes the table,
 * Sample replaces one entry per draw, and Next scales a draw to a range. The result depends on how
 * many draws came before.
 */
#include "props/text/SubtractiveRandom.h"

#include <cstdlib>
#include <limits>

namespace Quorvel::Text {

namespace {
constexpr int32_t kBig = std::numeric_limits<int32_t>::max();
constexpr int32_t kSeed = 161803398;
// 32-bit arithmetic that wraps on overflow (a large seed makes the table's first entry
// negative), as the generator's published form computes it, without undefined behaviour.
int32_t Sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<int64_t>(a) - static_cast<int64_t>(b)); }
int32_t Add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<int64_t>(a) + static_cast<int64_t>(b)); }
} // namespace

SubtractiveRandom::SubtractiveRandom(int32_t seed) {
    // The smallest int has no positive counterpart, so it is mapped by hand. A seed and its
    // negative give the same sequence.
    const int32_t s = seed == std::numeric_limits<int32_t>::min() ? kBig : std::abs(seed);
    int32_t mj = Sub(kSeed, s);
    seeds_[55] = mj;
    int32_t mk = 1;
    for (int i = 1; i < 55; ++i) {
        // 21 and 55 share no factor, so i = 1 to 54 fills each of the slots 1 to 54 once; slot 0
        // stays unused.
        const int ii = (21 * i) % 55;
        seeds_[ii] = mk;
        mk = Sub(mj, mk);
        if (mk < 0) mk = Add(mk, kBig);
        mj = seeds_[ii];
    }
    for (int k = 1; k < 5; ++k)
        for (int i = 1; i < 56; ++i) {
            // From i = 25 on, this reads entries already changed in the same pass, so the loop
            // order matters.
            seeds_[i] = Sub(seeds_[i], seeds_[1 + (i + 30) % 55]);
            if (seeds_[i] < 0) seeds_[i] = Add(seeds_[i], kBig);
        }
}

int32_t SubtractiveRandom::Sample() {
    if (++inext_ >= 56) inext_ = 1;
    if (++inextp_ >= 56) inextp_ = 1;
    int32_t v = Sub(seeds_[inext_], seeds_[inextp_]);
    if (v == kBig) --v;
    if (v < 0) v = Add(v, kBig);
    seeds_[inext_] = v;
    return v;
}

int32_t SubtractiveRandom::Next(int32_t n) {
    // Returns without drawing, so the sequence does not advance.
    if (n <= 0) return 0;
    const double f = static_cast<double>(Sample()) * (1.0 / static_cast<double>(kBig));
    return static_cast<int32_t>(f * static_cast<double>(n));
}

} // namespace Quorvel::Text
