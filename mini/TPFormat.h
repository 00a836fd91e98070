#pragma once
// The byte stream of the template code frames, shared by the writer and the reader. Other copies
// of the program read and write exactly this layout.
namespace Quorvel::MINI::TPFormat {

constexpr int kHeaderLength = 21;   // "qv|kkkk,nnnnnn.LLLLLL"
constexpr int kChunkLength = 427;   // payload bytes per frame
constexpr int kMessageLength = 448; // header + chunk
constexpr int kParityLength = 64;
constexpr int kCodewordLength = 512;
constexpr int kMaxPayload = 999999; // the six digits of the size fields
constexpr int kMaxFrames = 9999;    // the four digits of the frame number

// Code frames needed for a payload of `total` bytes.
constexpr int FrameCount(int total) { return (total + kChunkLength - 1) / kChunkLength; }
// Bytes of the payload chunk of frame k.
constexpr int ChunkSize(int total, int k) {
    const int rest = total - kChunkLength * k;
    return rest < kChunkLength ? rest : kChunkLength;
}

} // namespace Quorvel::MINI::TPFormat
