#include "core/Rijndael.h"

#include <stdexcept>

namespace Quorvel {
namespace {

constexpr int Nk = 8; // 256-bit key

std::uint8_t xtime(std::uint8_t b) { return static_cast<std::uint8_t>((b << 1) ^ ((b & 0x80) ? 0x1b : 0)); }

std::uint8_t gmul(std::uint8_t a, std::uint8_t b) {
    std::uint8_t p = 0;
    while (b) {
        if (b & 1) p ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return p;
}

struct Boxes {
    std::uint8_t sbox[256];
    std::uint8_t inv[256];
    Boxes() {
        // Multiplicative inverse in GF(2^8) followed by the affine transform.
        for (int i = 0; i < 256; ++i) {
            std::uint8_t x = 0;
            if (i != 0)
                for (int j = 1; j < 256; ++j)
                    if (gmul(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(j)) == 1) {
                        x = static_cast<std::uint8_t>(j);
                        break;
                    }
            std::uint8_t s = x;
            for (int k = 1; k <= 4; ++k) s ^= static_cast<std::uint8_t>((x << k) | (x >> (8 - k)));
            s ^= 0x63;
            sbox[i] = s;
            inv[s] = static_cast<std::uint8_t>(i);
        }
    }
};

const Boxes& boxes() {
    static const Boxes b;
    return b;
}

std::uint32_t subWord(std::uint32_t w) {
    const auto& s = boxes().sbox;
    return (std::uint32_t(s[(w >> 24) & 0xff]) << 24) | (std::uint32_t(s[(w >> 16) & 0xff]) << 16) |
           (std::uint32_t(s[(w >> 8) & 0xff]) << 8) | std::uint32_t(s[w & 0xff]);
}

std::uint32_t rotWord(std::uint32_t w) { return (w << 8) | (w >> 24); }

} // namespace

Rijndael::Rijndael(const std::uint8_t* key, std::size_t blockBytes) {
    if (blockBytes != 16 && blockBytes != 24 && blockBytes != 32) throw std::invalid_argument("Rijndael block size");
    nb_ = blockBytes / 4;
    rounds_ = static_cast<int>(std::max<std::size_t>(nb_, Nk)) + 6;
    shifts_[0] = 0;
    shifts_[1] = 1;
    shifts_[2] = nb_ == 8 ? 3 : 2;
    shifts_[3] = nb_ == 8 ? 4 : 3;

    const std::size_t total = nb_ * static_cast<std::size_t>(rounds_ + 1);
    w_.resize(total);
    for (int i = 0; i < Nk; ++i)
        w_[i] = (std::uint32_t(key[4 * i]) << 24) | (std::uint32_t(key[4 * i + 1]) << 16) |
                (std::uint32_t(key[4 * i + 2]) << 8) | std::uint32_t(key[4 * i + 3]);
    std::uint8_t rcon = 1;
    for (std::size_t i = Nk; i < total; ++i) {
        std::uint32_t t = w_[i - 1];
        if (i % Nk == 0) {
            t = subWord(rotWord(t)) ^ (std::uint32_t(rcon) << 24);
            rcon = xtime(rcon);
        } else if (i % Nk == 4) {
            t = subWord(t);
        }
        w_[i] = w_[i - Nk] ^ t;
    }
}

void Rijndael::addRoundKey(State& s, int round) const {
    for (std::size_t c = 0; c < nb_; ++c) {
        const std::uint32_t k = w_[round * nb_ + c];
        s[4 * c] ^= static_cast<std::uint8_t>(k >> 24);
        s[4 * c + 1] ^= static_cast<std::uint8_t>(k >> 16);
        s[4 * c + 2] ^= static_cast<std::uint8_t>(k >> 8);
        s[4 * c + 3] ^= static_cast<std::uint8_t>(k);
    }
}

void Rijndael::shiftRows(State& s, bool inverse) const {
    std::uint8_t row[8];
    for (int r = 1; r < 4; ++r) {
        for (std::size_t c = 0; c < nb_; ++c) row[c] = s[r + 4 * c];
        for (std::size_t c = 0; c < nb_; ++c) {
            const std::size_t from = inverse ? (c + nb_ - shifts_[r]) % nb_ : (c + shifts_[r]) % nb_;
            s[r + 4 * c] = row[from];
        }
    }
}

void Rijndael::mixColumns(State& s, bool inverse) const {
    const std::uint8_t m[4] = {static_cast<std::uint8_t>(inverse ? 0x0e : 0x02),
                               static_cast<std::uint8_t>(inverse ? 0x0b : 0x03),
                               static_cast<std::uint8_t>(inverse ? 0x0d : 0x01),
                               static_cast<std::uint8_t>(inverse ? 0x09 : 0x01)};
    for (std::size_t c = 0; c < nb_; ++c) {
        std::uint8_t a[4] = {s[4 * c], s[4 * c + 1], s[4 * c + 2], s[4 * c + 3]};
        for (int r = 0; r < 4; ++r)
            s[4 * c + r] = gmul(a[r], m[0]) ^ gmul(a[(r + 1) % 4], m[1]) ^ gmul(a[(r + 2) % 4], m[2]) ^
                           gmul(a[(r + 3) % 4], m[3]);
    }
}

void Rijndael::EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const {
    const auto& sbox = boxes().sbox;
    State s{};
    const std::size_t n = BlockBytes();
    for (std::size_t i = 0; i < n; ++i) s[i] = in[i];
    addRoundKey(s, 0);
    for (int round = 1; round <= rounds_; ++round) {
        for (std::size_t i = 0; i < n; ++i) s[i] = sbox[s[i]];
        shiftRows(s, false);
        if (round != rounds_) mixColumns(s, false);
        addRoundKey(s, round);
    }
    for (std::size_t i = 0; i < n; ++i) out[i] = s[i];
}

void Rijndael::DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const {
    const auto& inv = boxes().inv;
    State s{};
    const std::size_t n = BlockBytes();
    for (std::size_t i = 0; i < n; ++i) s[i] = in[i];
    addRoundKey(s, rounds_);
    for (int round = rounds_ - 1; round >= 0; --round) {
        shiftRows(s, true);
        for (std::size_t i = 0; i < n; ++i) s[i] = inv[s[i]];
        addRoundKey(s, round);
        if (round != 0) mixColumns(s, true);
    }
    for (std::size_t i = 0; i < n; ++i) out[i] = s[i];
}

} // namespace Quorvel
