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
