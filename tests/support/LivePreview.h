#pragma once
// The open project's preview for tests that watch what an edit does to it: a real fetch manager
// on a clock of its own, installed as OpenProject FetchMgr over a small output target, whose
// frame cache a test fills by seeking a layer. Open the project tree first; the destructor takes
// the preview away again. Main thread; needs the headless GL context.
#include "engine/gpu/RenderTexture.h"
#include "model/OpenProject.h"
#include "model/ProjectConfig.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/playback/FetchManager.h"
#include "model/playback/Frame.h"
#include "model/playback/TexProxy.h"
#include "support/Gpu.h"

#include <gtest/gtest.h>

#include <memory>

namespace QvTest {

class LivePreview {
public:
    LivePreview() {
        EXPECT_NE(SharedGfx(), nullptr) << "no headless GL context";
        auto& project = Quorvel::OpenProject::Current();
        if (project.Output && !project.Output->RT) project.Output->RT = Engine::RenderTexture::Create(16, 8);
        Quorvel::Logic::TexProxy::Init();
        Quorvel::Logic::TexProxy::Reset();
        fm = std::make_shared<Quorvel::Logic::FetchManager>();
        fm->SetClock([this] { return clock_; });
        project.FetchMgr = fm;
    }
    ~LivePreview() {
        if (Quorvel::OpenProject::Current().FetchMgr == fm) Quorvel::OpenProject::Current().FetchMgr.reset();
        fm.reset();
        Quorvel::Logic::TexProxy::Destroy();
    }
    LivePreview(const LivePreview&) = delete;
    LivePreview& operator=(const LivePreview&) = delete;

    // Shows `layer` in the preview, seeks it to each of its first `frames` frames and steps the
    // preview until each picture is in the cache.
    void CacheFrames(const std::shared_ptr<Quorvel::Logic::Node>& layer, int frames) {
        const float fps = Quorvel::ProjectConfig::Instance().FPS();
        fm->SetNode(layer);
        for (int k = 0; k < frames; ++k) {
            layer->LocalTime = static_cast<float>(k) / fps;
            fm->DoSeek(layer, false, false);
            for (int i = 0; i < 3; ++i) Step();
        }
        EXPECT_GE(Cached(), static_cast<size_t>(frames)) << "the preview cached no picture";
    }
    size_t Cached() const { return fm->Cache().size(); }
    // Starts playback from the selected layer's time; it plays until something stops it.
    void Play() {
        fm->Play();
        EXPECT_TRUE(fm->IsPlaying());
    }
    bool Playing() const { return fm->IsPlaying(); }
    // One engine frame of the preview.
    void Step() {
        clock_ += 1.0 / 30.0;
        fm->Update();
    }

    std::shared_ptr<Quorvel::Logic::FetchManager> fm;

private:
    double clock_ = 100.0;
};

} // namespace QvTest
