// The editor's frame draws plain layers as one run of quads, as playback does, and keeps each
// layer's own picture and thumbnail: an edit redraws those of the layers it touched only, and the
// kept ones still hold their pictures.
#include "DrawFixture.h"

#include "render/tasks/RTNode/RTNode.h"
#include "support/LivePreview.h"

namespace QvTest {

namespace {
class KeptPicturesTest : public DrawTest {
protected:
    std::string Trace(float t) {
        Quorvel::Renderer::RenderTrace::Start();
        root->Draw(t, false);
        return Quorvel::Renderer::RenderTrace::Stop();
    }
    static bool Drew(const std::string& trace, const std::string& target) {
        return trace.find("-> " + target + " mat Quorvel/RenderCommand/transform2d") != std::string::npos;
    }
    static std::vector<int> Centre(Engine::RenderTexture& thumb) {
        return QvTest::PixelAt(thumb.ReadRGBA8(), thumb.Width(), thumb.Width() / 2, thumb.Height() / 2);
    }
};
} // namespace

TEST_F(KeptPicturesTest, AnEditRedrawsTheOwnPicturesOfTheLayersItTouchedOnly) {
    auto a = Fill(root, {1, 0, 0, 1}, "A");
    Place(*a, {0.25f, 0.5f}, {0.3f, 0.3f});
    auto b = Fill(root, {0, 1, 0, 1}, "B");
    Place(*b, {0.5f, 0.5f}, {0.3f, 0.3f});
    auto group = Group(root, "G");
    auto c = Fill(group, {0, 0, 1, 1}, "C");
    Place(*c, {0.75f, 0.5f}, {0.3f, 0.3f});
    Prepare();

    const std::string first = Trace(1.0f);
    for (const char* name : {"A", "A.thumb", "B", "B.thumb", "C", "C.thumb"}) EXPECT_TRUE(Drew(first, name)) << name;
    EXPECT_EQ(first.find("-> A mat Quorvel/RenderCommand/_blend"), std::string::npos)
        << "A joins the run of quads into the root\n"
        << first;
    const auto ownA = a->RT->ReadRGBA8(), thumbA = a->UIRT->ReadRGBA8(), ownC = c->RT->ReadRGBA8();
    const auto frame = Output();

    // Nothing changed: no layer's own picture is drawn, and the kept ones are intact.
    const std::string still = Trace(1.5f);
    for (const char* name : {"A", "A.thumb", "B", "B.thumb", "C", "C.thumb"}) EXPECT_FALSE(Drew(still, name)) << name;
    EXPECT_EQ(a->RT->ReadRGBA8(), ownA) << "the kept own picture is not cleared";
    EXPECT_EQ(c->RT->ReadRGBA8(), ownC);
    EXPECT_EQ(Output(), frame);

    // B moves down: its own picture and thumbnail follow, A's and C's stay.
    Place(*b, {0.5f, 0.25f}, {0.3f, 0.3f});
    const std::string moved = Trace(1.5f);
    EXPECT_TRUE(Drew(moved, "B"));
    EXPECT_TRUE(Drew(moved, "B.thumb"));
    for (const char* name : {"A", "A.thumb", "C", "C.thumb"}) EXPECT_FALSE(Drew(moved, name)) << name;
    EXPECT_EQ(a->RT->ReadRGBA8(), ownA);
    EXPECT_EQ(a->UIRT->ReadRGBA8(), thumbA);
    const auto ownB = b->RT->ReadRGBA8();
    EXPECT_EQ(QvTest::PixelAt(ownB, kW, kW / 2, kH / 2)[3], 0) << "B left the centre";
    ExpectPixelNear(QvTest::PixelAt(ownB, kW, kW / 2, kH / 4), {0, 255, 0, 255}, 1);
    EXPECT_EQ(Centre(*b->UIRT)[3], 0) << "the thumbnail follows";
    ExpectPixelNear(OutPixel(kW / 2, kH / 4), {0, 255, 0, 255}, 1);
    ExpectPixelNear(OutPixel(kW / 2, kH / 2), {0, 0, 0, 255}, 1);

    // The played frame of the same picture is the editor's.
    const auto edited = Output();
    {
        QvTest::LivePreview preview;
        preview.Play();
        root->Draw(1.5f, false);
    }
    EXPECT_EQ(Output(), edited);
}

TEST_F(KeptPicturesTest, ALayersOwnRedrawCompositesItsKeptSiblings) {
    auto a = Fill(root, {1, 0, 0, 1}, "A");
    Place(*a, {0.3f, 0.5f}, {0.4f, 0.4f});
    auto b = Fill(root, {0, 0, 1, 0.5f}, "B");
    Place(*b, {0.6f, 0.5f}, {0.4f, 0.4f});
    Prepare();
    root->Draw(1.0f, false);
    EXPECT_FALSE(Quorvel::Renderer::RTNode::PicturesStale) << "the editor's frame keeps every own picture";
    const auto whole = Output();
    // Redrawing B alone re-composites the root from A's kept picture: the same frame.
    b->Draw(1.0f, false);
    EXPECT_EQ(Output(), whole);
    ExpectPixelNear(OutPixel(static_cast<int>(0.3f * kW), kH / 2), {255, 0, 0, 255}, 1);
}

} // namespace QvTest
