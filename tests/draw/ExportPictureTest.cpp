// The pictures written out, an export's frames and the project's thumbnail: the root's over
// opaque black, as the editor's output shows it.
#include "DrawFixture.h"

#include "engine/resources/Resources.h"
#include "media/export/RootFrameSource.h"
#include "project/Thumbnail.h"

using namespace QvTest;

// The editor's picture is read into its own vector first, so it stays as the reference while the
// frame source renders the same root.
TEST_F(DrawTest, AnExportedFrameIsTheRootOverBlackAsTheEditorShowsIt) {
    // Half-transparent red over the middle; nothing around it.
    auto half = Fill(root, {1, 0, 0, 1}, "Half");
    // Centred at half size, the quad covers x 16 to 48 and y 9 to 27 of the 64 x 36 picture, so
    // the centre pixel lies inside it and (2, 2) outside. Red at opacity 0.5 over black gives 255
    // * 0.5, about 128.
    Place(*half, {0.5f, 0.5f}, {0.5f, 0.5f}, 0.5f);
    Prepare();
    root->Draw(1.0f, false);
    Quorvel::Renderer::RenderManager::EndRender();
    const auto shown = Output();

    Quorvel::Logic::RootFrameSource source(root, kW, kH, 30.0, 60);
    ASSERT_TRUE(source.Valid());
    bool failed = false, drawn = false;
    // RenderFrame may return false without having failed, so it is asked up to 50 times; a
    // reported failure ends the loop early.
    for (int tries = 0; tries < 50 && !drawn && !failed; ++tries) drawn = source.RenderFrame(30, 0, failed);
    ASSERT_TRUE(drawn);
    std::vector<std::uint8_t> frame;
    ASSERT_TRUE(source.ReadFrame(0, frame));
    // Equal sizes are needed before the loop below, which indexes both pictures with one counter.
    ASSERT_EQ(frame.size(), shown.size());
    const auto at = [&](const std::vector<std::uint8_t>& pic, int x, int y) { return PixelAt(pic, kW, x, y); };
    {
        SCOPED_TRACE("half of the red, over black");
        ExpectPixelNear(at(frame, kW / 2, kH / 2), {128, 0, 0, 255}, 3);
    }
    {
        SCOPED_TRACE("black where nothing is drawn");
        ExpectPixelNear(at(frame, 2, 2), {0, 0, 0, 255}, 0);
    }
    int worst = 0;
    for (size_t i = 0; i < frame.size(); ++i) worst = std::max(worst, std::abs(int(frame[i]) - int(shown[i])));
    EXPECT_LE(worst, 2) << "the file shows what the editor shows";
}

TEST_F(DrawTest, TheProjectThumbnailIsTheRootOverBlack) {
    auto half = Fill(root, {1, 0, 0, 1}, "Half");
    Place(*half, {0.5f, 0.5f}, {0.5f, 0.5f}, 0.5f);
    Prepare();
    root->Draw(1.0f, false);
    Quorvel::Renderer::RenderManager::EndRender();
    const std::string png = Quorvel::Project::Thumbnail::RootPNG(*root);
    // The PNG is decoded back to pixels and probed by its decoded width and height, so no
    // thumbnail size is assumed.
    auto pic = Engine::Resources::DecodeImage(reinterpret_cast<const std::uint8_t*>(png.data()), png.size());
    ASSERT_TRUE(pic);
    const auto at = [&](int x, int y) { return PixelAt(pic->pixels, pic->width, x, y); };
    {
        SCOPED_TRACE("half of the red, over black");
        ExpectPixelNear(at(pic->width / 2, pic->height / 2), {128, 0, 0, 255}, 3);
    }
    {
        SCOPED_TRACE("black where nothing is drawn");
        ExpectPixelNear(at(1, 1), {0, 0, 0, 255}, 0);
    }
}
