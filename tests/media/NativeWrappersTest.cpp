#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <mutex>

#include "MediaTestSupport.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/resources/Resources.h"
#include "media/QVCube.h"
#include "media/QVFile.h"
#include "media/QVLog.h"
#include "media/QVOF.h"
#include "media/QVRotoBrush.h"
#include "media/QVUI.h"

using namespace Quorvel::Native;
using Quorvel::Logic::EMedia;

namespace {
struct Captured {
    Engine::LogType type;
    std::string text;
};
struct LogCapture {
    LogCapture() {
        id = Engine::Log::AddListener([this](Engine::LogType t, std::string_view m, std::string_view) {
            std::lock_guard lock(mutex);
            lines.push_back({t, std::string(m)});
        });
    }
    ~LogCapture() { Engine::Log::RemoveListener(id); }
    int id;
    std::mutex mutex;
    std::vector<Captured> lines;
};
} // namespace

TEST(QVFile, ByteRangesAt64BitOffsetsRoundTrip) {
    QvTest::TempDir dir;
    qv_file* f = QVFile::Init(dir.File("cache.bin"));
    ASSERT_NE(f, nullptr);
    const std::int64_t far = (std::int64_t{1} << 32) + 17; // past 4 GiB (sparse)
    const char text[] = "frame slot";
    EXPECT_EQ(QVFile::Write(f, far, text, sizeof text), static_cast<std::int64_t>(sizeof text));
    std::vector<std::uint8_t> buf(sizeof text);
    EXPECT_EQ(QVFile::Read(f, far, buf), static_cast<std::int64_t>(sizeof text));
    EXPECT_EQ(std::memcmp(buf.data(), text, sizeof text), 0);
    EXPECT_LT(QVFile::Write(f, -1, text, 1), 0);
    QVFile::Close(f);
    EXPECT_LT(QVFile::Read(nullptr, 0, buf), 0);
    EXPECT_EQ(QVFile::Init(dir.File("no/such/dir/x.bin")), nullptr);
}

TEST(QVFile, CubeFilesParseIntoColoursInFileOrder) {
    QvTest::TempDir dir;
    std::string good = dir.File("warm.cube");
    std::ofstream(good) << "TITLE \"warm\"\nLUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 0.5\n";
    std::string bad = dir.File("bad.cube");
    std::ofstream(bad) << "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n";
    LogCapture log;
    std::vector<glm::vec4> table;
    int size = -1;
    ASSERT_TRUE(QVFile::ParseCubeFile(good, table, size));
    EXPECT_EQ(size, 2);
    ASSERT_EQ(table.size(), 8u);
    EXPECT_EQ(table[1], glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(table[7], glm::vec4(1, 1, 0.5f, 1));
    for (const std::string& path : {bad, dir.File("missing.cube")}) {
        EXPECT_FALSE(QVFile::ParseCubeFile(path, table, size)) << path;
        EXPECT_TRUE(table.empty());
        EXPECT_EQ(size, 0);
    }
    bool logged = false;
    for (auto& l : log.lines) logged |= l.text == "parse cube file:" + good;
    EXPECT_TRUE(logged);
}

TEST(QVCube, BuiltInTablesReadTheirBinaryLayout) {
    QvTest::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Luts");
    {
        std::ofstream out(dir.Path() / "Luts" / "film.bytes", std::ios::binary);
        std::int32_t size = 2, count = 2;
        float rows[6] = {0.1f, 0.2f, 0.3f, 0.9f, 0.8f, 0.7f};
        out.write(reinterpret_cast<char*>(&size), 4);
        out.write(reinterpret_cast<char*>(&count), 4);
        out.write(reinterpret_cast<char*>(rows), sizeof rows);
        std::ofstream short_(dir.Path() / "Luts" / "short.bytes", std::ios::binary);
        count = 5;
        short_.write(reinterpret_cast<char*>(&size), 4);
        short_.write(reinterpret_cast<char*>(&count), 4);
    }
    std::string oldRoot = Engine::Resources::Root();
    Engine::Resources::SetRoot(dir.Path().string());
    QVCube cube;
    ASSERT_TRUE(cube.Load("film"));
    EXPECT_EQ(cube.Size, 2);
    ASSERT_EQ(cube.Table.size(), 2u);
    EXPECT_EQ(cube.Table[1], glm::vec4(0.9f, 0.8f, 0.7f, 1.0f));
    EXPECT_FALSE(cube.Load("short")) << "fewer rows than announced";
    EXPECT_EQ(cube.Size, 0);
    EXPECT_FALSE(cube.Load("missing"));
    Engine::Resources::SetRoot(oldRoot);
}

TEST(QVLog, NativeLinesEchoByLevelAndNoiseIsDropped) {
    struct Case {
        int level;
        const char* line;
        bool echoed;
        Engine::LogType type;
    };
    const Case cases[] = {
        {16, "decode error", true, Engine::LogType::Error},
        {8, "fatal", true, Engine::LogType::Error},
        {24, "late frame", true, Engine::LogType::Warning},
        {32, "stream info", true, Engine::LogType::Log},
        {32, "", false, Engine::LogType::Log},
        {32, "   ", false, Engine::LogType::Log},
        {16, "[libx264 @ 0x1] using cpu capabilities", false, Engine::LogType::Log},
    };
    for (const auto& c : cases) {
        LogCapture log;
        QVLog::OnLine(c.level, c.line);
        if (!c.echoed) {
            EXPECT_TRUE(log.lines.empty()) << c.line;
            continue;
        }
        ASSERT_EQ(log.lines.size(), 1u) << c.line;
        EXPECT_EQ(log.lines[0].text, std::string("[QVLog]") + c.line);
        EXPECT_EQ(log.lines[0].type, c.type) << c.line;
    }
}

TEST(QVOF, DefaultsAndFrameDifference) {
    OFParams p;
    EXPECT_FLOAT_EQ(p.Alpha, 0.01f);
    EXPECT_EQ(p.OuterFPIterations, 7);
    EXPECT_EQ(p.CGIterations, 15);
    EXPECT_FLOAT_EQ(p.Ratio, 0.5f);
    EXPECT_FLOAT_EQ(p.Smoothness, 0.1f);
    EXPECT_EQ(p.MinWidth, 36);
    EXPECT_EQ(p.InnerFPIterations, 1);
    EXPECT_EQ(p.Gaussian, 5);
    std::vector<std::uint8_t> black(4 * 4 * 3, 0), white(4 * 4 * 3, 255);
    EXPECT_FLOAT_EQ(QVOF::GetDiff(black.data(), black.data(), 4, 4), 0.0f);
    EXPECT_FLOAT_EQ(QVOF::GetDiff(black.data(), white.data(), 4, 4), 255.0f);
    EXPECT_LT(QVOF::GetDiff(nullptr, white.data(), 4, 4), 0.0f);
    QVRotoBrush::Init();
    EXPECT_FALSE(QVRotoBrush::Eval(nullptr));
    EXPECT_FALSE(QVRotoBrush::Learn(nullptr, nullptr, false));
}

TEST(QVUI, PickersHandThePathsOnThenMarkTheGalleryReturn) {
    std::vector<QVUI::PickRequest> asked;
    QVUI::SetPicker([&](const QVUI::PickRequest& r, QVUI::Picked done) {
        asked.push_back(r);
        done(r.media == EMedia::Video ? std::vector<std::string>{"/v/a.mp4", "/v/b.mp4"} : std::vector<std::string>{});
    });
    Engine::Prefs::SetInt("huawei_mediapicked", 0);
    int keyInCallback = -1;
    std::vector<std::string> got;
    QVUI::PickMedia(
        EMedia::Video,
        [&](std::vector<std::string> p) {
            got = p;
            keyInCallback = Engine::Prefs::GetInt("huawei_mediapicked");
        },
        true, true);
    EXPECT_EQ(got, (std::vector<std::string>{"/v/a.mp4", "/v/b.mp4"}));
    EXPECT_EQ(keyInCallback, 0) << "the key is written after the paths are handed on";
    EXPECT_EQ(Engine::Prefs::GetInt("huawei_mediapicked"), 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].multiple);
    EXPECT_EQ(asked[0].extensions, QVUI::Extensions(EMedia::Video));

    Engine::Prefs::SetInt("huawei_mediapicked", 0);
    bool cancelled = false;
    QVUI::PickMedia(
        EMedia::Audio, [&](std::vector<std::string> p) { cancelled = p.empty(); }, false, false);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(Engine::Prefs::GetInt("huawei_mediapicked"), 1) << "also written when nothing was picked";

    QVUI::PickCubeFile([](std::vector<std::string>) {});
    EXPECT_EQ(asked.back().title, "_select_files");
    EXPECT_EQ(asked.back().extensions, std::vector<std::string>{"cube"}) << "only look-up tables are listed";
    QVUI::PickZipFile([](std::vector<std::string>) {});
    EXPECT_EQ(asked.back().extensions, std::vector<std::string>{"zip"});

    QVUI::SetPicker(nullptr);
    bool called = false;
    QVUI::PickFontFile([&](std::vector<std::string> p) { called = p.empty(); });
    EXPECT_TRUE(called) << "without a platform picker the callback gets nothing";
}

TEST(QVUI, ImagesLoadBoundedAndTempFilesAreDeleted) {
    QvTest::TempDir dir;
    std::string png = dir.File("big.png");
    ASSERT_TRUE(QvTest::Ffmpeg("-f lavfi -i color=blue:s=200x100 -frames:v 1", png));
    std::shared_ptr<Engine::Texture2D> tex;
    ASSERT_TRUE(QVUI::LoadImageAtPath(png, 50, tex));
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->Width(), 50);
    EXPECT_EQ(tex->Height(), 25);
    auto kept = tex;
    EXPECT_FALSE(QVUI::LoadImageAtPath(dir.File("none.png"), 50, tex));
    EXPECT_EQ(tex, kept) << "a failed load leaves the texture alone";

    EXPECT_TRUE(QVUI::CheckDeleteTempFile(png));
    EXPECT_FALSE(std::filesystem::exists(png));
    EXPECT_FALSE(QVUI::CheckDeleteTempFile(png));
    EXPECT_FALSE(QVUI::CheckDeleteTempFile(dir.Path().string())) << "never a folder";
}
