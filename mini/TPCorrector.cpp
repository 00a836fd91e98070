/*
 * Recovers the header and chunk of one code frame from 512 bytes that may contain errors. The
 * parity reports each error only as a class of positions 255 apart, so Resolve works out which
 * byte of each class was hit. It first lists the header corrections the grammar permits, then for
 * each header that parses uses the zero padding to rule out positions. Whatever stays ambiguous is
 * returned as several readings or several chunks, leaving the choice to the caller.
 */
#include "mini/TPCorrector.h"

#include <algorithm>
#include <array>

#include "mini/ReedSolomon.h"
#include "mini/TPFormat.h"

namespace Quorvel::MINI {

namespace {

using namespace TPFormat;

// Each header error that could be read both ways doubles the variants, so four such errors are
// accepted and a fifth ends the attempt.
constexpr int kMaxHeaderVariants = 16;

bool IsDigit(std::uint8_t b) { return b >= '0' && b <= '9'; }

// The bytes must already be known to be digits, which ParseHeader checks first.
int Digits(std::span<const std::uint8_t> h, int from, int count) {
    int v = 0;
    for (int i = from; i < from + count; ++i) v = v * 10 + (h[static_cast<size_t>(i)] - '0');
    return v;
}

// One wrong pair (or triple) of bytes the parity found, with its candidate positions.
struct Fix {
    std::vector<int> positions;
    std::uint8_t magnitude = 0;
    int header = -1; // the candidate inside the header, if any
};

} // namespace

// The first two bytes may be anything but a separator, so damage there can go unnoticed; the other
// positions are a fixed separator or a digit.
bool TPCorrector::HeaderByteFits(int pos, std::uint8_t b) {
    switch (pos) {
    case 0:
    case 1: return b != '|' && b != ',' && b != '.';
    case 2: return b == '|';
    case 7: return b == ',';
    case 14: return b == '.';
    default: return pos > 2 && pos < kHeaderLength && IsDigit(b);
    }
}

bool TPCorrector::ParseHeader(std::span<const std::uint8_t> header, int& k, int& n, int& total) {
    if (header.size() < static_cast<size_t>(kHeaderLength)) return false;
    for (int i = 0; i < kHeaderLength; ++i)
        if (!HeaderByteFits(i, header[static_cast<size_t>(i)])) return false;
    k = Digits(header, 3, 4);
    n = Digits(header, 8, 6);
    total = Digits(header, 15, 6);
    // The three numbers must agree with each other. With a total of 1000, index 2 is accepted only
    // with size 146. The total is checked first, so the format functions get a valid one.
    return total >= 1 && total <= kMaxPayload && k < FrameCount(total) && n == ChunkSize(total, k);
}

std::vector<TPRead> TPCorrector::Resolve(std::span<const std::uint8_t> cw) {
    if (cw.size() != static_cast<size_t>(kCodewordLength)) return {};
    static const ReedSolomon rs(kParityLength);
    std::vector<ReedSolomon::Error> errors;
    if (!rs.Locate(cw, errors)) return {};

    std::vector<Fix> fixes;
    std::array<bool, kCodewordLength> covered{};
    for (const auto& e : errors) {
        Fix f;
        f.magnitude = e.magnitude;
        // Exponent 0 stands for bytes 511, 256 and 1, exponent 100 for 411 and 156. The 21 header
        // bytes are fewer than the step of 255, so at most one candidate lies in the header.
        for (int p = kCodewordLength - 1 - e.exponent; p >= 0; p -= 255) {
            f.positions.push_back(p);
            covered[static_cast<size_t>(p)] = true;
            if (p < kHeaderLength) f.header = p;
        }
        fixes.push_back(std::move(f));
    }
    // The parity found nothing wrong with these bytes, so one that breaks the grammar means this
    // is no code frame.
    for (int h = 0; h < kHeaderLength; ++h)
        if (!covered[static_cast<size_t>(h)] && !HeaderByteFits(h, cw[static_cast<size_t>(h)])) return {};

    // Header variants: each fix touching the header either corrects its header byte or not,
    // as far as the grammar allows.
    std::vector<size_t> headerFixes;
    for (size_t i = 0; i < fixes.size(); ++i)
        if (fixes[i].header >= 0) headerFixes.push_back(i);
    // Starts with a single empty variant, so with no header errors the header is still tried once,
    // as it was read.
    std::vector<std::vector<bool>> variants{{}};
    for (size_t i : headerFixes) {
        const int h = fixes[i].header;
        const std::uint8_t now = cw[static_cast<size_t>(h)];
        std::vector<std::vector<bool>> next;
        for (bool apply : {true, false}) {
            // Correcting is an XOR with the magnitude. For '0' (0x30), magnitude 0x41 gives 'q',
            // which is no digit, so only the uncorrected choice remains; magnitude 0x01 gives '1'
            // and both remain.
            if (!HeaderByteFits(h, apply ? static_cast<std::uint8_t>(now ^ fixes[i].magnitude) : now)) continue;
            for (auto v : variants) {
                v.push_back(apply);
                next.push_back(std::move(v));
            }
        }
        if (next.empty() || next.size() > static_cast<size_t>(kMaxHeaderVariants)) return {};
        variants = std::move(next);
    }

    std::vector<TPRead> reads;
    for (const auto& variant : variants) {
        std::array<std::uint8_t, kHeaderLength> header{};
        std::copy_n(cw.begin(), kHeaderLength, header.begin());
        std::vector<bool> headerApplied(fixes.size(), false);
        for (size_t j = 0; j < headerFixes.size(); ++j) {
            const Fix& f = fixes[headerFixes[j]];
            headerApplied[headerFixes[j]] = variant[j];
            if (variant[j]) header[static_cast<size_t>(f.header)] ^= f.magnitude;
        }
        TPRead read;
        if (!ParseHeader(header, read.Index, read.ChunkSize, read.TotalSize)) continue;
        // With 146 chunk bytes the chunk ends before byte 167, and bytes 167 to 447 are padding.
        const int dataEnd = kHeaderLength + read.ChunkSize;
        auto isPadding = [&](int q) { return q >= dataEnd && q < kMessageLength; };
        bool valid = true;
        // Padding is written as zeros, so a nonzero byte that no error covers disproves this
        // header.
        for (int q = dataEnd; q < kMessageLength && valid; ++q)
            if (!covered[static_cast<size_t>(q)] && cw[static_cast<size_t>(q)] != 0) valid = false;

        // Per fix: the chunk positions it may correct (-1: none of the chunk), padding left zero.
        std::vector<std::vector<int>> effects;
        for (size_t i = 0; i < fixes.size() && valid; ++i) {
            const Fix& f = fixes[i];
            std::vector<int> options;
            for (int p : f.positions) {
                // The variant has already settled the header byte: if it was corrected there, no
                // other position of the class may be, and if not, the header position is ruled
                // out.
                if (f.header >= 0 && (p == f.header) != headerApplied[i]) continue;
                bool ok = true;
                // Tries the error at p and requires the padding bytes of the class to end up zero.
                // With 146 chunk bytes and positions 411 and 156, a 411 equal to the magnitude
                // must be the wrong byte, while a 411 of zero leaves only 156.
                for (int q : f.positions) {
                    const std::uint8_t b = q == p ? static_cast<std::uint8_t>(cw[static_cast<size_t>(q)] ^ f.magnitude)
                                                  : cw[static_cast<size_t>(q)];
                    if (isPadding(q) && b != 0) ok = false;
                }
                if (!ok) continue;
                // Corrections to the header, the padding or the parity leave the chunk alike, so
                // they count as one option.
                const int effect = p >= kHeaderLength && p < dataEnd ? p : -1;
                if (std::find(options.begin(), options.end(), effect) == options.end()) options.push_back(effect);
            }
            if (options.empty()) valid = false;
            effects.push_back(std::move(options));
        }
        if (!valid) continue;
        size_t combos = 1;
        for (const auto& o : effects) {
            combos *= o.size();
            // Stops multiplying once past the limit, which also keeps the product from
            // overflowing. Only this header variant is then skipped.
            if (combos > static_cast<size_t>(kMaxChunks)) break;
        }
        if (combos > static_cast<size_t>(kMaxChunks)) continue;

        const std::vector<std::uint8_t> base(cw.begin() + kHeaderLength, cw.begin() + dataEnd);
        for (size_t c = 0; c < combos; ++c) {
            std::vector<std::uint8_t> chunk = base;
            // `c` is read as a number with one digit per error. With 2 and 3 options, c = 3 picks
            // option 1 of the first and option 1 of the second.
            size_t rest = c;
            for (size_t i = 0; i < effects.size(); ++i) {
                const int p = effects[i][rest % effects[i].size()];
                rest /= effects[i].size();
                if (p >= 0) chunk[static_cast<size_t>(p - kHeaderLength)] ^= fixes[i].magnitude;
            }
            if (std::find(read.Chunks.begin(), read.Chunks.end(), chunk) == read.Chunks.end())
                read.Chunks.push_back(std::move(chunk));
        }
        // Counts error classes, whichever byte of each was hit.
        read.Corrected = static_cast<int>(fixes.size());
        // Variants that differ only in the first two bytes parse to the same numbers, so their
        // chunks are merged into one reading without duplicates.
        auto same = std::find_if(reads.begin(), reads.end(), [&](const TPRead& r) {
            return r.Index == read.Index && r.ChunkSize == read.ChunkSize && r.TotalSize == read.TotalSize;
        });
        if (same == reads.end()) {
            reads.push_back(std::move(read));
            continue;
        }
        for (auto& chunk : read.Chunks)
            if (std::find(same->Chunks.begin(), same->Chunks.end(), chunk) == same->Chunks.end())
                same->Chunks.push_back(std::move(chunk));
    }
    return reads;
}

} // namespace Quorvel::MINI
