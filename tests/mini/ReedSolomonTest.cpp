// The Reed-Solomon code of the code frames: known answers of ECC 200 Data Matrix, correction in
// codewords up to 255 bytes, and the aliasing of longer ones.
#include "mini/ReedSolomon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <set>

using Quorvel::MINI::ReedSolomon;

namespace {

std::vector<std::uint8_t> Encode(const ReedSolomon& rs, std::vector<std::uint8_t> message) {
    const auto parity = rs.Parity(message);
    message.insert(message.end(), parity.begin(), parity.end());
    return message;
}

} // namespace

TEST(ReedSolomon, FieldAndGeneratorMatchTheDataMatrixTables) {
    // x^8 + x^5 + x^3 + x^2 + 1: 2^8 = 0x2D.
    EXPECT_EQ(ReedSolomon::Exp(8), 0x2D);
    EXPECT_EQ(ReedSolomon::Exp(255), 1);
    EXPECT_EQ(ReedSolomon::Mul(ReedSolomon::Exp(200), ReedSolomon::Exp(100)), ReedSolomon::Exp(45));
    // ISO/IEC 16022 factor table for 5 check words, lowest power first.
    EXPECT_EQ(ReedSolomon(5).Generator(), (std::vector<std::uint8_t>{228, 48, 15, 111, 62, 1}));
}

TEST(ReedSolomon, ParityOfTheStandardsExample) {
    // "123456" in ECC 200: data 142 164 186, check words 114 25 5 88 102.
    EXPECT_EQ(ReedSolomon(5).Parity(std::vector<std::uint8_t>{142, 164, 186}),
              (std::vector<std::uint8_t>{114, 25, 5, 88, 102}));
}

TEST(ReedSolomon, CodewordsHaveZeroSyndromesAtEveryRoot) {
    ReedSolomon rs(64);
    std::vector<std::uint8_t> message(448);
    std::iota(message.begin(), message.end(), 0);
    const auto cw = Encode(rs, message);
    for (auto s : rs.Syndromes(cw)) EXPECT_EQ(s, 0);
    std::vector<ReedSolomon::Error> errors;
    EXPECT_TRUE(rs.Locate(cw, errors));
    EXPECT_TRUE(errors.empty());
}

TEST(ReedSolomon, CorrectsUpToHalfTheParityInShortCodewords) {
    ReedSolomon rs(64);
    std::mt19937 rng(7);
    std::vector<std::uint8_t> message(191);
    for (auto& b : message) b = static_cast<std::uint8_t>(rng());
    const auto clean = Encode(rs, message); // 255 bytes: every byte has its own locator
    for (int count : {1, 5, 32, 33, 40}) {
        auto cw = clean;
        std::vector<int> positions(cw.size());
        std::iota(positions.begin(), positions.end(), 0);
        std::shuffle(positions.begin(), positions.end(), rng);
        for (int i = 0; i < count; ++i)
            cw[static_cast<size_t>(positions[static_cast<size_t>(i)])] ^= static_cast<std::uint8_t>(1 + rng() % 255);
        std::vector<ReedSolomon::Error> errors;
        const bool ok = rs.Locate(cw, errors);
        if (count > 32) {
            EXPECT_FALSE(ok) << count << " errors";
            continue;
        }
        ASSERT_TRUE(ok) << count << " errors";
        ASSERT_EQ(errors.size(), static_cast<size_t>(count));
        for (const auto& e : errors) cw[static_cast<size_t>(254 - e.exponent)] ^= e.magnitude;
        EXPECT_EQ(cw, clean) << count << " errors";
    }
}

TEST(ReedSolomon, LongCodewordsFoldErrorsOntoLocatorClasses) {
    ReedSolomon rs(64);
    std::vector<std::uint8_t> message(448, 0x5A);
    const auto clean = Encode(rs, message);
    // Byte p and byte p + 255 of a 512-byte codeword share a locator: equal errors cancel.
    auto cw = clean;
    cw[10] ^= 0x33;
    cw[265] ^= 0x33;
    std::vector<ReedSolomon::Error> errors;
    EXPECT_TRUE(rs.Locate(cw, errors));
    EXPECT_TRUE(errors.empty());
    // One error is found by its class: exponent (511 - p) mod 255 names bytes p and p + 255 alike.
    cw = clean;
    cw[10] ^= 0x33;
    ASSERT_TRUE(rs.Locate(cw, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].exponent, (511 - 10) % 255);
    EXPECT_EQ(errors[0].magnitude, 0x33);
}
