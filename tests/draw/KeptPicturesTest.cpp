// The editor's frame draws plain layers as one run of quads, as playback does, and keeps each
// layer's thumbnail, drawn at its small size straight from the layer's picture: an edit redraws
// those of the layers it touched only. Only the current layer's own full-size target holds its
// picture; the others' take no memory, and a layer's redraw draws its plain siblings from their
// pictures.
#include "DrawFixture.h"

#include "model/nodes/draw/TimeEffectKinds.h"
#include "render/tasks/KeptPictures/KeptPictures.h"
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
    static void MakeCurrent(const std::shared_ptr<Node>& layer) {
        Quorvel::OpenProject::Current().Context->Node = layer;
    }
    // A red fill A and a fill B over it at the heights' middle, B current, drawn once.
    struct Pair {
        std::shared_ptr<NodeFill> a, b;
    };
    Pair SideBySide(float ax, float bx, float size, const glm::vec4& colourB) {
        Pair p{Fill(root, {1, 0, 0, 1}, "A"), Fill(root, colourB, "B")};
        Place(*p.a, {ax, 0.5f}, {size, size});
        Place(*p.b, {bx, 0.5f}, {size, size});
        Prepare();
        MakeCurrent(p.b);
        root->Draw(1.0f, false);
        return p;
    }
    // The frame a draw of the whole tree gives with nothing kept.
    std::vector<std::uint8_t> Full(float t) {
        std::vector<std::shared_ptr<Node>> all;
        root->GetAllChildren(all);
        for (const auto& n : all) Quorvel::Renderer::KeptPictures::Forget(n.get());
        root->Draw(t, false);
        return Output();
    }
};
} // namespace

TEST_F(KeptPicturesTest, AnEditRedrawsTheThumbnailsOfTheLayersItTouchedOnly) {
    auto a = Fill(root, {1, 0, 0, 1}, "A");
    Place(*a, {0.25f, 0.5f}, {0.3f, 0.3f});
    auto b = Fill(root, {0, 1, 0, 1}, "B");
    Place(*b, {0.5f, 0.5f}, {0.3f, 0.3f});
    auto group = Group(root, "G");
    auto c = Fill(group, {0, 0, 1, 1}, "C");
    Place(*c, {0.75f, 0.5f}, {0.3f, 0.3f});
    Prepare();

    const std::string first = Trace(1.0f);
    for (const char* name : {"A.thumb", "B.thumb", "C.thumb"}) EXPECT_TRUE(Drew(first, name)) << name;
    for (const char* name : {"A", "B", "C"}) EXPECT_FALSE(Drew(first, name)) << name << "\n" << first;
    EXPECT_EQ(first.find("-> A mat Quorvel/RenderCommand/_blend"), std::string::npos)
        << "A joins the run of quads into the root\n"
        << first;
    for (Node* n : {a.get(), b.get(), c.get()})
        EXPECT_FALSE(n->RT->HasStorage()) << n->Name << ": no layer is current, no own target holds memory";
    ExpectPixelNear(Centre(*a->UIRT), {0, 0, 0, 0}, 0);
    ExpectPixelNear(QvTest::PixelAt(a->UIRT->ReadRGBA8(), 64, 16, 32), {255, 0, 0, 255}, 1);
    ExpectPixelNear(Centre(*b->UIRT), {0, 255, 0, 255}, 1);
    const auto thumbA = a->UIRT->ReadRGBA8();
    const auto frame = Output();

    // Nothing changed: no thumbnail is drawn, and the kept ones are intact.
    const std::string still = Trace(1.5f);
    for (const char* name : {"A", "A.thumb", "B", "B.thumb", "C", "C.thumb"}) EXPECT_FALSE(Drew(still, name)) << name;
    EXPECT_EQ(a->UIRT->ReadRGBA8(), thumbA) << "the kept thumbnail is not cleared";
    EXPECT_EQ(Output(), frame);

    // B moves down: its thumbnail follows, A's and C's stay.
    Place(*b, {0.5f, 0.25f}, {0.3f, 0.3f});
    const std::string moved = Trace(1.5f);
    EXPECT_TRUE(Drew(moved, "B.thumb"));
    for (const char* name : {"A.thumb", "C.thumb"}) EXPECT_FALSE(Drew(moved, name)) << name;
    EXPECT_EQ(a->UIRT->ReadRGBA8(), thumbA);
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

TEST_F(KeptPicturesTest, TheCurrentLayersOwnTargetAloneHoldsItsPicture) {
    const auto [a, b] = SideBySide(0.25f, 0.75f, 0.3f, {0, 1, 0, 1});
    EXPECT_FALSE(a->RT->HasStorage());
    ASSERT_TRUE(b->RT->HasStorage());
    auto own = [](Node& n, float x) {
        return QvTest::PixelAt(n.RT->ReadRGBA8(), kW, static_cast<int>(x * kW), kH / 2);
    };
    ExpectPixelNear(own(*b, 0.75f), {0, 255, 0, 255}, 1);
    EXPECT_EQ(own(*b, 0.25f)[3], 0);
    const auto frame = Output();

    // Another layer made current: its own target is drawn, the one before gives its memory back.
    MakeCurrent(a);
    root->Draw(1.0f, false);
    EXPECT_FALSE(b->RT->HasStorage());
    ASSERT_TRUE(a->RT->HasStorage());
    ExpectPixelNear(own(*a, 0.25f), {255, 0, 0, 255}, 1);
    EXPECT_EQ(Output(), frame);

    // A move of the current layer while nothing else draws: its own target follows.
    Place(*a, {0.25f, 0.25f}, {0.3f, 0.3f});
    root->Draw(1.0f, false);
    EXPECT_EQ(own(*a, 0.25f)[3], 0);
    ExpectPixelNear(QvTest::PixelAt(a->RT->ReadRGBA8(), kW, kW / 4, kH / 4), {255, 0, 0, 255}, 1);
}

TEST_F(KeptPicturesTest, ALayersOwnRedrawDrawsItsPlainSiblingsFromTheirPictures) {
    const auto [a, b] = SideBySide(0.3f, 0.6f, 0.4f, {0, 0, 1, 0.5f});
    EXPECT_FALSE(Quorvel::Renderer::RTNode::PicturesStale) << "the editor's frame keeps every picture it needs";
    EXPECT_FALSE(a->RT->HasStorage());
    const auto whole = Output();
    // Redrawing B alone re-composites the root with A drawn from its picture: the same frame.
    b->Draw(1.0f, false);
    EXPECT_EQ(Output(), whole);
    ExpectPixelNear(OutPixel(static_cast<int>(0.3f * kW), kH / 2), {255, 0, 0, 255}, 1);
    EXPECT_FALSE(a->RT->HasStorage()) << "A's own target is still not needed";
}

// Draws that read the own targets of layers they do not draw themselves find them holding their
// pictures: a time effect's redraw draws the whole tree once some were left out, and a sibling no
// longer drawn as one quad is drawn by its passes before the composite reads it.
TEST_F(KeptPicturesTest, DrawsThatReadOwnTargetsFindTheirPictures) {
    struct Case {
        const char* what;
        std::function<void(Node& a, Node& b)> change;
    };
    const std::vector<Case> cases = {
        {"a time effect on the redrawn layer",
         [](Node&, Node& b) { b.Props->push_back(std::make_shared<Quorvel::Data::DataTimeEcho>(&b)); }},
        {"a sibling that left the one quad (motion blur on)",
         [](Node& a, Node&) { a.Transform()->GetParam("_more/_motion_blur/_enable")->Set(1.0f, false); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        root->ChildList->clear();
        const auto [a, b] = SideBySide(0.3f, 0.6f, 0.4f, {0, 0, 1, 0.5f});
        ASSERT_FALSE(a->RT->HasStorage());
        k.change(*a, *b);
        b->Draw(1.0f, false);
        const auto redrawn = Output();
        ExpectPixelNear(OutPixel(static_cast<int>(0.25f * kW), kH / 2), {255, 0, 0, 255}, 1);
        EXPECT_EQ(redrawn, Full(1.0f));
    }
}

} // namespace QvTest
