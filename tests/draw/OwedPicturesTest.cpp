// An edit's redraw of one layer (the current one) draws it into its parent only: its own target
// and thumbnail, and the project's thumbnail, are drawn when another draw reads them or the edits
// pause.
#include "DrawFixture.h"

#include "engine/gpu/Graphics.h"
#include "render/tasks/KeptPictures/KeptPictures.h"
#include "render/tasks/OwedPictures/OwedPictures.h"
#include "render/tasks/RenderTrace.h"

#include <string>

namespace QvTest {

namespace {
using Quorvel::Renderer::OwedPictures;

class OwedPicturesTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        a = Fill(root, {1, 0, 0, 1}, "A");
        Place(*a, {0.3f, 0.5f}, {0.4f, 0.4f}, 0.8f, 10.0f);
        b = Fill(root, {0, 1, 0, 1}, "B");
        Place(*b, {0.7f, 0.5f}, {0.4f, 0.4f}, 0.6f, -20.0f);
        Prepare();
        Quorvel::OpenProject::Current().Context->Node = a; // the layer a person edits
        root->Draw(1.0f, false);
    }
    // The frame, the own targets and the thumbnails a full draw of the tree gives now.
    struct Pictures {
        std::vector<std::uint8_t> output, ownA, thumbA, thumbRoot;
    };
    Pictures Full() {
        for (auto* n : {a.get(), b.get()}) Quorvel::Renderer::KeptPictures::Forget(n);
        root->Draw(1.0f, false);
        return Now();
    }
    Pictures Now() { return {Output(), a->RT->ReadRGBA8(), a->UIRT->ReadRGBA8(), root->UIRT->ReadRGBA8()}; }
    // A's thumbnail as a full draw of the tree draws it (the one a person sees after opening).
    std::vector<std::uint8_t> FullThumbA() { return Full().thumbA; }
    // The thumbnail as a copy of the target gives it (the project's).
    static std::vector<std::uint8_t> CopyOf(Node& n) {
        auto copy = Engine::RenderTexture::Create(n.UIRT->Width(), n.UIRT->Height());
        Engine::Graphics::Blit(n.RT, copy);
        return copy->ReadRGBA8();
    }
    std::shared_ptr<Node> a, b;
};
} // namespace

TEST_F(OwedPicturesTest, AnEditLeavesThePicturesOwedUntilTheEditsPause) {
    const Pictures before = Now();
    Place(*a, {0.4f, 0.4f}, {0.5f, 0.4f}, 0.7f, 30.0f);
    a->Draw(1.0f, false);
    const auto edited = Output();
    EXPECT_TRUE(OwedPictures::Owes(*a));
    EXPECT_TRUE(OwedPictures::Owes(*root));
    EXPECT_EQ(a->UIRT->ReadRGBA8(), before.thumbA) << "the thumbnail waits";
    EXPECT_EQ(root->UIRT->ReadRGBA8(), before.thumbRoot);

    for (int f = 0; f < OwedPictures::kQuietFrames; ++f) OwedPictures::Update();
    EXPECT_TRUE(OwedPictures::Owes(*a)) << "a pause of a frame or two is part of the edit";
    OwedPictures::Update();
    EXPECT_FALSE(OwedPictures::Owes(*a));
    EXPECT_FALSE(OwedPictures::Owes(*root));
    const Pictures paid = Now();
    EXPECT_EQ(paid.thumbRoot, CopyOf(*root));
    EXPECT_NE(paid.thumbA, before.thumbA);

    const Pictures full = Full();
    EXPECT_EQ(edited, full.output);
    EXPECT_EQ(paid.ownA, full.ownA) << "the own target a full draw gives";
    EXPECT_EQ(paid.thumbA, full.thumbA) << "the thumbnail a full draw gives";
}

TEST_F(OwedPicturesTest, AnEditsRedrawDrawsTheParentAndTheOutputOnly) {
    Place(*a, {0.4f, 0.4f}, {0.5f, 0.4f}, 0.7f, 30.0f);
    // Tracing starts after the layer is moved and covers this single draw, without the full draw
    // done in SetUp().
    Quorvel::Renderer::RenderTrace::Start();
    a->Draw(1.0f, false);
    const std::string trace = Quorvel::Renderer::RenderTrace::Stop();
    EXPECT_NE(trace.find("-> Root mat Quorvel/RenderCommand/layer_run"), std::string::npos) << trace;
    EXPECT_NE(trace.find("-> Output mat"), std::string::npos) << trace;
    // The trailing space in the names of A and B limits the match to their own targets, so a
    // thumbnail is reported under its own entry.
    for (const char* target : {"-> A ", "-> A.thumb", "-> Root.thumb", "-> B "})
        EXPECT_EQ(trace.find(target), std::string::npos) << target << "\n" << trace;
}

TEST_F(OwedPicturesTest, ASiblingsRedrawDrawsTheOwedTargetItCompositesFirst) {
    Place(*a, {0.45f, 0.45f}, {0.5f, 0.5f}, 0.9f, 40.0f);
    a->Draw(1.0f, false);
    ASSERT_TRUE(OwedPictures::Owes(*a));
    // B's redraw composites A from A's own target.
    Place(*b, {0.6f, 0.55f}, {0.3f, 0.5f}, 0.5f, 15.0f);
    // B is redrawn over a root that includes A, so A's outdated target has to be drawn first. That
    // settles A's debt, while B's own pictures become owed in turn.
    b->Draw(1.0f, false);
    EXPECT_FALSE(OwedPictures::Owes(*a));
    EXPECT_TRUE(OwedPictures::Owes(*b));
    const auto edited = Output();
    EXPECT_EQ(edited, Full().output) << "A where it was moved to";
}

// A layer that is not the current one keeps no own picture: its edit owes its thumbnail alone.
TEST_F(OwedPicturesTest, AnEditOfAnotherLayerOwesItsThumbnailAlone) {
    Place(*b, {0.6f, 0.4f}, {0.3f, 0.5f}, 0.9f, 5.0f);
    b->Draw(1.0f, false);
    const auto edited = Output();
    ASSERT_TRUE(OwedPictures::Owes(*b));
    OwedPictures::Pay();
    EXPECT_FALSE(OwedPictures::Owes(*b));
    EXPECT_FALSE(b->RT->HasStorage());
    const auto thumb = b->UIRT->ReadRGBA8();
    for (auto* n : {a.get(), b.get()}) Quorvel::Renderer::KeptPictures::Forget(n);
    root->Draw(1.0f, false);
    EXPECT_EQ(Output(), edited);
    EXPECT_EQ(b->UIRT->ReadRGBA8(), thumb) << "the thumbnail a full draw gives";
}

// A reader of an own target (a conversion, a tool) has it drawn first when an edit left it owed
// or the layer keeps none; the root's composite is left as it is.
TEST_F(OwedPicturesTest, AReaderOfAnOwnTargetHasItDrawnFirst) {
    Place(*a, {0.4f, 0.4f}, {0.5f, 0.4f}, 0.7f, 30.0f);
    a->Draw(1.0f, false);
    const auto rootPicture = root->RT->ReadRGBA8();
    OwedPictures::DrawOwnTarget(*root);
    EXPECT_EQ(root->RT->ReadRGBA8(), rootPicture);
    const auto ownB = OwnPicture(*b);
    const auto ownA = OwnPicture(*a);
    EXPECT_FALSE(OwedPictures::Owes(*a));
    const Pictures full = Full();
    EXPECT_EQ(ownA, full.ownA);
    EXPECT_EQ(ownB, OwnPicture(*b));
    ExpectPixelNear(QvTest::PixelAt(ownB, kW, static_cast<int>(0.7f * kW), kH / 2), {0, 255, 0, 153}, 2);
}

TEST_F(OwedPicturesTest, ALongEditDrawsThemEveryFewFrames) {
    int paid = 0;
    for (int f = 1; f <= 3 * OwedPictures::kLongestWait; ++f) {
        Place(*a, {0.3f + 0.005f * static_cast<float>(f), 0.5f}, {0.4f, 0.4f}, 0.8f, 10.0f);
        a->Draw(1.0f, false);
        OwedPictures::Update();
        if (!OwedPictures::Owes(*a)) {
            ++paid;
            const auto thumb = a->UIRT->ReadRGBA8();
            EXPECT_EQ(thumb, FullThumbA()) << "frame " << f;
        }
    }
    EXPECT_EQ(paid, 3);
}

TEST_F(OwedPicturesTest, NothingIsDrawnWhilePlaying) {
    Place(*a, {0.45f, 0.45f}, {0.5f, 0.5f}, 0.9f, 40.0f);
    a->Draw(1.0f, false);
    const auto thumb = a->UIRT->ReadRGBA8();
    auto& services = Quorvel::Logic::NodeServices::Get();
    services.IsExporting = [] { return true; };
    OwedPictures::Pay();
    EXPECT_TRUE(OwedPictures::Owes(*a));
    EXPECT_EQ(a->UIRT->ReadRGBA8(), thumb);
    services.IsExporting = [] { return false; };
    OwedPictures::Pay();
    EXPECT_FALSE(OwedPictures::Owes(*a));
    const auto thumbPaid = a->UIRT->ReadRGBA8();
    EXPECT_NE(thumbPaid, thumb);
    EXPECT_EQ(thumbPaid, FullThumbA());
}

} // namespace QvTest
