// Preview frame time of a 10-layer project (ten placed, turned, partly transparent fills, three
// with blend modes) while playing, at 1280 x 720 and at preview 50 %, beside a floor frame
// measured in the same run: a clear plus ten blended quads of the layers' placements (what the
// picture needs at the least). Counters: frame_ms, floor_ms, floor_ratio (frame / floor),
// floor_cpu_ms and cpu_ratio (the same in CPU time of every thread, steadier on a busy machine), draws
// (GPU draws per frame), barriers (texture barriers per frame: on a software rasterizer each one
// finishes the whole scene), cpu_ms (the CPU time of every thread per frame, the rasterizer's
// included: the frame's work, which a busy machine stretches far less than frame_ms). BM_EditFrame10Layers is the same
// frame while editing (thumbnails kept); BM_PreviewFrameFractureAndParticles adds a fractured layer, a layer with
// running raindrops and a particle emitter (counter particles: the live particles drawn).
// In BM_PreviewFrame10Layers, BM_EditFrame10Layers and BM_PreviewFrame3DScene the ten layers turn by a
// degree over their length, so that no frame is the one before it (a draw that would put back what its
// target holds is left out: counter kept, the draws left out per frame).
#include "bench/BenchMain.h"
#include "bench/ProcessCpu.h"
#include "model/OpenProject.h"
#include "engine/gpu/GL.h"
#include "engine/gpu/GfxContext.h"
#include "engine/gpu/Graphics.h"
#include "engine/gpu/Shader.h"
#include "model/nodes/Data3DSettings.h"
#include "model/nodes/DataTransform.h"
#include "model/params/GroupParam.h"
#include "model/nodes/NodeGroup.h"
#include "model/playback/FetchManager.h"
#include "props/effects/DataEffect.h"
#include "props/mesh/DataFracture.h"
#include "props/models/DataParticulate.h"
#include "props/models/ViewParticulate.h"
#include "render/tasks/LayerBounds/LayerBounds.h"

#include "bench/TenLayerProject.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>

using namespace Quorvel;

namespace {
Engine::GfxContext* Context() {
    static std::unique_ptr<Engine::GfxContext> ctx = Engine::GfxContext::CreateHeadless(false);
    return ctx.get();
}

// The open project's preview, playing or still: a played frame takes no thumbnails.
std::shared_ptr<Logic::FetchManager> PreviewPlaying(bool playing) {
    auto preview = std::make_shared<Logic::FetchManager>();
    Quorvel::OpenProject::Current().FetchMgr = preview;
    if (playing) preview->Play();
    return preview;
}

using QvBench::ProcessCpu;

// Keys every fill's turn from where it stands to one degree on over its length: every frame's
// placements differ from the last ones, and the layers' bounds stay as the floor's.
void TurnFillsByADegree(Logic::Node& n) {
    for (const auto& c : n.Children()) {
        TurnFillsByADegree(*c);
        auto t = c->Transform();
        if (!t || !std::dynamic_pointer_cast<Logic::NodeFill>(c)) continue;
        const float from = t->Rot()->Eval(0.0f);
        t->Rot()->ForceAddKeyFrame(0.0f)->SetY(from);
        t->Rot()->ForceAddKeyFrame(1.0f)->SetY(from + 1.0f);
    }
}

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// One floor frame: a clear, then each layer's picture placed and alpha-blended over its bounds.
// Its wall time; `cpu`, the CPU time of every thread.
double FloorFrameSeconds(int w, int h, int reps, double& cpu) {
    static const char* kQuad = R"(#pass 0
#state blend SrcAlpha OneMinusSrcAlpha One OneMinusSrcAlpha
#fragment
uniform sampler2D _MainTex;
uniform mat4 _trans_mat;
uniform vec4 _viewport_ratio;
uniform float _alpha;
void main() {
    vec2 r = _viewport_ratio.xy;
    vec2 uv = (_trans_mat * vec4((v_uv - 0.5) * r, 0.0, 1.0)).xy / r + 0.5;
    if (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) discard;
    vec4 c = texture(_MainTex, uv);
    qv_FragColor = vec4(c.rgb, c.a * _alpha);
}
)";
    static auto shader = Engine::Shader::FromSource("Bench/floor_quad", kQuad);
    auto target = Engine::RenderTexture::Create(w, h);
    auto picture = Engine::RenderTexture::Create(w, h);
    Engine::Graphics::SetRenderTarget(picture);
    Engine::Graphics::ClearRenderTarget(false, true, glm::vec4(0.4f, 0.7f, 0.5f, 1.0f));
    const glm::vec2 ratio(static_cast<float>(w) / h, 1.0f);
    Engine::Material mat(shader);
    mat.SetVector("_viewport_ratio", glm::vec4(ratio, 0, 0));
    std::vector<std::pair<glm::mat4, Renderer::LayerBounds::Area>> quads;
    for (int i = 0; i < 10; ++i) {
        const auto p = Bench::TenLayerPlace(i);
        // Parent point to picture point: the inverse of scale, turn and move about the centre.
        glm::mat4 place(1.0f);
        place = glm::translate(place, glm::vec3((p.pos - 0.5f) * ratio, 0.0f));
        place = glm::rotate(place, glm::radians(p.rotation), glm::vec3(0, 0, 1));
        place = glm::scale(place, glm::vec3(p.scale, 1.0f));
        const glm::mat4 inv = glm::inverse(place);
        quads.emplace_back(inv, Renderer::LayerBounds::PlacedArea(inv, ratio, w, h));
    }
    glFinish();
    const double t0 = Now(), c0 = ProcessCpu();
    for (int k = 0; k < reps; ++k) {
        Engine::Graphics::SetRenderTarget(target);
        Engine::Graphics::ClearRenderTarget(false, true, glm::vec4(0.0f));
        for (int i = 0; i < 10; ++i) {
            mat.SetMatrix("_trans_mat", quads[static_cast<size_t>(i)].first);
            mat.SetFloat("_alpha", Bench::TenLayerPlace(i).opacity);
            Engine::Graphics::Blit(picture, target, &mat, 0, 0, 0, quads[static_cast<size_t>(i)].second);
        }
        glFinish();
    }
    cpu = (ProcessCpu() - c0) / reps;
    return (Now() - t0) / reps;
}

// `scene` (when given) adds to the built project and names what it added for the label.
void Frame10Layers(benchmark::State& state, bool playing,
                   const std::function<std::string(Logic::NodeGroup& root)>& scene = {}) {
    if (!Context()) {
        state.SkipWithError("no GL context");
        return;
    }
    const bool half = state.range(0) == 50;
    Renderer::RenderManager::Start();
    Bench::BuildTenLayerProject(0.0f, true, half);
    TurnFillsByADegree(*Quorvel::OpenProject::Current().Root);
    const std::string added = scene ? scene(*Quorvel::OpenProject::Current().Root) : std::string();
    if (scene) Logic::FrameDraw::PrepareTargets(false);
    auto preview = PreviewPlaying(playing);
    float t = 0.0f;
    double drawn = 0.0, cpu = 0.0;
    long long draws = 0, barriers = 0, kept = 0;
    Logic::FrameDraw::DrawRoot(t); // first frame: programs and targets
    glFinish();
    for (auto _ : state) {
        const long long before = Engine::Graphics::DrawCount(), barriersBefore = Engine::Graphics::TextureBarriers(),
                        keptBefore = Engine::Graphics::KeptDraws();
        const double t0 = Now(), c0 = ProcessCpu();
        Logic::FrameDraw::DrawRoot(t);
        glFinish();
        drawn += Now() - t0;
        cpu += ProcessCpu() - c0;
        draws = Engine::Graphics::DrawCount() - before;
        barriers = Engine::Graphics::TextureBarriers() - barriersBefore;
        kept = Engine::Graphics::KeptDraws() - keptBefore;
        t += 1.0f / 30.0f;
        if (t > 9.0f) t = 0.0f;
    }
    const int w = Quorvel::OpenProject::Current().Root->RT ? Quorvel::OpenProject::Current().Root->RT->Width() : 0,
              h = Quorvel::OpenProject::Current().Root->RT ? Quorvel::OpenProject::Current().Root->RT->Height() : 0;
    const double frame = drawn / static_cast<double>(state.iterations());
    double floorCpu = 0.0;
    const double floor = FloorFrameSeconds(w, h, 40, floorCpu);
    state.counters["frame_ms"] = frame * 1000.0;
    state.counters["floor_ms"] = floor * 1000.0;
    state.counters["floor_ratio"] = frame / floor;
    state.counters["draws"] = static_cast<double>(draws);
    state.counters["barriers"] = static_cast<double>(barriers);
    state.counters["kept"] = static_cast<double>(kept);
    state.counters["fps"] = 1.0 / frame;
    state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations()) * 1000.0;
    state.counters["floor_cpu_ms"] = floorCpu * 1000.0;
    state.counters["cpu_ratio"] = cpu / static_cast<double>(state.iterations()) / floorCpu;
    state.SetLabel(std::to_string(w) + "x" + std::to_string(h) + ", 10 layers" + added +
                   (playing ? ", playing" : ", editing"));
    Quorvel::OpenProject::Current().FetchMgr.reset();
    QvTest::ProjectTree::Close();
    Renderer::RenderManager::Stop();
}

// The 10-layer frame with three more layers on top: one broken by a fracture (40 shards drawn in
// the 3D scene at an evolution where they have flown apart), one with raindrops running down it
// (the effect's drop view: drops and trails into two targets, composited by the effect) and one
// emitting particles from a box (120 a second living 5 s, hearts coloured by the layer). With
// range(0) 2 the emitter alone over the ten layers keeps 10,000 particles alive (2,000 a second
// living 5 s, set past the rate slider's end); 3 is that at preview 50 %, 4 the same emitter
// alone in an empty project. Played frames draw the 3D scene as drafts (one sample). The simulation steps on the GPU
// once per frame; counter sim_ms is that step's share of frame_ms, cpu_ms the CPU time of every thread per frame (the
// software rasterizer's included: the frame's work, steadier than frame_ms on a busy machine).
void FrameFractureAndParticles(benchmark::State& state) {
    if (!Context()) {
        state.SkipWithError("no GL context");
        return;
    }
    Renderer::RenderManager::Start();
    const bool half = state.range(0) == 3;  // the editor's default preview resolution, 50 %
    const bool alone = state.range(0) == 4; // the particle layer alone in the project
    if (alone) Bench::OpenEmptyProject(false);
    else Bench::BuildTenLayerProject(0.0f, true, half);
    const bool all = state.range(0) == 0; // else the particle layer alone over the ten
    const bool many = state.range(0) >= 2;
    auto root = Quorvel::OpenProject::Current().Root;
    std::shared_ptr<Data::DataFracture> fracture;
    if (all) {
        auto broken = Logic::Node::New<Logic::NodeFill>(Logic::NodeFill::kSolidColor,
                                                        Data::Color(0.9f, 0.4f, 0.2f, 1.0f));
        root->AddChild(broken);
        fracture = std::make_shared<Data::DataFracture>(broken.get());
        broken->Props->push_back(fracture);
        fracture->OnAddedOrRemoved(true);
        fracture->Get<Data::PFloat>("_evolution")->Set(1.5f, false, false);
        auto rainy = Logic::Node::New<Logic::NodeFill>(Logic::NodeFill::kSolidColor,
                                                       Data::Color(0.2f, 0.3f, 0.8f, 0.5f));
        root->AddChild(rainy);
        auto rain = std::make_shared<Data::DataEffect>("_Effect/_AssetStore/_Nature/_RainDrops", rainy.get());
        if (auto on = rain->Get<Data::AnimParam>("_trail/_enable_trail")) on->Set(1.0f, false);
        rainy->Props->push_back(rain);
        rain->OnAddedOrRemoved(true);
    }
    auto sparkly = Logic::Node::New<Logic::NodeFill>(Logic::NodeFill::kSolidColor, Data::Color(1.0f, 0.8f, 0.3f, 1.0f));
    root->AddChild(sparkly);
    auto particles = std::make_shared<Data::DataParticulate>(sparkly.get());
    particles->Get<Data::PEnum>("_emitter/_type")->Set(0.0f, false, false);
    particles->Get<Data::PEnum>("_shape")->Set(3.0f, false, false);
    particles->Get<Data::PFloat>("_emitter/_emit_rate")->Set(120.0f, false, false);
    particles->Get<Data::PFloat>("_turbulence/_amplitude")->Set(0.5f, false, false);
    if (many) {
        particles->Get<Data::PFloat>("_emitter/_max_particles")->Set(12000.0f, false, false);
        auto rate = particles->Get<Data::PFloat>("_emitter/_emit_rate");
        rate->Max = 2000.0f;
        rate->Set(2000.0f, false, false);
        particles->Get<Data::PFloat>("_emitter/_life_randomness")->Set(0.0f, false, false);
    }
    sparkly->Props->push_back(particles);
    particles->OnAddedOrRemoved(true);
    // The layers added here get their pictures' targets, as the editor gives a layer it adds.
    Logic::FrameDraw::PrepareTargets(false);
    auto preview = PreviewPlaying(true);
    float t = 5.0f; // the emitter at its steady count (rate x life)
    double drawn = 0.0, sim = 0.0, cpu = 0.0, slowest = 0.0;
    long long draws = 0;
    Logic::FrameDraw::DrawRoot(t); // first frame: programs, targets and the fracture's recording
    glFinish();
    for (auto _ : state) {
        const long long before = Engine::Graphics::DrawCount();
        const double t0 = Now(), c0 = ProcessCpu();
        // The simulation's step first, finished, so that its share of the frame shows.
        sparkly->CCurTime = t;
        if (auto* view = particles->View()) view->Update(t);
        glFinish();
        sim += Now() - t0;
        Logic::FrameDraw::DrawRoot(t);
        glFinish();
        drawn += Now() - t0;
        slowest = std::max(slowest, Now() - t0);
        cpu += ProcessCpu() - c0;
        draws = Engine::Graphics::DrawCount() - before;
        t += 1.0f / 30.0f;
        if (t > 9.0f) t = 5.0f;
    }
    const double frame = drawn / static_cast<double>(state.iterations());
    state.counters["frame_ms"] = frame * 1000.0;
    state.counters["slowest_ms"] = slowest * 1000.0;
    state.counters["draws"] = static_cast<double>(draws);
    state.counters["fps"] = 1.0 / frame;
    state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations()) * 1000.0;
    state.counters["sim_ms"] = sim / static_cast<double>(state.iterations()) * 1000.0;
    state.counters["shards"] = fracture ? static_cast<double>(fracture->Shards().size()) : 0.0;
    state.counters["particles"] = particles->View() ? static_cast<double>(particles->View()->ReadState().Live()) : 0.0;
    state.SetLabel(all     ? "1280x720, 10 layers + fracture + raindrops + particles, playing"
                   : half  ? "1280x720 at preview 50 %, 10 layers + 10,000 particles, playing"
                   : alone ? "1280x720, a particle layer of 10,000 particles alone, playing"
                   : many  ? "1280x720, 10 layers + 10,000 particles, playing"
                           : "1280x720, 10 layers + particles, playing");
    Quorvel::OpenProject::Current().FetchMgr.reset();
    QvTest::ProjectTree::Close();
    Renderer::RenderManager::Stop();
}

// One fracture rebuild (cells, shards, bodies and the 480-step recording) at "_physics/_detail"
// state.range(0): what a change of a physics setting costs.
void BM_FractureRebuild(benchmark::State& state) {
    Bench::BuildTenLayerProject(0.0f, false, false);
    auto layer = Logic::Node::New<Logic::NodeFill>(Logic::NodeFill::kSolidColor, Data::Color(1, 1, 1, 1));
    Quorvel::OpenProject::Current().Root->AddChild(layer);
    Data::DataFracture fracture(layer.get());
    fracture.Get<Data::PFloat>("_physics/_detail")->Set(static_cast<float>(state.range(0)), false, false);
    for (auto _ : state) fracture.Reset();
    state.counters["shards"] = static_cast<double>(fracture.Shards().size());
    QvTest::ProjectTree::Close();
}

void BM_PreviewFrame10Layers(benchmark::State& state) { Frame10Layers(state, true); }
// The ten layers with the last one in the 3D scene, and range(1): 0 nothing more, 1 the gradient
// sky, 2 the gradient sky and the lens flare.
void BM_PreviewFrame3DScene(benchmark::State& state) {
    const int look = static_cast<int>(state.range(1));
    Frame10Layers(state, true, [look](Logic::NodeGroup& root) {
        root.Children().back()->Transform()->Enable3D = true;
        auto settings = root.GetProp<Data::Data3DSettings>();
        if (look >= 1) {
            settings->GetParam("_skybox2/_enable")->Set(1.0f, false);
            settings->GetParam("_skybox2/_type")->Set(1.0f, false);
        }
        if (look >= 2) settings->GetParam("_lensflare/_enable")->Set(1.0f, false);
        return std::string(look == 0 ? ", one 3D" : look == 1 ? ", one 3D, gradient sky" : ", one 3D, sky and flare");
    });
}
void BM_PreviewFrameFractureAndParticles(benchmark::State& state) { FrameFractureAndParticles(state); }
void BM_EditFrame10Layers(benchmark::State& state) { Frame10Layers(state, false); }
} // namespace

// Argument: the preview resolution in percent.
BENCHMARK(BM_PreviewFrame10Layers)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EditFrame10Layers)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
// Arguments: the preview resolution in percent; the scene's look (see above).
BENCHMARK(BM_PreviewFrame3DScene)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({100, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Argument 0: fracture, raindrops and particles; 1: the particle layer alone; 2: it with 10,000
// live particles; 3: the same at the preview resolution a new project starts with (50 %); 4: the
// layer of 2 alone in an empty project. Every run draws the same 120 frames (5 s to 9 s of the
// emitter): how much of the picture the particles near the camera fill changes from frame to frame,
// so runs over different stretches of time would not compare.
BENCHMARK(BM_PreviewFrameFractureAndParticles)
    ->Iterations(120)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FractureRebuild)->Arg(4)->Arg(40)->Unit(benchmark::kMillisecond);
QV_BENCHMARK_MAIN();
