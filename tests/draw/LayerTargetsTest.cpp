// A layer's own target takes its memory only once something draws into it or reads it: played and
// exported frames draw plain layers straight into their parents, so those layers' targets stay
// unmade, and a project opened with many layers holds none of their memory.
#include "DrawFixture.h"

#include "support/LivePreview.h"

namespace QvTest {

TEST_F(DrawTest, PlainLayersOfAPlayedFrameTakeNoTargetMemory) {
    auto a = Fill(root, {1, 0, 0, 1}, "A");
    Place(*a, {0.25f, 0.5f}, {0.3f, 0.3f});
    auto group = Group(root, "G");
    auto b = Fill(group, {0, 0, 1, 0.5f}, "B");
    Place(*b, {0.75f, 0.5f}, {0.3f, 0.3f});
    Prepare();
    for (Node* n : std::initializer_list<Node*>{a.get(), b.get(), group.get(), root.get()}) {
        ASSERT_NE(n->RT, nullptr) << n->Name;
        EXPECT_FALSE(n->RT->HasStorage()) << n->Name << ": no memory before the first frame";
        EXPECT_EQ(n->RT->Width(), kW) << n->Name;
    }
    {
        QvTest::LivePreview preview;
        preview.Play();
        root->Draw(1.0f, false);
    }
    EXPECT_FALSE(a->RT->HasStorage()) << "drawn straight into the root";
    EXPECT_FALSE(b->RT->HasStorage()) << "drawn straight into its group";
    EXPECT_TRUE(group->RT->HasStorage()) << "the group's picture is composited";
    EXPECT_TRUE(root->RT->HasStorage());
    ExpectPixelNear(OutPixel(kW / 4, kH / 2), {255, 0, 0, 255}, 1);
    ExpectPixelNear(OutPixel(3 * kW / 4, kH / 2), {0, 0, 128, 255}, 2);
    const auto played = Output();

    // The editor's frame is the same; it keeps the current layer's own picture alone (the pickers,
    // tools and captures read it), the others only their thumbnails.
    Quorvel::OpenProject::Current().Context->Node = a;
    root->Draw(1.0f, false);
    EXPECT_EQ(Output(), played);
    EXPECT_TRUE(a->RT->HasStorage());
    EXPECT_FALSE(b->RT->HasStorage());
    ExpectPixelNear(QvTest::PixelAt(a->RT->ReadRGBA8(), kW, kW / 4, kH / 2), {255, 0, 0, 255}, 1);
    ExpectPixelNear(QvTest::PixelAt(b->UIRT->ReadRGBA8(), 64, 48, 32), {0, 0, 255, 128}, 2);
}

} // namespace QvTest
