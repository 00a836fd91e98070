// The costs of the 3D model views and particles: seeking a busy particle system to 3 s from a
// restart and back to 1 s from its checkpoints; scrubbing a recorded break window (only the
// interpolation of 12 pieces, no simulation); one skinning bake of a 4096-vertex mesh on two bones.
#include "bench/BenchMain.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "props/models/DataViewModel.h"
#include "props/models/ParticleSystem.h"
#include "props/models/SkinnedModel.h"
#include "props/models/ViewModelBreakWindow.h"
#include "tests/support/ProjectTree.h"

#include <benchmark/benchmark.h>

using namespace Quorvel::Models;

namespace {
// Each benchmark does its setup before the timed loop, so that only the seek, the scrub or the
// bake is measured. Both particle benchmarks start from the same settings, which makes their times
// comparable. The break window view needs a fixed order: project tree open, template registered,
// object instantiated, data set, recording initialised, and only then times assigned.
ParticleSystem Busy() {
    ParticleSystem s;
    s.Settings.maxParticles = 5000;
    // Read as particles per second, 3 s emits 4500, which stays under the cap of 5000.
    s.Settings.rateOverTime = 1500;
    s.Settings.startLifetime = {1, 4};
    s.Settings.startSpeed = {0.2f, 1};
    s.Settings.noise = true;
    s.Settings.rotationOverLifetime = true;
    s.Settings.colorOverLifetime = true;
    return s;
}
} // namespace

static void BM_ParticleSeekTo3s(benchmark::State& state) {
    ParticleSystem s = Busy();
    for (auto _ : state) {
        s.Simulate(3.0f, true);
        benchmark::DoNotOptimize(s.Particles().data());
    }
    state.counters["particles"] = static_cast<double>(s.Particles().size());
}
BENCHMARK(BM_ParticleSeekTo3s)->Unit(benchmark::kMillisecond);

static void BM_ParticleSeekBackFromCheckpoint(benchmark::State& state) {
    ParticleSystem s = Busy();
    // Runs ahead first, so that both targets in the loop lie behind the furthest time simulated.
    s.SimulateTo(10.0);
    bool back = true;
    for (auto _ : state) {
        // The target alternates so that no pass asks for the time it is already at: 10 to 1.0,
        // then 1.5, then 1.0 again.
        s.SimulateTo(back ? 1.0 : 1.5);
        back = !back;
        benchmark::DoNotOptimize(s.Particles().data());
    }
}
BENCHMARK(BM_ParticleSeekBackFromCheckpoint)->Unit(benchmark::kMillisecond);

static void BM_BreakWindowScrub(benchmark::State& state) {
    auto root = QvTest::ProjectTree::Open();
    ViewModelBreakWindow::RegisterTemplate();
    auto* obj = Engine::Templates::Instantiate(ViewModelBreakWindow::kTemplate);
    auto* view = obj->GetComponent<ViewModelBreakWindow>();
    auto data = view->CreateData("view_model_breakwindow", root.get());
    view->SetData(root.get(), data);
    view->InitRecord();
    float t = 0;
    for (auto _ : state) {
        view->AssignRecord(t);
        // The wrap tests the time just shown, so about 4.03 s is still assigned before returning
        // to 0.
        t = t > 4.0f ? 0.0f : t + 0.0333f;
    }
    state.counters["recordings"] = view->Recordings();
    Engine::SceneObject::Destroy(obj);
    QvTest::ProjectTree::Close();
}
BENCHMARK(BM_BreakWindowScrub)->Unit(benchmark::kMicrosecond);

static void BM_SkinningBake4096(benchmark::State& state) {
    SkinnedModel model;
    model.nodes = {{"root", -1, glm::mat4(1.0f)}, {"bone", 0, glm::mat4(1.0f)}};
    SkinMesh mesh;
    for (int i = 0; i < 4096; ++i) {
        mesh.positions.emplace_back(static_cast<float>(i % 64) / 64.0f, static_cast<float>(i / 64) / 64.0f, 0.0f);
        mesh.normals.emplace_back(0, 0, 1);
        mesh.boneIds.emplace_back(0, 1, 0, 0);
        // The weights sum to 1 and blend along y: row 32 has y = 0.5, half from each bone.
        const float w = mesh.positions.back().y;
        mesh.weights.emplace_back(1 - w, w, 0, 0);
    }
    mesh.bones = {{0, glm::mat4(1.0f)}, {1, glm::mat4(1.0f)}};
    model.meshes.push_back(mesh);
    const auto pose = model.Pose(-1, 0.0f);
    std::vector<glm::vec3> p, n;
    for (auto _ : state) {
        model.Skin(0, pose, p, n);
        benchmark::DoNotOptimize(p.data());
    }
}
BENCHMARK(BM_SkinningBake4096)->Unit(benchmark::kMicrosecond);

QV_BENCHMARK_MAIN();
