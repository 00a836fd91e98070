/*
 * Carries a compressed project file through video frames and back. When writing, BeginAppend loads
 * the payload through InitEncoder, then each NextAppendFrame builds one codeword, draws it as
 * cells and places it between two finder patterns until the payload ends. When reading,
 * InitDecoder sets the picture size, and Decode locates the block with GetPattern, samples one
 * pixel per cell and hands the 512 bytes to TPCorrector. Both directions keep their state in the
 * same object, and Destroy, which BeginAppend calls first, clears both, so InitDecoder must run
 * again before the next Decode.
 */
#include "mini/TPCoder.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/log/Log.h"
#include "mini/ReedSolomon.h"
#include "mini/TPFormat.h"
#include "project/ProjectFiles.h"

namespace Quorvel::MINI {

using namespace TPFormat;

namespace {

// Also used for the alpha byte, so filled areas are opaque white.
constexpr std::uint8_t kWhite = 255;

// Dark = mean of red, green and blue below one half.
bool IsDark(const std::uint8_t* px) { return static_cast<int>(px[0]) + px[1] + px[2] < 383; }

bool Compress(const std::string& bytes, std::vector<std::uint8_t>& out) {
    // `size` goes in as the room available and comes back as the bytes written, hence the second
    // resize.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    out.resize(size);
    if (compress2(out.data(), &size, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        return false;
    out.resize(size);
    return true;
}

} // namespace

// One shared instance, created on first use. The class takes no locks, so callers on different
// threads must take turns.
TPCoder& TPCoder::Main() {
    static TPCoder coder;
    return coder;
}

std::string TPCoder::HEADER(int curFrame, int frameSize, int totalSize) {
    char text[64];
    // Always 21 characters while the numbers fit their fields: HEADER(2, 146, 1000) gives
    // "qv|0002,000146.001000". A wider number would push the chunk out of its place.
    std::snprintf(text, sizeof text, "qv|%04d,%06d.%06d", curFrame, frameSize, totalSize);
    return text;
}

// Frame k must lie within the payload, since the copy starts at byte 427 * k. For 1000 bytes,
// frame 2 starts at 854 and carries the last 146.
std::vector<std::uint8_t> TPCoder::Codeword(std::span<const std::uint8_t> payload, int k) {
    static const ReedSolomon rs(kParityLength);
    const int total = static_cast<int>(payload.size());
    const int n = ChunkSize(total, k);
    std::vector<std::uint8_t> cw(kCodewordLength, 0);
    const std::string header = HEADER(k, n, total);
    std::copy(header.begin(), header.end(), cw.begin());
    std::copy_n(payload.begin() + static_cast<std::ptrdiff_t>(kChunkLength) * k, n, cw.begin() + kHeaderLength);
    // The parity covers the header, the chunk and its zero padding, so the padding must be in
    // place before this call. The reader relies on those zeros too.
    const auto parity = rs.Parity(std::span(cw).first(kMessageLength));
    std::copy(parity.begin(), parity.end(), cw.begin() + kMessageLength);
    return cw;
}

void TPCoder::DrawCells(std::span<const std::uint8_t> codeword, std::vector<std::uint8_t>& tex) {
    tex.assign(static_cast<size_t>(SIZE) * SIZE * 4, kWhite);
    constexpr int cellsPerRow = SIZE / BS;
    for (int b = 0; b < kCodewordLength * 8; ++b) {
        // A set bit stays white and a clear bit is painted black. Bit 70 is in byte 8 at shift 1,
        // and its cell is column 6 of row 1, with its corner at pixel (48, 8).
        if ((codeword[static_cast<size_t>(b / 8)] >> (7 - b % 8)) & 1) continue;
        const int cx = (b % cellsPerRow) * BS, cy = (b / cellsPerRow) * BS;
        for (int y = cy; y < cy + BS; ++y) {
            std::uint8_t* row = tex.data() + (static_cast<size_t>(y) * SIZE + cx) * 4;
            for (int x = 0; x < BS; ++x) row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = 0;
        }
    }
}

const std::vector<std::uint8_t>& TPCoder::GenerateFinderPattern() {
    static const std::vector<std::uint8_t> pattern = [] {
        std::vector<std::uint8_t> p(static_cast<size_t>(kFinderSide) * kFinderSide * 4, kWhite);
        for (int y = 0; y < kFinderSide; ++y)
            for (int x = 0; x < kFinderSide; ++x) {
                // Ring number of the cell, counted from the centre of the 7x7 cells. Ring 2 stays
                // white, so a line through the middle reads dark, light, dark, light, dark in
                // widths 1:1:3:1:1.
                const int d = std::max(std::abs(x / BS - 3), std::abs(y / BS - 3));
                if (d == 2) continue;
                std::uint8_t* px = p.data() + (static_cast<size_t>(y) * kFinderSide + x) * 4;
                px[0] = px[1] = px[2] = 0;
            }
        return p;
    }();
    return pattern;
}

void TPCoder::ComposeFrame(const std::vector<std::uint8_t>& tex, int width, int height,
                           std::vector<std::uint8_t>& frame) {
    frame.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, kWhite);
    // Copies without clipping, which is why both sides of the frame must be at least 624: 512 for
    // the block and 56 for a finder on either side.
    auto blit = [&](const std::vector<std::uint8_t>& src, int side, int left, int top) {
        for (int y = 0; y < side; ++y)
            std::copy_n(src.data() + static_cast<size_t>(y) * side * 4, static_cast<size_t>(side) * 4,
                        frame.data() +
                            (static_cast<size_t>(top + y) * static_cast<size_t>(width) + static_cast<size_t>(left)) *
                                4);
    };
    const int cx = width / 2, cy = height / 2;
    // In a 1280x720 frame the block starts at (384, 104), and the finders at (328, 48) and (896,
    // 616).
    blit(tex, SIZE, cx - SIZE / 2, cy - SIZE / 2);
    blit(GenerateFinderPattern(), kFinderSide, cx - SIZE / 2 - kFinderSide, cy - SIZE / 2 - kFinderSide);
    blit(GenerateFinderPattern(), kFinderSide, cx + SIZE / 2, cy + SIZE / 2);
}

int TPCoder::Estimate(int payloadLength) {
    // For 1000 bytes there are 2 blocks, and (1000 + 170) / 512 rounds up to 3. The result can
    // differ from the real number of frames: 5125 bytes give 12, yet twelve chunks hold 5124.
    // Loops should therefore end on what Encode returns.
    const int blocks = (payloadLength + 511) / 512;
    return (payloadLength + 85 * blocks + 511) / 512;
}

std::vector<std::int64_t> TPCoder::FrameIndexes(int k, int frames, std::int64_t videoFrames, bool doubled) {
    // After 100 video frames, doubled code frame 3 goes to 106 and 107. Undoubled, the last of 5
    // goes to 104 and 105.
    if (doubled) return {videoFrames + 2 * k, videoFrames + 2 * k + 1};
    if (k == frames - 1) return {videoFrames + k, videoFrames + frames};
    return {videoFrames + k};
}

int TPCoder::InitEncoder(const std::string& path, int /*width*/, int /*height*/, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        // A failed start leaves no payload behind for Payload() or Encode to use.
        fileBytes_.clear();
        return -1;
    };
    std::string bytes;
    if (!Project::ProjectFiles::ReadAll(path, bytes)) return fail("can't read the project file " + path);
    if (!Compress(bytes, fileBytes_)) return fail("can't compress the project file");
    // The header has six digits for the sizes: a longer payload would shift every byte after it.
    if (fileBytes_.size() > static_cast<size_t>(kMaxPayload))
        return fail("the compressed project has " + std::to_string(fileBytes_.size()) + " bytes, more than the " +
                    std::to_string(kMaxPayload) + " code frames can carry");
    tex_.assign(static_cast<size_t>(SIZE) * SIZE * 4, kWhite);
    return Estimate(static_cast<int>(fileBytes_.size()));
}

bool TPCoder::Encode(int frame, std::vector<std::uint8_t>& tex) const {
    DrawCells(Codeword(fileBytes_, frame), tex);
    // True once the chunks up to this one cover the payload: for 1000 bytes, frame 1 reaches 854
    // and frame 2 reaches 1281.
    return static_cast<std::int64_t>(kChunkLength) * (frame + 1) >= static_cast<std::int64_t>(fileBytes_.size());
}

bool TPCoder::BeginAppend(const std::string& projectFile, int width, int height, double fps, std::int64_t videoFrames,
                          std::string* error) {
    // Drops an unfinished append first, so after any failure below Appending() is false and
    // NextAppendFrame does nothing.
    Destroy();
    if (width < kMinFrameSide || height < kMinFrameSide) {
        if (error)
            *error = "the video is " + std::to_string(width) + "x" + std::to_string(height) +
                     ", code frames need at least " + std::to_string(kMinFrameSide) + "x" +
                     std::to_string(kMinFrameSide);
        return false;
    }
    const int estimate = InitEncoder(projectFile, width, height, error);
    if (estimate < 0) return false;
    appending_ = true;
    appendWidth_ = width;
    appendHeight_ = height;
    appendFrame_ = 0;
    videoFrames_ = videoFrames;
    // Code frames are doubled when they would last under two seconds or the rate is above 50: 40
    // frames at 30 fps last 1.33 s and are doubled, 90 last 3 s and are not.
    doubled_ = static_cast<double>(estimate) / fps < 2.0 || fps > 50.0;
    return true;
}

bool TPCoder::NextAppendFrame(std::vector<std::uint8_t>& frame, std::vector<std::int64_t>& at, bool& last) {
    if (!appending_) return false;
    last = Encode(appendFrame_, tex_);
    ComposeFrame(tex_, appendWidth_, appendHeight_, frame);
    // Uses the exact frame count, not the estimate, because the repeat of the final frame depends
    // on it.
    at = FrameIndexes(appendFrame_, FrameCount(static_cast<int>(fileBytes_.size())), videoFrames_, doubled_);
    ++appendFrame_;
    // Only the append ends here; the payload stays in memory until Destroy.
    if (last) appending_ = false;
    return true;
}

void TPCoder::Destroy() {
    fileBytes_.clear();
    fileBytes_.shrink_to_fit();
    tex_.clear();
    tex_.shrink_to_fit();
    dark_.clear();
    dark_.shrink_to_fit();
    reversedPixels_.clear();
    reversedPixels_.shrink_to_fit();
    pattern1_.reset();
    pattern2_.reset();
    appending_ = false;
}

void TPCoder::InitDecoder(int width, int height) {
    width_ = width;
    height_ = height;
    // A negative side counts as zero, and the empty buffer makes Decode return nothing.
    dark_.assign(static_cast<size_t>(std::max(0, width)) * static_cast<size_t>(std::max(0, height)), 0);
    reversedPixels_.assign(dark_.size(), 0);
    pattern1_.reset();
    pattern2_.reset();
}

// Keeps the finder pair it found and reuses it for later pictures, until the geometry check fails
// or Decode gets no reading. The pixels must have the size given to InitDecoder; Decode checks for
// null pixels and empty buffers before calling.
bool TPCoder::GetPattern(const std::uint8_t* pixels, int channels, int& startX, int& startY, int& lenX, int& lenY) {
    if (!pattern1_ || !pattern2_) {
        pattern1_.reset();
        pattern2_.reset();
        const size_t count = dark_.size();
        for (size_t i = 0; i < count; ++i) dark_[i] = IsDark(pixels + i * static_cast<size_t>(channels)) ? 1 : 0;
        auto a = TPFinder::FindPattern(dark_, width_);
        if (!a) return false;
        // Turned by 180 degrees, the picture has its bottom-right finder at the top left, so the
        // same search finds it. The position is then mirrored back: X = 355 in a 1280 wide picture
        // becomes 924.
        for (size_t i = 0; i < count; ++i) reversedPixels_[count - 1 - i] = dark_[i];
        auto b = TPFinder::FindPattern(reversedPixels_, width_);
        if (!b) return false;
        b->X = static_cast<float>(width_ - 1) - b->X;
        b->Y = static_cast<float>(height_ - 1) - b->Y;
        pattern1_ = a;
        pattern2_ = b;
    }
    // A finder is 7 modules wide, so 3.5 modules lead from its centre to the corner it shares with
    // the block. A centre at X = 356 with module size 8 gives startX = 384.
    const double ma = 3.5 * pattern1_->EstimatedModuleSize, mb = 3.5 * pattern2_->EstimatedModuleSize;
    startX = static_cast<int>(pattern1_->X + ma);
    startY = static_cast<int>(pattern1_->Y + ma);
    lenX = static_cast<int>(pattern2_->X - mb - pattern1_->X - ma) + 1;
    lenY = static_cast<int>(pattern2_->Y - mb - pattern1_->Y - ma) + 1;
    // Asks for at least two pixels per cell across, a nearly square block, and a block inside the
    // picture, which keeps the samples in Decode within the pixel buffer.
    const bool ok = lenX / 64 >= 2 && lenY >= 50 && lenX >= 50 && startX >= 0 && startY >= 0 &&
                    std::abs(lenX - lenY) <= 20 && startX + lenX <= width_ && startY + lenY <= height_;
    if (!ok) {
        pattern1_.reset();
        pattern2_.reset();
    }
    return ok;
}

std::vector<TPRead> TPCoder::Decode(const std::uint8_t* pixels, int channels) {
    int startX = 0, startY = 0, lenX = 0, lenY = 0;
    if (!pixels || dark_.empty() || !GetPattern(pixels, channels, startX, startY, lenX, lenY)) return {};
    std::vector<std::uint8_t> cw(kCodewordLength, 0);
    constexpr int cellsPerRow = SIZE / BS;
    for (int b = 0; b < kCodewordLength * 8; ++b) {
        const int c = b % cellsPerRow, r = b / cellsPerRow;
        // Samples near the middle of the cell, scaled to the block's size in the picture. Column 5
        // is offset 43 of 512, or 21 when the block is 256 wide.
        const int x = static_cast<int>((BS * c + 3) / static_cast<double>(SIZE) * lenX);
        const int y = static_cast<int>((BS * r + 3) / static_cast<double>(SIZE) * lenY);
        const size_t at = (static_cast<size_t>(startY + y) * static_cast<size_t>(width_) +
                           static_cast<size_t>(startX + x)) *
                          static_cast<size_t>(channels);
        if (!IsDark(pixels + at)) cw[static_cast<size_t>(b / 8)] |= static_cast<std::uint8_t>(0x80 >> (b % 8));
    }
    auto reads = TPCorrector::Resolve(cw);
    if (reads.empty()) {
        // The kept finders may be wrong or out of date, so the next picture is searched afresh.
        pattern1_.reset();
        pattern2_.reset();
        return reads;
    }
    const TPRead& r = reads.front();
    Engine::Log::Info("node code found:" + std::to_string(r.Index) + "/" + std::to_string(r.ChunkSize) + "." +
                      std::to_string(r.TotalSize));
    return reads;
}

} // namespace Quorvel::MINI
