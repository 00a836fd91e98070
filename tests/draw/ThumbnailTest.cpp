// Every save writes the project's picture: the root's 64 x 64 copy read back as PNG.
#include "DrawFixture.h"
#include "model/OpenProject.h"

#include "core/Env.h"
#include "core/TempDir.h"
#include "engine/platform/Platform.h"
#include "media/QVAssetImage.h"
#include "model/nodes/Guid.h"
#include "project/FileManager.h"
#include "project/ProjectHooks.h"

#include <filesystem>

namespace QvTest {

// Draws a solid red layer, saves the project into a temporary folder and checks the thumbnail
// twice: first the raw PNG header bytes, then the decoded pixels. Both the root and the current
// project's output are drawn before the save, so there is a finished picture to read back.
class ThumbnailTest : public DrawTest {};

TEST_F(ThumbnailTest, SavingWritesTheRootPictureAsThumbPng) {
    TempDir data;
    Engine::Platform::SetPersistentDataPath(data.Str());
    Quorvel::Project::ProjectHooks::Reset(); // the installed read-back, not a test stand-in
    Fill(root, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f), "Red");
    Prepare();
    root->Draw(1.0f, false);
    Quorvel::OpenProject::Current().Output->Draw(1.0f, false);

    auto setting = root->GetProp<Quorvel::Data::DataProjectSetting>();
    setting->ProjectGUID = Quorvel::Logic::NewGuid();
    setting->ProjectName = "Pictured";
    ASSERT_TRUE(Quorvel::Project::FileManager::Main().SaveProject(false, false));
    const std::filesystem::path thumb = std::filesystem::path(setting->ProjectPath()) / Quorvel::Env::ThumbFileName;
    ASSERT_TRUE(std::filesystem::exists(thumb));
    const std::string png = ReadFile(thumb);
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // PNG stores its integers highest byte first, so the bytes 0, 0, 0, 64 give 64. The read at 20
    // reaches byte 23, which the size check above covers.
    auto be32 = [&](size_t at) {
        return (unsigned(uint8_t(png[at])) << 24) | (unsigned(uint8_t(png[at + 1])) << 16) |
               (unsigned(uint8_t(png[at + 2])) << 8) | unsigned(uint8_t(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 64u); // IHDR width
    EXPECT_EQ(be32(20), 64u); // and height

    Quorvel::Native::QVAssetImage image;
    ASSERT_TRUE(image.Init(thumb.string()));
    EXPECT_EQ(image.Width, 64);
    ASSERT_EQ(image.Pixels().size(), 64u * 64u * 4u);
    // Row 32, column 32 at four bytes a pixel: (2048 + 32) * 4 = 8320 is the red byte, and green
    // follows it.
    const size_t centre = (32u * 64u + 32u) * 4u;
    EXPECT_GT(image.Pixels()[centre], 200); // the red fill
    EXPECT_LT(image.Pixels()[centre + 1], 50);
    Engine::Platform::SetPersistentDataPath("");
}

} // namespace QvTest
