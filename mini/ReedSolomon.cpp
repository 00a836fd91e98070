/*
 * Adds Reed-Solomon check bytes to a message and finds which bytes of a received codeword are
 * wrong, and by how much. All arithmetic is in the 256-element field, where adding is XOR and
 * multiplying goes through shared log tables. The constructor builds the generator polynomial,
 * Parity divides by it, and Syndromes evaluates a codeword at the generator's roots. Locate starts
 * from the syndromes and reports errors as position and magnitude; it does not change the
 * codeword. Encoder and decoder must agree on the field polynomial, the first root and the parity
 * length.
 */
#include "mini/ReedSolomon.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace Quorvel::MINI {

namespace {

// The polynomial x^8 + x^5 + x^3 + x^2 + 1. Bit 8 is included so that the XOR clears the overflow:
// 128 doubled is 0x100, which becomes 0x2D.
constexpr int kPrimitive = 0x12D;

// exp repeats after 255 entries, so a sum of two logs can index it without a modulo; the largest
// index used is 509, in Div. log[0] stays 0 though zero has no logarithm, so zero operands must be
// caught beforehand.
struct Tables {
    std::array<std::uint8_t, 512> exp{};
    std::array<int, 256> log{};
    Tables() {
        int x = 1;
        for (int i = 0; i < 255; ++i) {
            exp[static_cast<size_t>(i)] = static_cast<std::uint8_t>(x);
            log[static_cast<size_t>(x)] = i;
            x <<= 1;
            if (x & 0x100) x ^= kPrimitive;
        }
        for (int i = 255; i < 512; ++i) exp[static_cast<size_t>(i)] = exp[static_cast<size_t>(i - 255)];
    }
};

const Tables& T() {
    static const Tables tables;
    return tables;
}

// b must not be 0. Adding 255 keeps the index from going negative.
std::uint8_t Div(std::uint8_t a, std::uint8_t b) {
    if (a == 0) return 0;
    return T().exp[static_cast<size_t>(T().log[a] + 255 - T().log[b])];
}

// p(x) at x, lowest power first.
std::uint8_t Eval(const std::vector<std::uint8_t>& p, std::uint8_t x) {
    std::uint8_t v = 0;
    for (size_t i = p.size(); i-- > 0;) v = static_cast<std::uint8_t>(ReedSolomon::Mul(v, x) ^ p[i]);
    return v;
}

} // namespace

std::uint8_t ReedSolomon::Mul(std::uint8_t a, std::uint8_t b) {
    if (a == 0 || b == 0) return 0;
    return T().exp[static_cast<size_t>(T().log[a] + T().log[b])];
}

// Powers wrap at 255 because 2^255 is 1 in this field. The power must not be negative, or the
// index would be too.
std::uint8_t ReedSolomon::Exp(int power) { return T().exp[static_cast<size_t>(power % 255)]; }

int ReedSolomon::Log(std::uint8_t a) { return T().log[a]; }

ReedSolomon::ReedSolomon(int parity) : parity_(parity) {
    // 254 is the limit because the roots 2^1 to 2^254 are all different from each other and from
    // 1.
    if (parity < 1 || parity > 254) throw std::invalid_argument("Reed-Solomon parity length out of range");
    // g(x) = (x - 2^1)(x - 2^2)...(x - 2^parity), lowest power first.
    generator_ = {1};
    for (int i = 1; i <= parity; ++i) {
        std::vector<std::uint8_t> next(generator_.size() + 1, 0);
        const std::uint8_t root = Exp(i);
        for (size_t j = 0; j < generator_.size(); ++j) {
            // Multiplies by (x - root): one term shifts up a power, the other is scaled, and minus
            // is XOR. Two parity bytes give (x + 2)(x + 4), stored as {8, 6, 1}.
            next[j + 1] ^= generator_[j];
            next[j] ^= Mul(generator_[j], root);
        }
        generator_ = std::move(next);
    }
}

std::vector<std::uint8_t> ReedSolomon::Parity(std::span<const std::uint8_t> message) const {
    // Long division, remainder kept highest power first.
    const size_t p = static_cast<size_t>(parity_);
    std::vector<std::uint8_t> r(p, 0);
    for (std::uint8_t m : message) {
        const std::uint8_t feedback = static_cast<std::uint8_t>(m ^ r[0]);
        std::copy(r.begin() + 1, r.end(), r.begin());
        r[p - 1] = 0;
        if (feedback == 0) continue;
        // The generator's leading 1 has already cancelled the byte shifted out, so only the lower
        // p coefficients are applied. With two parity bytes, message {1} leaves {6, 8}.
        for (size_t i = 0; i < p; ++i) r[i] ^= Mul(feedback, generator_[p - 1 - i]);
    }
    return r;
}

std::vector<std::uint8_t> ReedSolomon::Syndromes(std::span<const std::uint8_t> codeword) const {
    std::vector<std::uint8_t> s(static_cast<size_t>(parity_), 0);
    for (int i = 1; i <= parity_; ++i) {
        const std::uint8_t x = Exp(i);
        std::uint8_t v = 0;
        // Horner's rule with the first byte as the highest power. The codeword {1, 6, 8} gives 0
        // at both 2 and 4, as an undamaged one must.
        for (std::uint8_t c : codeword) v = static_cast<std::uint8_t>(Mul(v, x) ^ c);
        s[static_cast<size_t>(i - 1)] = v;
    }
    return s;
}

// True with an empty list means no error was found. On false, ignore the list, as it may be partly
// filled. Positions count back from the last byte, which is 0: {1, 6, 9} instead of {1, 6, 8}
// yields position 0, magnitude 1.
bool ReedSolomon::Locate(std::span<const std::uint8_t> codeword, std::vector<Error>& errors) const {
    errors.clear();
    const std::vector<std::uint8_t> s = Syndromes(codeword);
    if (std::all_of(s.begin(), s.end(), [](std::uint8_t v) { return v == 0; })) return true;

    // Berlekamp-Massey: the shortest error locator Lambda(x) (lowest power first) that
    // generates the syndromes.
    std::vector<std::uint8_t> lambda{1}, prev{1};
    int length = 0, shift = 1;
    std::uint8_t prevDiscrepancy = 1;
    for (int n = 0; n < parity_; ++n) {
        std::uint8_t d = s[static_cast<size_t>(n)];
        // length never exceeds n here, so n - i stays in range.
        for (int i = 1; i <= length && i < static_cast<int>(lambda.size()); ++i)
            d ^= Mul(lambda[static_cast<size_t>(i)], s[static_cast<size_t>(n - i)]);
        if (d == 0) {
            ++shift;
            continue;
        }
        // Copied before the update, because prev needs the locator as it was before this step.
        const std::vector<std::uint8_t> saved = lambda;
        const std::uint8_t coef = Div(d, prevDiscrepancy);
        if (lambda.size() < prev.size() + static_cast<size_t>(shift))
            lambda.resize(prev.size() + static_cast<size_t>(shift), 0);
        for (size_t i = 0; i < prev.size(); ++i) lambda[i + static_cast<size_t>(shift)] ^= Mul(coef, prev[i]);
        // The locator grows only when its length can no longer explain the syndromes seen so far;
        // otherwise it is just corrected.
        if (2 * length <= n) {
            length = n + 1 - length;
            prev = saved;
            prevDiscrepancy = d;
            shift = 1;
        } else {
            ++shift;
        }
    }
    while (lambda.size() > 1 && lambda.back() == 0) lambda.pop_back();
    // Each error uses up two parity bytes, so 10 of them can correct 5 errors. A degree that
    // differs from the length also means too much damage.
    if (length > parity_ / 2 || static_cast<int>(lambda.size()) - 1 != length) return false;

    // Chien search over the 255 locator values.
    std::vector<int> exponents;
    for (int e = 0; e < 255; ++e)
        if (Eval(lambda, Exp(255 - e)) == 0) exponents.push_back(e);
    // A usable locator has as many distinct roots as errors; fewer means the codeword cannot be
    // corrected.
    if (static_cast<int>(exponents.size()) != length) return false;

    // Forney (first root 2^1): e = Omega(X^-1) / Lambda'(X^-1).
    std::vector<std::uint8_t> omega(static_cast<size_t>(parity_), 0);
    // The product of syndromes and locator, cut off after parity_ terms.
    for (size_t i = 0; i < omega.size(); ++i)
        for (size_t j = 0; j <= i && j < lambda.size(); ++j) omega[i] ^= Mul(s[i - j], lambda[j]);
    std::vector<std::uint8_t> derivative(lambda.size() > 1 ? lambda.size() - 1 : 1, 0);
    // In this field the derivative's even-power terms cancel, so only odd powers survive, each
    // moved down by one.
    for (size_t i = 1; i < lambda.size(); i += 2) derivative[i - 1] = lambda[i];
    for (int e : exponents) {
        const std::uint8_t xinv = Exp(255 - e);
        const std::uint8_t denom = Eval(derivative, xinv);
        if (denom == 0) return false;
        const std::uint8_t magnitude = Div(Eval(omega, xinv), denom);
        if (magnitude == 0) return false;
        errors.push_back({e, magnitude});
    }
    return true;
}

} // namespace Quorvel::MINI
