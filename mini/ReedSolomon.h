#pragma once
// Reed-Solomon code over GF(256) with the primitive polynomial 0x12D and generator element 2,
// the generator polynomial having the consecutive roots 2^1 .. 2^parity (the code of ECC 200 Data
// Matrix). Codewords are written highest power first: byte 0 is the coefficient of x^(len-1).
//
// Codewords longer than 255 bytes (the template code frames use 512) alias: x^a and x^(a+255)
// take the same value at every root, so the syndromes only see the error pattern folded onto
// exponents modulo 255. Locate() therefore reports each error by its exponent class; which of the
// bytes of a class was hit is for the caller to decide.
#include <cstdint>
#include <span>
#include <vector>

namespace Quorvel::MINI {

class ReedSolomon {
public:
    // One error of the folded pattern: the locator exponent (0..254, the codeword byte j has
    // exponent (len - 1 - j) mod 255) and the value to add to the byte.
    struct Error {
        int exponent = 0;
        std::uint8_t magnitude = 0;
    };

    explicit ReedSolomon(int parity);

    int ParityLength() const { return parity_; }
    // g(x), lowest power first (g[parity] = 1).
    const std::vector<std::uint8_t>& Generator() const { return generator_; }
    // The parity bytes of `message`: the remainder of M(x) * x^parity divided by g(x), highest
    // power first.
    std::vector<std::uint8_t> Parity(std::span<const std::uint8_t> message) const;
    // S_i = c(2^i), i = 1 .. parity.
    std::vector<std::uint8_t> Syndromes(std::span<const std::uint8_t> codeword) const;
    // Finds the folded error pattern of `codeword` (Berlekamp-Massey, Chien search, Forney): true
    // with the errors (none for a codeword), false when more than parity / 2 classes are wrong
    // as far as the syndromes can tell.
    bool Locate(std::span<const std::uint8_t> codeword, std::vector<Error>& errors) const;

    // GF(256) arithmetic of this code.
    static std::uint8_t Mul(std::uint8_t a, std::uint8_t b);
    static std::uint8_t Exp(int power); // 2^power, any power >= 0
    static int Log(std::uint8_t a);     // a != 0

private:
    int parity_;
    std::vector<std::uint8_t> generator_;
};

} // namespace Quorvel::MINI
