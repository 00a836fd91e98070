#pragma once
// A fresh project tree, media files made in a temporary folder (ffmpeg command line or written
// byte by byte), and the per-frame cache values the audio mix reads.
#include "support/ProjectTree.h"
#include "app/App.h"
#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "core/Context.h"
#include "core/StringTable/StringTable.h"
#include "media/QVAssetAudio.h"
#include "media/QVAssetImage.h"
#include "media/QVAssetVideo.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeServices.h"
#include "model/nodes/media/MediaLayerServices.h"
#include "model/nodes/media/MediaLayers.h"
#include "model/nodes/media/NodeMediaAudio.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace QvTest {

using namespace Quorvel::Logic;
namespace fs = std::filesystem;

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("qv-medialayer-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// `ffmpeg <args> <out>`; true when the file was written.
inline bool Ffmpeg(const std::string& args, const std::string& out) {
    std::string cmd = "ffmpeg -nostdin -y -loglevel error " + args + " '" + out + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0 && fs::exists(out);
}

// Output of a shell command (stdout), and its exit status.
inline std::string Shell(const std::string& cmd, int* status = nullptr) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), static_cast<int>(buf.size()), p)) out += buf.data();
    int rc = pclose(p);
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

// ffprobe's "key=value" lines for `entries` of `stream` (frames counted by decoding).
inline std::string Probe(const std::string& entries, const std::string& stream, const std::string& file) {
    return Shell("ffprobe -v error -count_frames -select_streams " + stream + " -show_entries stream=" + entries +
                 " -of default=noprint_wrappers=1 '" + file + "' 2>/dev/null");
}

// A 16-bit stereo WAV whose sample frame i holds (left(i), right(i)) as integers.
template <class L, class R>
void WriteWav(const std::string& path, int frames, L left, R right, int rate = 44100) {
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t data = static_cast<std::uint32_t>(frames) * 4;
    f.write("RIFF", 4);
    u32(36 + data);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate) * 4);
    u16(4);
    u16(16);
    f.write("data", 4);
    u32(data);
    for (int i = 0; i < frames; ++i) {
        std::int16_t l = static_cast<std::int16_t>(left(i)), r = static_cast<std::int16_t>(right(i));
        f.write(reinterpret_cast<const char*>(&l), 2);
        f.write(reinterpret_cast<const char*>(&r), 2);
    }
}

// Waits (bounded) until `done` holds.
template <class F>
bool WaitFor(F done, int ms = 10000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline std::shared_ptr<Quorvel::Native::QVAssetAudio> LoadedAudio(const std::string& path) {
    auto a = std::make_shared<Quorvel::Native::QVAssetAudio>();
    if (!a->Init(path)) return a;
    a->LoadAudio();
    WaitFor([&] { return !a->IsLoading(); });
    return a;
}

class MediaLayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        QvTest::UseEnglishStrings();
        MediaLayers::Install();
    }
    void SetUp() override {
        MediaLayerServices::Reset();
        root = QvTest::ProjectTree::Open();
    }
    void TearDown() override {
        QvTest::ProjectTree::Close();
        MediaLayerServices::Reset();
    }

    // The values the per-frame cache keeps on a layer for the audio mix.
    void CacheAudio(Node& n) {
        n.CTotalFrames = root->GetTotalFrame();
        n.CTotalDuration = root->GetTimeLineDuration();
        n.CTotalSamples = Quorvel::ProjectConfig::Instance().TotalSamples();
        n.CChannel = Quorvel::Config::AudioChannels;
    }

    std::shared_ptr<NodeGroup> root;
};

// A video asset with the facts a decoder would report, without a file.
inline std::shared_ptr<Quorvel::Native::QVAssetVideo> FakeVideo(int w, int h, float duration, int rotation = 0) {
    auto v = std::make_shared<Quorvel::Native::QVAssetVideo>(1.0f, nullptr);
    v->Width = w;
    v->Height = h;
    v->Duration = duration;
    v->Rotation = rotation;
    v->FPS = 30.0f;
    return v;
}

// One second of 64 x 64 grey frames at `rate`, frame k of brightness 8k, losslessly coded; empty
// when ffmpeg fails.
inline std::string GreyClip(const TempDir& dir, const std::string& rate) {
    std::string out = dir.File("clip_" + std::to_string(std::hash<std::string>{}(rate)) + ".mp4");
    bool ok = Ffmpeg("-f lavfi -i color=black:s=64x64:r=" + rate +
                         ":d=1 -vf \"geq=r='N*8':g='N*8':b='N*8'\" -c:v libx264 -qp 0 -pix_fmt yuv444p",
                     out);
    return ok ? out : "";
}

// A video layer of `file` under `parent`, its time line spanning the clip.
inline std::shared_ptr<NodeMediaVideo> VideoLayer(NodeGroup& parent, const std::string& file) {
    auto asset = std::make_shared<Quorvel::Native::QVAssetVideo>(1.0f, nullptr);
    EXPECT_TRUE(asset->Init(file));
    auto v = Node::New<NodeMediaVideo>(asset, nullptr);
    v->ResetTimeLineData();
    parent.AddChild(v);
    return v;
}

// An image layer of `file` under `parent` lasting `duration` seconds; none when the file does not open.
inline std::shared_ptr<NodeMediaImage> ImageLayer(NodeGroup& parent, const std::string& file, float duration) {
    auto asset = std::make_shared<Quorvel::Native::QVAssetImage>();
    if (!asset->Init(file)) return nullptr;
    auto img = Node::New<NodeMediaImage>(asset);
    img->TimeLine->Duration = img->TimeLine->End = duration;
    parent.AddChild(img);
    return img;
}

// The centre brightness of a 64 x 64 RGB24 picture.
inline int Centre(const std::uint8_t* rgb) { return rgb ? rgb[(32 * 64 + 32) * 3] : -1; }

// Fetches the layer at world time t as a frame request does and reads the decoder's brightness.
inline int FetchShown(NodeMediaVideo& v, float t) {
    v.Fetch(t);
    EXPECT_TRUE(WaitFor([&] { return !v.IsLoading(); }));
    return Centre(v.AssetVideo->dataPtr());
}

} // namespace QvTest
