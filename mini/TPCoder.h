#pragma once
// The template code-frame coder (App.TPCoder): writes the saved project, zlib-compressed, as
// black and white cells with Reed-Solomon parity into frames appended after an exported video,
// and reads one such frame back from a decoded picture.
//
// Frame k carries the codeword header "qv|kkkk,nnnnnn.LLLLLL", chunk k of the payload padded
// with zeros to 427 bytes, and 64 parity bytes; its 4096 bits (most significant first) are 8x8
// cells of a 512x512 block centred on a white frame, with a 56x56 finder pattern touching the
// block's top-left and bottom-right corners. Frames use RGBA bytes, row 0 at the top.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mini/TPCorrector.h"
#include "mini/TPFinder.h"

namespace Quorvel::MINI {

class TPCoder {
public:
    static constexpr int SIZE = 512;   // side of the code block in pixels
    static constexpr int BS = 8;       // side of one cell
    static constexpr int ECC_LEN = 64; // parity bytes per frame
    static constexpr int BytePixels = 512;
    static constexpr int HEADER_LEN = 21;
    static constexpr int kFinderSide = 56;
    static constexpr int kMinFrameSide = 624; // room for the block and both finder patterns

    // The application's coder.
    static TPCoder& Main();

    // ---- writing
    // Reads and compresses the project file; returns the frame-count estimate E, or -1 (with
    // `error`) when the file cannot be read or its payload does not fit the header's fields.
    int InitEncoder(const std::string& path, int width, int height, std::string* error = nullptr);
    // Draws code frame `frame` into `tex` (512x512 RGBA); true when it carries the end of the
    // payload.
    bool Encode(int frame, std::vector<std::uint8_t>& tex) const;
    const std::vector<std::uint8_t>& Payload() const { return fileBytes_; }

    static std::string HEADER(int curFrame, int frameSize, int totalSize);
    // The 512 bytes of frame k of `payload`: header, zero-padded chunk, parity.
    static std::vector<std::uint8_t> Codeword(std::span<const std::uint8_t> payload, int k);
    // Draws `codeword` as cells into `tex` (512x512 RGBA).
    static void DrawCells(std::span<const std::uint8_t> codeword, std::vector<std::uint8_t>& tex);
    // The 56x56 finder pattern, RGBA rows first.
    static const std::vector<std::uint8_t>& GenerateFinderPattern();
    // A whole code frame: white `width` x `height` RGBA with the block of `tex` and both finder
    // patterns at their places. The frame must be at least kMinFrameSide on both sides.
    static void ComposeFrame(const std::vector<std::uint8_t>& tex, int width, int height,
                             std::vector<std::uint8_t>& frame);
    // E = ceil((L + 85 ceil(L / 512)) / 512).
    static int Estimate(int payloadLength);
    // Where code frame k goes after `videoFrames` frames: doubled at N + 2k and N + 2k + 1,
    // otherwise at N + k, the last one again at N + K.
    static std::vector<std::int64_t> FrameIndexes(int k, int frames, std::int64_t videoFrames, bool doubled);

    // Appending to an export, one code frame per call.
    bool BeginAppend(const std::string& projectFile, int width, int height, double fps, std::int64_t videoFrames,
                     std::string* error);
    bool Appending() const { return appending_; }
    // Draws the next code frame into `frame` and gives the frame numbers to encode it at;
    // `last` is set with the final one.
    bool NextAppendFrame(std::vector<std::uint8_t>& frame, std::vector<std::int64_t>& at, bool& last);

    // Frees the code image, the payload and the decoding buffers; ends an append.
    void Destroy();

    // ---- reading
    void InitDecoder(int width, int height);
    // Reads the code frame in `pixels` (width x height, `channels` bytes a pixel, red first, row
    // 0 at the top): every reading its parity and layout allow, none when it holds no code.
    std::vector<TPRead> Decode(const std::uint8_t* pixels, int channels);
    // The block found by the last search: start column and row, width and height.
    bool GetPattern(const std::uint8_t* pixels, int channels, int& startX, int& startY, int& lenX, int& lenY);

private:
    std::vector<std::uint8_t> fileBytes_;
    std::vector<std::uint8_t> tex_;
    // appending
    bool appending_ = false;
    int appendWidth_ = 0, appendHeight_ = 0, appendFrame_ = 0;
    std::int64_t videoFrames_ = 0;
    bool doubled_ = false;
    // reading
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> dark_, reversedPixels_;
    std::optional<TPFinder::PosPattern> pattern1_, pattern2_;
};

} // namespace Quorvel::MINI
