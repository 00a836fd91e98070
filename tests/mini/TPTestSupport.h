#pragma once
// Payloads, codewords and code-frame pictures for the template code tests.
#include "mini/ReedSolomon.h"
#include "mini/TPCoder.h"
#include "mini/TPFormat.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace QvTest {

using namespace Quorvel::MINI;

// Text that compresses a little, like a project file.
inline std::string ProjectLikeText(int bytes, unsigned seed = 1) {
    std::mt19937 rng(seed);
    std::string s = "{";
    while (static_cast<int>(s.size()) < bytes)
        s += "\"k" + std::to_string(rng() % 997) + "\":" + std::to_string(rng()) + ",";
    s.resize(static_cast<size_t>(bytes - 1));
    return s + "}";
}

inline std::vector<std::uint8_t> Deflate(const std::string& text) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<std::uint8_t> out(size);
    compress2(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()),
              Z_DEFAULT_COMPRESSION);
    out.resize(size);
    return out;
}

inline std::vector<std::uint8_t> Bytes(int count, unsigned seed = 3) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> v(static_cast<size_t>(count));
    for (auto& b : v) b = static_cast<std::uint8_t>(rng());
    return v;
}

// A codeword with valid parity over any 448 message bytes (the header given as text).
inline std::vector<std::uint8_t> CodewordOf(const std::string& header, const std::vector<std::uint8_t>& chunk) {
    std::vector<std::uint8_t> m(TPFormat::kMessageLength, 0);
    std::copy(header.begin(), header.end(), m.begin());
    std::copy(chunk.begin(), chunk.end(), m.begin() + TPFormat::kHeaderLength);
    const auto parity = ReedSolomon(TPFormat::kParityLength).Parity(m);
    m.insert(m.end(), parity.begin(), parity.end());
    return m;
}

// Flips `count` bytes of `cw` at positions that hold different error classes, chosen among
// `positions` (tried in a shuffled order).
inline void DamageBytes(std::vector<std::uint8_t>& cw, std::vector<int> positions, int count, unsigned seed = 5) {
    std::mt19937 rng(seed);
    std::shuffle(positions.begin(), positions.end(), rng);
    std::set<int> classes;
    for (int p : positions) {
        if (static_cast<int>(classes.size()) == count) break;
        if (!classes.insert((511 - p) % 255).second) continue;
        cw[static_cast<size_t>(p)] ^= static_cast<std::uint8_t>(1 + rng() % 255);
    }
}

inline std::vector<int> Range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i < to; ++i) v.push_back(i);
    return v;
}

// The whole RGBA code frame of `cw`.
inline std::vector<std::uint8_t> FrameOf(const std::vector<std::uint8_t>& cw, int width, int height) {
    std::vector<std::uint8_t> tex, frame;
    TPCoder::DrawCells(cw, tex);
    TPCoder::ComposeFrame(tex, width, height, frame);
    return frame;
}

} // namespace QvTest
