#include "EngineFixture.h"

#include "engine/platform/Platform.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Templates.h"

#include <filesystem>
#include <fstream>

using namespace Engine;
namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// An uncompressed 32-bit TGA, top row first, with the pixels given as RGBA.
std::string tga(int w, int h, const std::vector<std::uint8_t>& rgba) {
    std::string s(18, '\0');
    s[2] = 2; // true colour
    s[12] = static_cast<char>(w & 0xFF);
    s[13] = static_cast<char>(w >> 8);
    s[14] = static_cast<char>(h & 0xFF);
    s[15] = static_cast<char>(h >> 8);
    s[16] = 32;
    s[17] = 0x28; // 8 alpha bits, origin at the top-left
    for (size_t i = 0; i < rgba.size(); i += 4) {
        s += static_cast<char>(rgba[i + 2]);
        s += static_cast<char>(rgba[i + 1]);
        s += static_cast<char>(rgba[i]);
        s += static_cast<char>(rgba[i + 3]);
    }
    return s;
}

class ResourcesTest : public QvTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        root = fs::path(Platform::PersistentDataPath()) / "fixture-resources";
        fs::remove_all(root);
        writeFile(root / "Localization/ui.txt", "\xEF\xBB\xBF_ok=OK");
        writeFile(root / "Localization/menu.json", "{\"a\":1}");
        writeFile(root / "Both/table.txt", "from txt");
        writeFile(root / "Both/table.json", "from json");
        writeFile(root / "data.bin", std::string("\x00\x01\x02", 3));
        writeFile(root / "SVG/dot.tga", tga(2, 1, {255, 0, 0, 255, 0, 0, 255, 128}));
        writeFile(root / "SVG/broken.png", "not an image");
        writeFile(fs::path(Platform::PersistentDataPath()) / "secret.txt", "outside");
        Resources::SetRoot(root.string());
    }
    void TearDown() override {
        Resources::SetRoot("");
        EngineFixture::TearDown();
    }
    fs::path root;
};

} // namespace

TEST_F(ResourcesTest, TextByPathWithOrWithoutExtension) {
    struct Case {
        std::string path;
        std::optional<std::string> text;
    };
    const std::vector<Case> cases = {
        {"Localization/ui", "_ok=OK"},      // .txt found, byte-order mark dropped
        {"Localization/ui.txt", "_ok=OK"},  // the file named exactly
        {"Localization/menu", "{\"a\":1}"}, // .json
        {"Both/table", "from txt"},         // .txt before .json
        {"Localization/none", std::nullopt},
        {"../secret", std::nullopt}, // may not leave the folder
        {"Localization/../../secret", std::nullopt},
        {"/etc/hostname", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Resources::LoadText(c.path), c.text) << c.path;
    EXPECT_TRUE(Logged("refused resource path \"../secret\""));
    EXPECT_EQ(Resources::LoadBytes("data.bin"), (std::vector<std::uint8_t>{0, 1, 2}));

    Resources::SetRoot("");
    EXPECT_EQ(Resources::Root(), Platform::StreamingAssetsPath());
}

TEST_F(ResourcesTest, ImagesDecodeToRgbaTopRowFirst) {
    auto img = Resources::LoadImage("SVG/dot");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->width, 2);
    EXPECT_EQ(img->height, 1);
    EXPECT_EQ(img->pixels, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 128}));
    EXPECT_EQ(Resources::LoadImage("SVG/broken"), nullptr);
    EXPECT_TRUE(Logged("cannot decode image"));
    EXPECT_EQ(Resources::LoadImage("SVG/none"), nullptr);
    EXPECT_EQ(Resources::DecodeImage(nullptr, 0), nullptr);
}

TEST_F(ResourcesTest, AsyncLoadsCompleteOverFrames) {
    auto text = Resources::LoadAsync<TextAsset>("Localization/ui");
    auto image = Resources::LoadAsync<PixelImage>("SVG/dot");
    auto missing = Resources::LoadAsync<TextAsset>("Localization/none");
    Templates::Register("Async/Thing", [](SceneObject&) {});
    auto tmpl = Resources::LoadAsync<TemplateAsset>("Async/Thing");
    EXPECT_FALSE(tmpl->IsDone()); // a main-thread load completes in a later frame
    for (int i = 0; i < 500 && !(text->IsDone() && image->IsDone() && missing->IsDone() && tmpl->IsDone()); ++i) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(text->IsDone());
    ASSERT_NE(text->Result(), nullptr);
    EXPECT_EQ(text->Result()->text, "_ok=OK");
    ASSERT_NE(image->Result(), nullptr);
    EXPECT_EQ(image->Result()->width, 2);
    EXPECT_TRUE(missing->IsDone());
    EXPECT_EQ(missing->Result(), nullptr);
    ASSERT_NE(tmpl->Result(), nullptr);
    EXPECT_EQ(tmpl->Result()->path, "Async/Thing");
    Templates::Unregister("Async/Thing");
}
