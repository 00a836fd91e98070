// Joining code frames into the project: every chunk once, alternatives settled by the zlib check
// of the payload, missing or hopeless frames refused with a reason.
#include "TPTestSupport.h"
#include "mini/TPCorrector.h"
#include "mini/TPReader.h"

#include <gtest/gtest.h>

using namespace QvTest;

namespace {

struct Frames {
    std::string text = ProjectLikeText(9000);
    std::vector<std::uint8_t> payload = Deflate(text);
    int count() const { return TPFormat::FrameCount(static_cast<int>(payload.size())); }
    std::vector<std::uint8_t> Codeword(int k) const { return TPCoder::Codeword(payload, k); }
};

TPReader::Collected Collect(const Frames& f, const std::function<void(int, std::vector<std::uint8_t>&)>& damage = {}) {
    TPReader::Collected c;
    for (int k = 0; k < f.count(); ++k) {
        auto cw = f.Codeword(k);
        if (damage) damage(k, cw);
        for (auto& r : TPCorrector::Resolve(cw)) c[r.Index].push_back(std::move(r));
    }
    return c;
}

} // namespace

TEST(TPReader, JoinsAndInflatesEveryFrame) {
    Frames f;
    ASSERT_GE(f.count(), 5);
    auto collected = Collect(f);
    // A repeated frame (doubling) adds nothing.
    for (auto& r : TPCorrector::Resolve(f.Codeword(1))) collected[1].push_back(r);
    const auto result = TPReader::Assemble(collected);
    ASSERT_EQ(result.Status, TPReader::EResult::Succeed) << result.Error;
    EXPECT_EQ(result.Project, f.text);
    EXPECT_EQ(result.Frames, f.count());
    EXPECT_EQ(result.Corrected, 0);
}

TEST(TPReader, DamageIsSettledByThePayloadCheckOrRefused) {
    Frames f;
    struct Case {
        const char* what;
        int frame;
        std::vector<int> positions;
        int count;
        TPReader::EResult expect;
        const char* message;
    };
    const Case cases[] = {
        {"6 bytes of a full frame", 1, Range(0, 512), 6, TPReader::EResult::Succeed, ""},
        {"header and parity of the first frame", 0, Range(3, 21), 4, TPReader::EResult::Succeed, ""},
        {"40 bytes of a full frame", 2, Range(0, 512), 40, TPReader::EResult::CodeCorrupt, "code frame 2 of"},
        {"24 chunk bytes, too many ways to repair", 1, Range(21, 200), 24, TPReader::EResult::CodeCorrupt,
         "missing or damaged beyond repair"},
    };
    for (const auto& c : cases) {
        const auto result = TPReader::Assemble(Collect(f, [&](int k, std::vector<std::uint8_t>& cw) {
            if (k == c.frame) DamageBytes(cw, c.positions, c.count);
        }));
        EXPECT_EQ(result.Status, c.expect) << c.what << ": " << result.Error;
        if (c.expect == TPReader::EResult::Succeed) {
            EXPECT_EQ(result.Project, f.text) << c.what;
            EXPECT_GE(result.Corrected, c.count) << c.what;
        } else {
            EXPECT_NE(result.Error.find(c.message), std::string::npos) << c.what << ": " << result.Error;
            EXPECT_TRUE(result.Project.empty());
        }
    }
}

TEST(TPReader, MissingFramesAndBadPayloadsAreRefused) {
    Frames f;
    auto collected = Collect(f);
    collected.erase(3);
    auto result = TPReader::Assemble(collected);
    EXPECT_EQ(result.Status, TPReader::EResult::CodeCorrupt);
    EXPECT_NE(result.Error.find("code frame 3 of"), std::string::npos) << result.Error;

    EXPECT_EQ(TPReader::Assemble({}).Status, TPReader::EResult::NoCode);

    // Frames that agree with each other but do not carry a zlib stream.
    const auto junk = Bytes(1000);
    TPReader::Collected bad;
    for (int k = 0; k < 3; ++k)
        for (auto& r : TPCorrector::Resolve(TPCoder::Codeword(junk, k))) bad[r.Index].push_back(r);
    result = TPReader::Assemble(bad);
    EXPECT_EQ(result.Status, TPReader::EResult::CodeCorrupt);
    EXPECT_NE(result.Error.find("valid compressed project"), std::string::npos) << result.Error;

    std::string out;
    auto stream = f.payload;
    EXPECT_TRUE(TPReader::Inflate(stream, out, nullptr));
    stream.push_back(0);
    EXPECT_FALSE(TPReader::Inflate(stream, out, nullptr)) << "bytes after the stream's end";
    stream.resize(stream.size() - 10);
    EXPECT_FALSE(TPReader::Inflate(stream, out, nullptr)) << "cut short";
}

namespace {

// The zlib stream of `bytes` zeros, deflated piece by piece (a bomb: a few hundred KiB).
std::vector<std::uint8_t> DeflatedZeros(std::size_t bytes) {
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    std::vector<std::uint8_t> zeros(1 << 20, 0), out, buffer(1 << 16);
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        const std::size_t piece = std::min(bytes, zeros.size());
        bytes -= piece;
        z.next_in = zeros.data();
        z.avail_in = static_cast<uInt>(piece);
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            rc = deflate(&z, bytes == 0 ? Z_FINISH : Z_NO_FLUSH);
            out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

// Every frame of `payload` read once, the last frame with `alternatives` endings, each one byte of
// the zlib check changed (and the true one when `keepTrue`): each combination inflates in full
// before it fails or passes the check.
TPReader::Collected WithAlternativeEndings(const std::vector<std::uint8_t>& payload, int alternatives, bool keepTrue) {
    const int total = static_cast<int>(payload.size());
    const int frames = TPFormat::FrameCount(total);
    TPReader::Collected c;
    for (int k = 0; k < frames; ++k) {
        TPRead r;
        r.Index = k;
        r.ChunkSize = TPFormat::ChunkSize(total, k);
        r.TotalSize = total;
        const auto from = payload.begin() + static_cast<std::ptrdiff_t>(k) * TPFormat::kChunkLength;
        r.Chunks.emplace_back(from, from + r.ChunkSize);
        for (int a = 1; k == frames - 1 && a <= alternatives; ++a) {
            auto other = r.Chunks.front();
            other.back() = static_cast<std::uint8_t>(other.back() ^ a);
            r.Chunks.push_back(std::move(other));
        }
        if (k == frames - 1 && !keepTrue) r.Chunks.erase(r.Chunks.begin());
        c[k].push_back(std::move(r));
    }
    return c;
}

} // namespace

TEST(TPReader, AZlibBombStopsTheSearchInsteadOfInflatingEveryCombination) {
    const struct {
        const char* what;
        std::size_t inflated;
        int alternatives;
    } cases[] = {
        // Each combination passes the size limit: the first one ends the search.
        {"past the limit", TPReader::kMaxProjectBytes + (16u << 20), 7},
        // Each stays within it but fails the check: all of them together may not inflate more than the budget.
        {"within the limit", TPReader::kMaxInflatedBytes / 3, 7},
    };
    for (const auto& c : cases) {
        const auto result = TPReader::Assemble(
            WithAlternativeEndings(DeflatedZeros(c.inflated), c.alternatives, false));
        EXPECT_EQ(result.Status, TPReader::EResult::CodeCorrupt) << c.what;
        EXPECT_NE(result.Error.find("larger than the reader accepts"), std::string::npos)
            << c.what << ": " << result.Error;
        EXPECT_TRUE(result.Project.empty()) << c.what;
    }
    // A small project with a damaged ending among its alternatives is still found.
    const Frames f;
    const auto result = TPReader::Assemble(WithAlternativeEndings(f.payload, 3, true));
    ASSERT_EQ(result.Status, TPReader::EResult::Succeed) << result.Error;
    EXPECT_EQ(result.Project, f.text);
}
