// Preview frames per second through the fetch manager for a 10-layer project at 1280 x 720:
// playback from an empty cache (each frame drawn, read back as RGB24 and parked in the
// frame-cache file) and playback of frames already cached (each loaded back from the file).
// The playback clock makes every frame due as soon as it is ready, so the figures are the
// preview's own throughput.
#include "model/ProjectConfig.h"
#include "core/Context.h"
#include "core/StringTable/StringTable.h"
#include "engine/gpu/GL.h"
#include "engine/gpu/GfxContext.h"
#include "engine/gpu/Texture.h"
#include "engine/log/Log.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/draw/FrameDraw.h"
#include "model/nodes/draw/NodeFill.h"
#include "model/params/ConstParams.h"
#include "model/params/GroupParam.h"
#include "model/params/PFloat.h"
#include "model/playback/FetchManager.h"
#include "model/playback/Playback.h"
#include "model/playback/PlaybackServices.h"
#include "model/playback/TexProxy.h"
#include "render/RenderManager.h"

#include "bench/TenLayerProject.h"

#include "bench/BenchMain.h"
#include <benchmark/benchmark.h>

#include <memory>

using namespace Quorvel;
using Logic::FetchManager;
using Logic::Node;
using Logic::NodeFill;
using Logic::NodeGroup;

namespace {

Engine::GfxContext* Gfx() {
    static std::unique_ptr<Engine::GfxContext> ctx = Engine::GfxContext::CreateHeadless(false);
    return ctx.get();
}

int gShown = 0;


struct Session {
    Session() {
        Engine::Log::SetEcho(false);
        Renderer::RenderManager::Start();
        Bench::BuildTenLayerProject(2.0f, false);
        Logic::Playback::Start();
        auto& s = Logic::PlaybackServices::Get();
        s.SetView = [](std::shared_ptr<Engine::Texture>) { ++gShown; };
        s.HasEditorView = [] { return true; };
        fm = OpenProject::Current().FetchMgr;
        fm->SetClock([this] { return fm->LastPlayTime() + 1.001 / ProjectConfig::Instance().FPS(); });
        OpenProject::Current().Context->Node = OpenProject::Current().Root;
        fm->SetNode(OpenProject::Current().Root);
    }
    ~Session() {
        Logic::Playback::Stop();
        Logic::PlaybackServices::Reset();
        QvTest::ProjectTree::Close();
        Renderer::RenderManager::Stop();
    }
    // Engine frames until one more frame was shown; playback restarts at the end.
    void ShowOne() {
        const int target = gShown + 1;
        while (gShown < target) {
            if (!fm->IsPlaying()) fm->Play();
            fm->Update();
        }
    }
    std::shared_ptr<FetchManager> fm;
};

void BM_PlaybackUncached(benchmark::State& state) {
    if (!Gfx()) {
        state.SkipWithError("no GL context");
        return;
    }
    Session session;
    // The first frames compile the programs and fill the pools: left out of the figure, which
    // otherwise is the first frame's alone (a benchmark stops at its first iteration when that
    // one outlasts the minimum time).
    for (int i = 0; i < 3; ++i) session.ShowOne();
    session.fm->Clear();
    OpenProject::Current().Root->LocalTime = 0.0f;
    for (auto _ : state) {
        // Past the end every frame is cached: start over from an empty cache.
        if (Logic::TexProxy::WritedIndex >= 58) {
            state.PauseTiming();
            session.fm->Clear();
            OpenProject::Current().Root->LocalTime = 0.0f;
            state.ResumeTiming();
        }
        session.ShowOne();
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel("1280x720, 10 layers, drawn and parked");
}

void BM_PlaybackCached(benchmark::State& state) {
    if (!Gfx()) {
        state.SkipWithError("no GL context");
        return;
    }
    Session session;
    session.fm->Play();
    while (session.fm->IsPlaying()) session.fm->Update(); // fills the cache once
    for (auto _ : state) {
        session.ShowOne();
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel("1280x720, 10 layers, shown from the frame cache");
}

} // namespace

BENCHMARK(BM_PlaybackUncached)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_PlaybackCached)->Unit(benchmark::kMillisecond)->UseRealTime();
QV_BENCHMARK_MAIN();
