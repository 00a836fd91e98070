#pragma once
// The Rijndael block cipher with a 256-bit key and a block of 128, 192 or 256 bits.
// AES is Rijndael with 128-bit blocks; the string cipher needs the 256-bit block form, which
// common crypto libraries do not offer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quorvel {

class Rijndael {
public:
    static constexpr std::size_t KeyBytes = 32;

    // blockBytes: 16, 24 or 32.
    Rijndael(const std::uint8_t* key, std::size_t blockBytes);

    std::size_t BlockBytes() const { return nb_ * 4; }
    void EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const;
    void DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const;

private:
    using State = std::array<std::uint8_t, 32>; // column-major: byte (row r, column c) at r + 4c
    void addRoundKey(State& s, int round) const;
    void shiftRows(State& s, bool inverse) const;
    void mixColumns(State& s, bool inverse) const;

    std::size_t nb_; // columns per block
    int rounds_;
    int shifts_[4];
    std::vector<std::uint32_t> w_; // expanded key, one word per column per round
};

} // namespace Quorvel
