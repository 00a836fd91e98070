#pragma once
// A project built in code for the preview tests: the output group with a small render target,
// a fresh root, and test layers whose loading and drawing the test controls. Layers draw a
// colour made from the frame they draw (world time x fps) into the output target, so a cached
// picture tells which frame it holds.
#include "support/ProjectTree.h"
#include "app/App.h"
#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "core/Context.h"
#include "core/LogCapture.h"
#include "core/StringTable/StringTable.h"
#include "engine/gpu/GfxContext.h"
#include "engine/gpu/Graphics.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/gpu/Texture.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeServices.h"
#include "model/params/ConstParams.h"
#include "model/playback/FetchManager.h"
#include "model/playback/Frame.h"
#include "model/playback/Playback.h"
#include "model/playback/PlaybackServices.h"
#include "model/playback/TexProxy.h"
#include "model/tracking/TrackingServices.h"
#include "render/GlobalCamera.h"
#include "support/Gpu.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace QvTest {

using Quorvel::Config;
using Quorvel::ProjectConfig;
using Quorvel::Logic::ENode;
using Quorvel::Logic::FetchManager;
using Quorvel::Logic::Frame;
using Quorvel::Logic::Node;
using Quorvel::Logic::NodeGroup;
using Quorvel::Logic::PlaybackServices;
using Quorvel::Logic::TexProxy;

using QvTest::SharedGfx;

// The red channel a layer draws for frame k (k wraps every 256 frames).
inline int FrameRed(int k) { return k % 256; }

// A layer whose decoders stay busy for `loadingFrames` IsLoading calls after each Fetch, and
// that records the times it is handed.
class TestLayer : public Node {
public:
    explicit TestLayer(ENode type = ENode::Normal) : Node(type) {}

    int loadingFrames = 0;
    bool interpolationReady = true;
    bool textureReady = true;
    std::vector<float> refreshTimes;
    int loadingLeft = 0;
    std::vector<float> fetchTimes, fetchedTimes, interpolationTimes, drawTimes;

    void Fetch(float wtime) override {
        fetchTimes.push_back(wtime);
        loadingLeft = loadingFrames;
    }
    bool IsLoading() override {
        if (loadingLeft <= 0) return false;
        --loadingLeft;
        return true;
    }
    bool RefreshNativeTex(float time) override {
        refreshTimes.push_back(time);
        return textureReady;
    }
    void OnFetched(float wtime) override { fetchedTimes.push_back(wtime); }
    bool TimeInterpolation(float time) override {
        interpolationTimes.push_back(time);
        return interpolationReady;
    }
    // Its draws hold a draft 3D scene (a sky), as played frames of a 3D project do.
    bool drafts = false;
    std::shared_ptr<Engine::RenderTexture> scene = Engine::RenderTexture::Create(4, 4);

    void Draw(float wtime, bool) override {
        drawTimes.push_back(wtime);
        if (drafts) {
            Quorvel::Renderer::Scene3DSettings sky;
            sky.skybox = sky.draft = true;
            Quorvel::Renderer::GlobalCamera::RenderLayers({}, sky, scene, 4, 4, false);
        }
        auto rt = Quorvel::OpenProject::Current().Output ? Quorvel::OpenProject::Current().Output->RT : nullptr;
        if (!rt) return;
        const int k = static_cast<int>(std::nearbyint(wtime * ProjectConfig::Instance().FPS()));
        Engine::Graphics::SetRenderTarget(rt);
        Engine::Graphics::ClearRenderTarget(false, true, glm::vec4(FrameRed(k) / 255.0f, 0.5f, 1.0f, 1.0f));
        Engine::Graphics::SetRenderTarget(nullptr);
    }
};

// Records what the preview asks of the editor around it.
struct ServiceLog {
    std::vector<std::shared_ptr<Engine::Texture>> shown;
    int errorDialogs = 0;
    int audioPlays = 0, audioStops = 0;
    bool tracking = false;
};

class PlaybackTestBase : public ::testing::Test {
protected:
    static constexpr int W = 16;
    static constexpr int H = 8;
    static constexpr std::int64_t S = W * H * 3;

    void SetUp() override {
        ASSERT_NE(SharedGfx(), nullptr) << "no headless GL context";
        Quorvel::Logic::NodeServices::Reset();
        PlaybackServices::Reset();
        auto& s = PlaybackServices::Get();
        s.SetView = [this](std::shared_ptr<Engine::Texture> t) { services.shown.push_back(std::move(t)); };
        s.HasEditorView = [] { return true; };
        s.ErrorDialog = [this](const std::string&, const std::string&, const std::string&) { ++services.errorDialogs; };
        s.PlayAudio = [this](Node&) { ++services.audioPlays; };
        s.StopAudio = [this] { ++services.audioStops; };
        s.Palette = [](int i) { return Quorvel::Data::Color(static_cast<float>(i), 0, 0, 1); };
        s.RefreshTool = [](float) {};
        s.ResetKeyFrames = [] {};
        s.ShowPlayIndicator = [](bool, float) {};
        s.SetIndicatorPos = [this](float p, bool) { indicator = p; };
        s.RefreshStatusStrip = [] {};
        s.ClearAudioBuffer = [] {};
        savedTracking_ = Quorvel::Logic::TrackingServices::Get();
        Quorvel::Logic::TrackingServices::Get().IsTracking = [this] { return services.tracking; };

        root = QvTest::ProjectTree::Open();
        Quorvel::OpenProject::Current().Output->RT = Engine::RenderTexture::Create(W, H);

        TexProxy::Init();
        TexProxy::Reset();
        fm = std::make_shared<FetchManager>();
        fm->SetClock([this] { return clock; });
        Quorvel::OpenProject::Current().FetchMgr = fm;
    }

    void TearDown() override {
        Quorvel::OpenProject::Current().FetchMgr.reset();
        fm.reset();
        TexProxy::Destroy();
        QvTest::ProjectTree::Close();
        PlaybackServices::Reset();
        Quorvel::Logic::TrackingServices::Get() = savedTracking_;
    }

    // A test layer under the root spanning [pos, pos + duration], selected and fetched.
    std::shared_ptr<TestLayer> AddLayer(float pos = 0.0f, float duration = 1.0f) {
        auto n = Node::New<TestLayer>();
        n->TimeLine->Pos = pos;
        n->TimeLine->Duration = duration;
        n->TimeLine->End = duration;
        root->AddChild(n);
        return n;
    }
    void Select(const std::shared_ptr<Node>& n) {
        Quorvel::OpenProject::Current().Context->Node = n;
        fm->SetNode(n);
    }
    // Puts the layer's play head on frame k (what the time bar does).
    static void PlaceAt(Node& n, int k) { n.LocalTime = static_cast<float>(k) / ProjectConfig::Instance().FPS(); }

    void SetSetting(const std::string& key, float v) {
        auto s = root->GetProp<Quorvel::Data::DataProjectSetting>();
        auto p = std::dynamic_pointer_cast<Quorvel::Data::ConstParam>(s->GetParam(key));
        ASSERT_TRUE(p) << key;
        p->Set(v, false);
        ProjectConfig::Instance().FPSCahced = -1.0f;
    }

    // Engine frames with the clock moving `step` seconds before each.
    void Run(int frames, double step) {
        for (int i = 0; i < frames; ++i) {
            clock += step;
            fm->Update();
        }
    }
    // Runs frames until the manager is idle again (at most `limit`); returns how many ran.
    int RunUntilIdle(double step, int limit = 1000) {
        int i = 0;
        do {
            clock += step;
            fm->Update();
            ++i;
        } while (fm->State() != "_None" && i < limit);
        return i;
    }

    static std::uintmax_t CacheFileSize() {
        std::error_code ec;
        auto size = std::filesystem::file_size(TexProxy::FilePath(), ec);
        return ec ? 0 : size;
    }
    static std::vector<std::uint8_t> ReadCacheFile() {
        std::vector<std::uint8_t> bytes(CacheFileSize());
        std::FILE* f = std::fopen(TexProxy::FilePath().c_str(), "rb");
        if (f) {
            size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
            bytes.resize(got);
            std::fclose(f);
        }
        return bytes;
    }

    std::shared_ptr<NodeGroup> root;
    std::shared_ptr<FetchManager> fm;
    double clock = 100.0;
    float indicator = -1.0f;
    ServiceLog services;
    Quorvel::Logic::TrackingServices savedTracking_;
};

// Makes every write that would grow a file past `bytes` fail, as a full disk does, while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lim = old_;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_{};
};

} // namespace QvTest
