// Code-frame writing and reading: header and chunks, cells and finder patterns, the placement
// on the frame and the order after the video, the search, and how damage is repaired or refused.
#include "support/ScratchDataFolder.h"
#include "TPTestSupport.h"
#include "mini/TPCorrector.h"
#include "mini/TPFinder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace QvTest;
namespace fs = std::filesystem;

namespace {

// Cuts chunk `k` straight out of the payload, independently of the coder, as the expected value
// for what the reader returns. ChunkSize shortens the last slice: for 1000 bytes, chunk 2 is bytes
// 854..999, 146 long. `k` must name an existing frame, or the iterators run past the payload.
std::vector<std::uint8_t> ChunkOf(const std::vector<std::uint8_t>& payload, int k) {
    const int n = TPFormat::ChunkSize(static_cast<int>(payload.size()), k);
    return {payload.begin() + 427 * k, payload.begin() + 427 * k + n};
}

} // namespace

TEST(TPCoder, HeaderChunksAndPadding) {
    // Arguments are frame index, chunk size and total size, zero-padded to 4, 6 and 6 digits. With
    // the three-character tag and the two separators that makes 3 + 4 + 1 + 6 + 1 + 6 = 21
    // characters.
    EXPECT_EQ(TPCoder::HEADER(2, 146, 1000), "qv|0002,000146.001000");
    EXPECT_EQ(TPCoder::HEADER(0, 427, 999999).size(), static_cast<size_t>(TPCoder::HEADER_LEN));
    struct Case {
        int total;
        std::vector<int> sizes;
    };
    // The sizes sit on the chunk boundary: 854 is exactly 2 x 427 and must not gain an empty third
    // frame, 428 spills a single byte into a second one, and 1000 leaves 1000 - 854 = 146.
    for (const Case& c : {Case{854, {427, 427}}, Case{428, {427, 1}}, Case{1000, {427, 427, 146}}, Case{1, {1}}}) {
        const auto payload = Bytes(c.total);
        ASSERT_EQ(TPFormat::FrameCount(c.total), static_cast<int>(c.sizes.size())) << c.total;
        for (int k = 0; k < static_cast<int>(c.sizes.size()); ++k) {
            // A codeword is laid out as bytes 0..20 header, 21..447 chunk filled up with zeros,
            // 448..511 parity.
            const auto cw = TPCoder::Codeword(payload, k);
            ASSERT_EQ(cw.size(), 512u);
            EXPECT_EQ(std::string(cw.begin(), cw.begin() + 21),
                      TPCoder::HEADER(k, c.sizes[static_cast<size_t>(k)], c.total));
            const int n = c.sizes[static_cast<size_t>(k)];
            EXPECT_TRUE(std::equal(cw.begin() + 21, cw.begin() + 21 + n, payload.begin() + 427 * k));
            EXPECT_TRUE(std::all_of(cw.begin() + 21 + n, cw.begin() + 448, [](std::uint8_t b) { return b == 0; }));
            // Zero syndromes show that the 64 parity bytes were computed over header, chunk and
            // padding together, so damage to any of the three can be detected.
            for (auto s : ReedSolomon(64).Syndromes(cw)) ASSERT_EQ(s, 0);
        }
    }
}

TEST(TPCoder, EncodeReportsTheFrameWithTheEndOfThePayload) {
    const fs::path file = QvTest::ScratchFile("tp-encode-test.qv");
    std::ofstream(file) << ProjectLikeText(6000);
    TPCoder coder;
    const int estimate = coder.InitEncoder(file.string(), 1280, 720);
    // The file can go before encoding starts because InitEncoder has already taken the payload
    // into memory.
    fs::remove(file);
    const int total = static_cast<int>(coder.Payload().size());
    // More than one chunk is needed here, so that Encode has to answer false at least once before
    // the final true.
    ASSERT_GT(total, 427);
    EXPECT_EQ(estimate, TPCoder::Estimate(total));
    std::vector<std::uint8_t> tex;
    const int frames = TPFormat::FrameCount(total);
    for (int k = 0; k < frames; ++k) EXPECT_EQ(coder.Encode(k, tex), k == frames - 1) << k;
    ASSERT_EQ(tex.size(), 512u * 512u * 4u);
    // An unreadable file is reported as -1 in place of an estimate.
    EXPECT_EQ(coder.InitEncoder("/nonexistent/file.qv", 1280, 720), -1);
}

TEST(TPCoder, CellsAndFinderPattern) {
    // 512 bytes are 4096 bits, drawn row by row as 64 x 64 cells of 8 x 8 pixels, the highest bit
    // of each byte first. Setting just the first and last bit pins down both the bit order and the
    // cell size.
    std::vector<std::uint8_t> cw(512, 0);
    cw[0] = 0x80;   // bit 0: the top-left cell
    cw[511] = 0x01; // bit 4095: the bottom-right cell
    std::vector<std::uint8_t> tex;
    TPCoder::DrawCells(cw, tex);
    auto px = [&](int x, int y) { return tex[(static_cast<size_t>(y) * 512 + static_cast<size_t>(x)) * 4]; };
    EXPECT_EQ(px(0, 0), 255);
    EXPECT_EQ(px(7, 7), 255);
    EXPECT_EQ(px(8, 0), 0);
    EXPECT_EQ(px(511, 511), 255);
    EXPECT_EQ(px(503, 511), 0);
    EXPECT_EQ(tex[3], 255) << "opaque";

    const auto& f = TPCoder::GenerateFinderPattern();
    ASSERT_EQ(f.size(), 56u * 56u * 4u);
    for (int v = 0; v < 7; ++v)
        for (int u = 0; u < 7; ++u) {
            // `d` is the ring a module lies on, counted from the centre of the 7 x 7 pattern. Ring
            // 2 is white; the 3 x 3 core (rings 0 and 1) and the outer ring 3 are black. Each
            // 8-pixel module is sampled at its middle, hence the + 4.
            const int d = std::max(std::abs(u - 3), std::abs(v - 3));
            EXPECT_EQ(f[(static_cast<size_t>(v * 8 + 4) * 56 + static_cast<size_t>(u * 8 + 4)) * 4], d == 2 ? 255 : 0)
                << u << "," << v;
        }
}

TEST(TPCoder, FramesFollowTheVideoDoubledOrWithTheLastRepeated) {
    using V = std::vector<std::int64_t>;
    // Doubled, frame k takes positions 100 + 2k and 100 + 2k + 1. Undoubled it takes 100 + k, and
    // the last frame gets one more position, so k = 2 of 3 yields 102 and 103.
    EXPECT_EQ(TPCoder::FrameIndexes(0, 3, 100, true), (V{100, 101}));
    EXPECT_EQ(TPCoder::FrameIndexes(2, 3, 100, true), (V{104, 105}));
    EXPECT_EQ(TPCoder::FrameIndexes(0, 3, 100, false), (V{100}));
    EXPECT_EQ(TPCoder::FrameIndexes(2, 3, 100, false), (V{102, 103}));
    // 85 is the 21 header bytes plus the 64 parity bytes. 1170 / 512 is about 2.29, rounded up to
    // 3, which agrees with the chunks 427, 427 and 146.
    EXPECT_EQ(TPCoder::Estimate(1000), 3); // ceil((1000 + 85 * 2) / 512)
}

TEST(TPCoder, FindsTheBlockAndReadsTheFrame) {
    const auto payload = Bytes(1000);
    // Landscape, portrait, the smallest size BeginAppend accepts, and odd dimensions. For
    // 1921x1081 the integer halves 960 and 540 put the block at 704, 284.
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{720, 1280}, std::pair{624, 624}, std::pair{1921, 1081}}) {
        const auto frame = FrameOf(TPCoder::Codeword(payload, 1), w, h);
        TPCoder coder;
        coder.InitDecoder(w, h);
        int x = 0, y = 0, lx = 0, ly = 0;
        ASSERT_TRUE(coder.GetPattern(frame.data(), 4, x, y, lx, ly)) << w << "x" << h;
        EXPECT_EQ(x, w / 2 - 256);
        EXPECT_EQ(y, h / 2 - 256);
        EXPECT_EQ(lx, 512);
        EXPECT_EQ(ly, 512);
        const auto reads = coder.Decode(frame.data(), 4);
        ASSERT_EQ(reads.size(), 1u);
        EXPECT_EQ(reads[0].Index, 1);
        EXPECT_EQ(reads[0].ChunkSize, 427);
        EXPECT_EQ(reads[0].TotalSize, 1000);
        ASSERT_EQ(reads[0].Chunks.size(), 1u);
        EXPECT_EQ(reads[0].Chunks[0], ChunkOf(payload, 1));
        EXPECT_EQ(reads[0].Corrected, 0);
    }
    TPCoder coder;
    // A blank picture holds no finder pattern, so Decode returns an empty list.
    coder.InitDecoder(1280, 720);
    std::vector<std::uint8_t> white(1280u * 720u * 4u, 255);
    EXPECT_TRUE(coder.Decode(white.data(), 4).empty());
}

TEST(TPCoder, KeptPatternsAreReusedUntilAReadFails) {
    const auto payload = Bytes(1000);
    const auto frame = FrameOf(TPCoder::Codeword(payload, 0), 1280, 720);
    // The same frame with the code moved 40 pixels to the right.
    std::vector<std::uint8_t> moved(frame.size(), 255);
    // Each row moves right by 40 pixels, or five cells; its last 40 pixels are dropped and the
    // left margin stays white. The block, at x 384..895 before the move, remains whole.
    for (int y = 0; y < 720; ++y)
        std::copy_n(frame.begin() + static_cast<long>(y) * 1280 * 4, (1280 - 40) * 4,
                    moved.begin() + (static_cast<long>(y) * 1280 + 40) * 4);
    TPCoder coder;
    coder.InitDecoder(1280, 720);
    // The order of these three calls matters, since each changes what the coder remembers: the
    // first finds and keeps the position, the second fails there and discards it, and the third
    // searches again.
    EXPECT_EQ(coder.Decode(frame.data(), 4).size(), 1u);
    EXPECT_TRUE(coder.Decode(moved.data(), 4).empty()) << "read at the kept position";
    EXPECT_EQ(coder.Decode(moved.data(), 4).size(), 1u) << "searched afresh";
}

// What the parity and the layout make of damage: repaired exactly, kept as alternatives for
// the payload check, or refused.
TEST(TPCorrector, DamageIsRepairedKeptOpenOrRefused) {
    const auto payload = Bytes(1000);
    const auto last = TPCoder::Codeword(payload, 2); // n = 146: bytes 167..447 are padding
    const auto full = TPCoder::Codeword(payload, 0);
    struct Case {
        const char* what;
        const std::vector<std::uint8_t>* clean;
        // DamageBytes picks its `count` victims from these byte positions.
        std::vector<int> positions;
        int count;
        int expectChunks; // 0: refused
    };
    // Bytes p and p + 255 share a locator, so parity alone cannot tell which was hit. In the
    // padded frame the partner of a chunk or parity byte is padding, known to be zero, which
    // leaves one answer. In the full frame both may be chunk bytes, and each error doubles the
    // candidates: 4 errors give 2^4 = 16. More than 32 errors exceed half the parity.
    const Case cases[] = {
        {"32 bytes anywhere in a frame with padding", &last, Range(0, 512), 32, 1},
        {"40 bytes in a frame with padding", &last, Range(0, 512), 40, 0},
        {"parity bytes only", &last, Range(448, 512), 20, 1},
        {"4 chunk bytes whose partners are chunk bytes", &full, Range(30, 60), 4, 16},
        {"parity bytes of a full frame (partner: chunk)", &full, Range(448, 452), 2, 4},
        {"40 bytes in a full frame", &full, Range(0, 512), 40, 0},
    };
    for (const auto& c : cases) {
        auto cw = *c.clean;
        DamageBytes(cw, c.positions, c.count);
        const auto reads = TPCorrector::Resolve(cw);
        if (c.expectChunks == 0) {
            EXPECT_TRUE(reads.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(reads.size(), 1u) << c.what;
        EXPECT_EQ(static_cast<int>(reads[0].Chunks.size()), c.expectChunks) << c.what;
        const auto truth = ChunkOf(payload, reads[0].Index);
        // With several candidates the true chunk need only be among them; choosing between them
        // takes the check of the joined payload.
        EXPECT_NE(std::find(reads[0].Chunks.begin(), reads[0].Chunks.end(), truth), reads[0].Chunks.end()) << c.what;
        EXPECT_EQ(reads[0].Corrected, c.count) << c.what;
    }
}

TEST(TPCorrector, BrokenHeaderBytesAreRepairedByTheGrammar) {
    const auto payload = Bytes(1000);
    auto cw = TPCoder::Codeword(payload, 1);
    // The positions hit both separators after the tag's end and digits of all three number fields.
    // Frame 1 is full, so the partners at p + 255 are chunk bytes with no fixed value, and the
    // header's known form has to decide.
    for (int p : {2, 4, 9, 14, 20}) cw[static_cast<size_t>(p)] = 'X';
    const auto reads = TPCorrector::Resolve(cw);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].Index, 1);
    EXPECT_EQ(reads[0].TotalSize, 1000);
    ASSERT_EQ(reads[0].Chunks.size(), 1u);
    EXPECT_EQ(reads[0].Chunks[0], ChunkOf(payload, 1));
}

TEST(TPCorrector, HeaderFieldsOutOfRangeAreRefused) {
    const auto chunk = Bytes(146);
    const auto full = Bytes(427);
    struct Case {
        const char* header;
        const std::vector<std::uint8_t>* chunk;
        bool accepted;
    };
    // To be accepted, a header must parse, name a frame that exists for its total, and state
    // exactly the chunk size that index and total imply. For 1000 bytes that means indexes 0..2,
    // with 146 bytes in frame 2.
    const Case cases[] = {
        {"qv|0002,000146.001000", &chunk, true},  {"xy|0002,000146.001000", &chunk, true}, // the tag is not compared
        {"qv|0003,000146.001000", &chunk, false}, // beyond the last frame of 1000 bytes
        {"qv|0002,000147.001000", &chunk, false}, // chunk size disagrees with the total
        {"qv|0002,000146.000000", &chunk, false}, // empty total
        {"qv|0000,000000.000000", &chunk, false}, {"qv|0002|000146.001000", &chunk, false}, // a second "|"
        {"qv|00a2,000146.001000", &chunk, false}, {"qv|0000,000427.999999", &full, true},   // the largest payload
        {"qv|2342,000427.999999", &full, false}, // frame 2342 of 999,999 bytes would be short
    };
    for (const auto& c : cases) {
        const auto reads = TPCorrector::Resolve(CodewordOf(c.header, *c.chunk));
        EXPECT_EQ(!reads.empty(), c.accepted) << c.header;
    }
    // Non-zero padding after a short chunk is not a frame of this layout.
    auto padded = chunk;
    // The extra byte lands at position 21 + 146 = 167, the first one the header declares to be
    // padding.
    padded.push_back(7);
    EXPECT_TRUE(TPCorrector::Resolve(CodewordOf("qv|0002,000146.001000", padded)).empty());
}

TEST(TPCoder, AppendingRefusesWhatTheFramesCannotCarry) {
    const fs::path file = QvTest::ScratchFile("tp-append-test.qv");
    std::ofstream(file) << ProjectLikeText(2000);
    TPCoder coder;
    std::string error;
    EXPECT_FALSE(coder.BeginAppend(file.string(), 640, 360, 30.0, 10, &error)) << "a half-size retry export";
    EXPECT_NE(error.find("at least 624x624"), std::string::npos) << error;
    // A refused BeginAppend leaves the coder usable, so the same object can start over with a
    // large enough picture.
    ASSERT_TRUE(coder.BeginAppend(file.string(), 1280, 720, 30.0, 10, &error)) << error;
    std::vector<std::uint8_t> frame;
    std::vector<std::int64_t> at;
    bool last = false;
    int count = 0;
    // NextAppendFrame returns false once the frames run out, and `last` then still holds the value
    // set with the final frame. The video has 10 frames, so the code starts at position 10.
    while (coder.NextAppendFrame(frame, at, last)) {
        EXPECT_EQ(at.front(), 10 + 2 * count) << "small payloads are doubled";
        ++count;
    }
    EXPECT_TRUE(last);
    EXPECT_EQ(count, TPFormat::FrameCount(static_cast<int>(Deflate(ProjectLikeText(2000)).size())));
    EXPECT_FALSE(coder.Appending());

    // A payload the six-digit size fields cannot state is not written at all.
    std::ofstream(file, std::ios::binary) << std::string(reinterpret_cast<const char*>(Bytes(1200000).data()), 1200000);
    // The limit applies to the compressed size, so the input is made large enough to stay above
    // 999,999 bytes after deflating.
    EXPECT_FALSE(coder.BeginAppend(file.string(), 1280, 720, 30.0, 10, &error));
    EXPECT_NE(error.find("more than the 999999"), std::string::npos) << error;
    fs::remove(file);
}

TEST(TPCoder, ReadsACopyAtHalfSize) {
    const auto payload = Bytes(1000);
    const auto full = FrameOf(TPCoder::Codeword(payload, 2), 1280, 720);
    // A 2x2 box filter, as a rescaled copy of the video would hold it.
    constexpr int w = 640, h = 360;
    std::vector<std::uint8_t> half(static_cast<size_t>(w) * h * 3);
    // The block starts at the even position 384, 104 and its cells are 8 pixels wide, so each 2 x
    // 2 box falls inside one cell and averages to pure black or white. The copy has three
    // channels; alpha is left out.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int ch = 0; ch < 3; ++ch) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += full[((static_cast<size_t>(2 * y + dy)) * 1280 + static_cast<size_t>(2 * x + dx)) * 4 +
                                    static_cast<size_t>(ch)];
                half[(static_cast<size_t>(y) * w + static_cast<size_t>(x)) * 3 + static_cast<size_t>(ch)] =
                    static_cast<std::uint8_t>(sum / 4);
            }
    TPCoder coder;
    // The decoder takes 640x360, a size BeginAppend refuses for writing. The block shrinks to 256
    // pixels, or 4 per cell, and the search has to measure that scale itself.
    coder.InitDecoder(w, h);
    int x = 0, y = 0, lx = 0, ly = 0;
    ASSERT_TRUE(coder.GetPattern(half.data(), 3, x, y, lx, ly));
    EXPECT_NEAR(lx, 256, 2);
    EXPECT_NEAR(ly, 256, 2);
    const auto reads = coder.Decode(half.data(), 3);
    ASSERT_EQ(reads.size(), 1u);
    ASSERT_EQ(reads[0].Chunks.size(), 1u);
    EXPECT_EQ(reads[0].Chunks[0], ChunkOf(payload, 2));
}
