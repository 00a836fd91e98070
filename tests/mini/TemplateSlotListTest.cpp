// The template player's slot list: a slot shows the picture of the file picked for it (a video
// at the middle of its kept range), decoded in the background and kept, so the list never waits
// and a slot shown again costs no decode.
#include "TemplatePlayerFixture.h"

#include "engine/gpu/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "mini/SlotThumbnails.h"
#include "model/params/NData.h"
#include "ui/mini/TPAssetItem.h"
#include "ui/kit/UILoading.h"
#include "ui/kit/UIOverlay.h"
#include "ui/mini/UIMediaReplaceItem.h"

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <fstream>
#include <thread>

namespace QvTest {

using Quorvel::MINI::SlotThumbnails;
using Quorvel::UI::TPAssetItem;

class TemplateSlotList : public TemplatePlayer {
protected:
    // A 20 s clip whose red level rises 12 a second: a frame tells its own time.
    std::string RampClip(const std::string& name) {
        const std::string file = Scratch(name);
        EXPECT_TRUE(Ffmpeg("-f lavfi -i color=c=black:size=64x36:rate=30:duration=20,format=rgb24,geq=r='12*T':g=0:b=0 "
                           "-pix_fmt yuv420p",
                           file));
        return file;
    }
    // Steps until `item` holds its picture.
    bool WaitPicture(TPAssetItem* item) {
        for (int i = 0; i < 600 && item->PreviewPending(); ++i) {
            ui->Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return !item->PreviewPending() && item->Preview->Owner()->ActiveSelf() && item->Data->_tempTexture;
    }
    static int Red(const TPAssetItem* item) {
        const auto& tex = item->Data->_tempTexture;
        std::uint8_t px[4];
        tex->GetPixel32(tex->Width() / 2, tex->Height() / 2, px);
        return px[0];
    }
};

TEST_F(TemplateSlotList, APickedClipShowsTheMiddleOfItsKeptRangeDecodedInTheBackground) {
    OpenEditor();
    const std::string still = Scratch("still.png");
    ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=0x20C040:size=80x40 -frames:v 1", still));
    ASSERT_NE(Import(Clip("slot.mp4", 5.0f)), nullptr);
    ASSERT_NE(Import(still), nullptr);
    Save();
    ASSERT_TRUE(UITP::OpenProject(ProjectFolder()));
    UITP* tp = UITP::Existing();
    ASSERT_NE(tp, nullptr);
    WaitLoaded();
    ASSERT_EQ(tp->Items().size(), 1u);
    TPAssetItem* item = tp->Items()[0];
    EXPECT_FALSE(item->Preview->Owner()->ActiveSelf()) << "nothing picked for the slot yet";

    // A 20 s clip for the 5 s slot: the window keeps seconds 0 to 5, its middle is 2.5 s.
    pickAnswer = RampClip("ramp.mp4");
    ui->Tap(tp->MediaReplace->Strip->Owner());
    WaitLoaded();
    ASSERT_TRUE(WaitPicture(item));
    EXPECT_NEAR(Red(item), 30, 12);
    const auto& tex = item->Data->_tempTexture;
    EXPECT_LE(std::max(tex->Width(), tex->Height()), SlotThumbnails::MaxSide);
    EXPECT_EQ(tex->Width() * 36, tex->Height() * 64) << "the clip's own shape";
    EXPECT_TRUE(ui->SavePng(ShotPath("template-player-slot-thumbnail.png")));

    // The window dragged to the middle keeps 7.5 to 12.5 s: the picture follows to 10 s.
    auto* editor = tp->MediaReplace;
    const Engine::UI::UiRect strip = Engine::UI::RectOf(editor->Strip->Owner())->WorldRect();
    const glm::vec2 from = Engine::UI::UiHarness::CenterOf(editor->Frame->Owner());
    ui->Drag(from, glm::vec2(strip.x + strip.width * 0.5f, from.y), 12);
    ui->Step(3);
    ASSERT_TRUE(WaitPicture(item));
    EXPECT_NEAR(Red(item), 120, 12);

    // Another tag and back: the list is built again from the kept pictures, without a decode.
    const int decodes = tp->Thumbnails().Decodes();
    tp->OnSelectTag("_image");
    ui->Step(2);
    tp->OnSelectTag("_video");
    item = tp->Items().at(0);
    EXPECT_FALSE(item->PreviewPending());
    EXPECT_TRUE(item->Preview->Owner()->ActiveSelf());
    EXPECT_NEAR(Red(item), 120, 12);
    EXPECT_EQ(tp->Thumbnails().Decodes(), decodes);
    tp->Deactivate();
    ui->Step(2);
    EXPECT_EQ(tp->Thumbnails().Bytes(), 0u) << "closing frees the pictures";
}

// Before an export the player lets go of what only its slot list needs (the pictures, decoded and
// on the GPU, and the video slots' preview decoders); a stopped export brings the pictures back.
TEST_F(TemplateSlotList, AnExportFreesTheSlotPicturesAndPreviewDecodersFirst) {
    OpenEditor();
    const std::string still = Scratch("still.png"), other = Scratch("other.png");
    ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=0x20C040:size=400x300 -frames:v 1", still));
    ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=0x4020C0:size=400x300 -frames:v 1", other));
    auto video = std::dynamic_pointer_cast<Quorvel::Logic::NodeMediaVideo>(Import(Clip("slot.mp4", 2.0f)));
    ASSERT_NE(video, nullptr);
    ASSERT_NE(Import(still), nullptr);
    Save();
    ASSERT_TRUE(UITP::OpenProject(ProjectFolder()));
    UITP* tp = UITP::Existing();
    ASSERT_NE(tp, nullptr);
    WaitLoaded();
    pickAnswer = RampClip("ramp.mp4");
    ui->Tap(tp->MediaReplace->Strip->Owner());
    WaitLoaded();
    ASSERT_TRUE(WaitPicture(tp->Items().at(0)));
    EXPECT_NE(tp->MediaReplace->TarStartTime->Text(), "") << "a clip's window starts at a time";
    tp->OnSelectTag("_image");
    pickAnswer = other;
    ui->Tap(tp->MediaReplace->Strip->Owner());
    WaitLoaded();
    ASSERT_TRUE(WaitPicture(tp->Items().at(0)));
    EXPECT_EQ(tp->MediaReplace->TarStartTime->Text(), "") << "a picture has no start to choose";
    auto slot = std::dynamic_pointer_cast<Quorvel::Logic::NodeMediaVideo>(tp->Videos().at(0));
    ASSERT_TRUE(slot->InitPreviewData(4, slot->AssetVideo.get(), slot->GetAssetPath())) << "a strip's decoder";
    const std::size_t before = tp->SlotPictureBytes();
    EXPECT_GT(before, 0u);
    EXPECT_EQ(tp->SlotDecoders(), 1);

    // An export stopped from the overlay: freed, then the pictures come back.
    auto marksHidden = [&] {
        int hidden = 0;
        for (const auto& [layer, mark] : tp->Highlights()) hidden += mark->Hided ? 1 : 0;
        return hidden;
    };
    ASSERT_EQ(tp->Highlights().size(), 2u);
    EXPECT_EQ(marksHidden(), 0);
    tp->OnExport();
    EXPECT_EQ(tp->SlotPictureBytes(), 0u);
    EXPECT_EQ(tp->SlotDecoders(), 0);
    EXPECT_FALSE(tp->Items().at(0)->Preview->Owner()->ActiveSelf());
    EXPECT_EQ(marksHidden(), 2) << "the slot marks stay out of the exported video";
    auto* loading = Quorvel::UI::UIOverlay::Existing()->Loading;
    ASSERT_TRUE(loading->CloseBtn->Owner()->ActiveSelf());
    ui->Tap(loading->CloseBtn->Owner());
    for (int i = 0; i < 300 && loading->Shown(); ++i) ui->Step();
    EXPECT_FALSE(loading->Shown());
    EXPECT_FALSE(App::Exporter->Succeeded());
    EXPECT_NE(tp->State(), "_None") << "the slot plays again, so the picture comes back";
    EXPECT_EQ(marksHidden(), 0);
    ASSERT_TRUE(tp->IsShown());
    ASSERT_TRUE(WaitPicture(tp->Items().at(0)));
    EXPECT_GT(tp->SlotPictureBytes(), 0u);

    // An export run to its end: nothing of the list is held while it encodes.
    ui->Tap(tp->ExportButton->Owner());
    std::printf("slot pictures held: %zu bytes before the export, %zu while it runs\n", before, tp->SlotPictureBytes());
    EXPECT_EQ(tp->SlotPictureBytes(), 0u);
    EXPECT_EQ(tp->SlotDecoders(), 0);
    EXPECT_FALSE(RunExport().empty());
}

TEST(SlotThumbnailDecode, TurnedVideosStandUprightAndUnreadableFilesGiveNothing) {
    const std::string plain = ScratchFile("mini/plain.mp4").string(), turned = ScratchFile("mini/turned.mp4").string();
    ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=white:size=64x32:rate=30:duration=1 -pix_fmt yuv420p", plain));
    ASSERT_TRUE(Ffmpeg("-i '" + plain + "' -c copy -metadata:s:v:0 rotate=90", turned));
    const auto p = SlotThumbnails::DecodeVideo(turned, 0.5f);
    ASSERT_FALSE(p.Empty());
    EXPECT_EQ(p.Width, 32);
    EXPECT_EQ(p.Height, 64);
    const std::string junk = ScratchFile("mini/junk.mp4").string();
    std::ofstream(junk) << "not a video";
    EXPECT_TRUE(SlotThumbnails::DecodeVideo(junk, 0.0f).Empty());
    EXPECT_TRUE(SlotThumbnails::DecodeImage(junk).Empty());
    SlotThumbnails cache;
    EXPECT_EQ(cache.Get(junk, 0.0f, true), nullptr) << "asked, not decoded on the caller's thread";
    std::shared_ptr<const SlotThumbnails::Picture> got;
    for (int i = 0; i < 500 && !(got = cache.Get(junk, 0.0f, true)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_NE(got, nullptr);
    EXPECT_TRUE(got->Empty());
    EXPECT_NE(cache.Get(junk, 0.0f, true), nullptr) << "not tried again";
    EXPECT_EQ(cache.Decodes(), 1);
}

} // namespace QvTest

namespace QvTest {

// The slot editor's strip shows the picked clip along its length, decoded in the background, so
// the window is moved over pictures of what it keeps; the slot itself names no made-up file.
TEST_F(TemplateSlotList, TheStripShowsThePickedClipAlongItsLength) {
    OpenEditor();
    ASSERT_NE(Import(Clip("slot.mp4", 5.0f)), nullptr);
    Save();
    ASSERT_TRUE(UITP::OpenProject(ProjectFolder()));
    UITP* tp = UITP::Existing();
    ASSERT_NE(tp, nullptr);
    WaitLoaded();
    auto* editor = tp->MediaReplace;
    EXPECT_EQ(editor->PreviewCount(), 0) << "nothing picked yet";

    pickAnswer = RampClip("ramp.mp4");
    ui->Tap(editor->Strip->Owner());
    WaitLoaded();
    for (int i = 0; i < 600 && editor->ShownPreviews() < editor->PreviewCount(); ++i) {
        ui->Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const int count = editor->PreviewCount();
    EXPECT_GE(count, 3);
    ASSERT_EQ(editor->ShownPreviews(), count);
    const Engine::UI::UiRect strip = Engine::UI::RectOf(editor->Strip->Owner())->WorldRect();
    int last = -1;
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        auto* img = editor->PreviewAt(i);
        const Engine::UI::UiRect r = Engine::UI::RectOf(img->Owner())->WorldRect();
        EXPECT_GE(r.x, strip.x - 0.5f);
        EXPECT_LE(r.x + r.width, strip.x + strip.width + 0.5f);
        auto tex = std::dynamic_pointer_cast<Engine::Texture2D>(img->texture);
        ASSERT_NE(tex, nullptr);
        std::uint8_t px[4];
        tex->GetPixel32(tex->Width() / 2, tex->Height() / 2, px);
        // Picture i is the clip at (i + 0.5) / count of its 20 s, its red 12 a second.
        EXPECT_NEAR(px[0], 12.0f * 20.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(count), 12.0f);
        EXPECT_GT(static_cast<int>(px[0]), last);
        last = px[0];
    }
    EXPECT_GT(tp->SlotPictureBytes(), 0u);
    TPAssetItem* item = tp->Items().at(0);
    EXPECT_EQ(item->Duration->Text().find(".mp4"), std::string::npos) << item->Duration->Text();
    EXPECT_TRUE(ui->SavePng(ShotPath("template-player-strip.png")));
    tp->Deactivate();
    ui->Step(2);
}

} // namespace QvTest
