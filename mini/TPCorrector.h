#pragma once
// Turns one read 512-byte code-frame codeword into the frame contents it can stand for.
//
// The parity of a code frame spans 512 bytes, more than GF(256) can tell apart: bytes p and
// p + 255 share an error locator, so the parity finds which pairs (or, at the ends, triples) of
// bytes hold errors but not which byte of a pair. The choice is made with what the frame layout
// fixes: the header grammar, a chunk size that agrees with the total, zero padding. What stays
// open is kept as alternative chunks; the reader settles them with the zlib check of the whole
// payload. A frame is never resolved by guessing.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Quorvel::MINI {

// One way to read a code frame.
struct TPRead {
    int Index = 0;     // frame number k
    int ChunkSize = 0; // n
    int TotalSize = 0; // payload length L
    // The distinct chunks (n bytes each) the frame can hold under this header.
    std::vector<std::vector<std::uint8_t>> Chunks;
    int Corrected = 0; // byte pairs the parity found wrong
};

class TPCorrector {
public:
    // Alternative chunks one frame may keep; more make the frame unreadable.
    static constexpr int kMaxChunks = 64;

    // Every reading of `codeword` (512 bytes) that its parity and the layout allow; empty when
    // the frame holds no readable code.
    static std::vector<TPRead> Resolve(std::span<const std::uint8_t> codeword);

    // Byte `pos` (0..20) of a header may be `b`: "qv|kkkk,nnnnnn.LLLLLL", any tag of two bytes.
    static bool HeaderByteFits(int pos, std::uint8_t b);
    // Reads k, n and L from 21 header bytes and checks them against each other: 1 <= L <=
    // 999,999, k below the frame count of L, n the size of chunk k. False otherwise.
    static bool ParseHeader(std::span<const std::uint8_t> header, int& k, int& n, int& total);
};

} // namespace Quorvel::MINI
