// The UI toolkit on a canvas of 2,000 widgets (a scroll list of 400 rows, each a background,
// an icon, a label, a button and a toggle mark) at 1280 x 720: the time to lay the canvas out
// again after a change, the time to draw it into an offscreen target (the GPU work finished),
// and the draws per frame.
#include "bench/BenchMain.h"
#include "engine/app/Application.h"
#include "engine/gpu/GL.h"
#include "engine/gpu/GfxContext.h"
#include "engine/gpu/Graphics.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiRenderer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

using namespace Engine;
using namespace Engine::UI;

namespace {

constexpr int kRows = 400; // x 5 graphics = 2,000 widgets

GfxContext* Context() {
    static std::unique_ptr<GfxContext> ctx = GfxContext::CreateHeadless(false);
    return ctx.get();
}

std::string IconFile() {
    const auto path = std::filesystem::temp_directory_path() / "qv-ui-bench-icon.svg";
    std::ofstream(path) << "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24'>"
                           "<rect x='3' y='3' width='18' height='18' rx='4' fill='#8ab4f8'/></svg>";
    return path.string();
}

// Builds the canvas once per process; returns its list (the object layout changes touch).
SceneObject* Build() {
    static SceneObject* list = nullptr;
    if (list) return list;
    Application::SetScreenSize(1280, 720);
    SceneObject* canvas = CreateUiObject("Canvas", nullptr);
    canvas->AddComponent<Canvas>();
    const std::string icon = IconFile();
    // Rows in a grid of 4 columns, so that all of them are on screen and drawn.
    list = CreateUiObject("List", canvas);
    RectOf(list)->StretchToParent();
    auto* grid = list->AddComponent<GridLayoutGroup>();
    grid->cellSize = {316, 7};
    grid->spacing = {4, 0.2f};
    grid->constraintCount = 4;
    for (int i = 0; i < kRows; ++i) {
        SceneObject* row = CreateUiObject("Row " + std::to_string(i), list);
        row->AddComponent<Image>()->color = {0.18f, 0.19f, 0.22f, 1};
        auto* h = row->AddComponent<HorizontalLayoutGroup>();
        h->spacing = 4;
        h->childForceExpandWidth = false;
        Image* img = UiControls::CreateImage(row, "Icon", glm::vec4(1));
        img->SetIcon(icon);
        img->Owner()->AddComponent<LayoutElement>()->preferredWidth = 7;
        Label* l = UiControls::CreateLabel(row, "Name", "Layer " + std::to_string(i), 6);
        l->Owner()->AddComponent<LayoutElement>()->flexibleWidth = 1;
        Button* b = UiControls::CreateButton(row, "Eye", "on");
        b->Owner()->AddComponent<LayoutElement>()->preferredWidth = 30;
        Image* mark = UiControls::CreateImage(row, "Mark", UiControls::Colors().accent);
        mark->Owner()->AddComponent<LayoutElement>()->preferredWidth = 7;
    }
    Canvas::ForceUpdateCanvases();
    return list;
}

void BM_UiLayout2000Widgets(benchmark::State& state) {
    SceneObject* list = Build();
    float w = 316;
    for (auto _ : state) {
        w = w == 316 ? 315 : 316; // a change that reaches every row
        list->GetComponent<GridLayoutGroup>()->cellSize.x = w;
        Canvas::MarkDirty();
        Canvas::ForceUpdateCanvases();
    }
    state.counters["widgets"] = kRows * 5;
}
BENCHMARK(BM_UiLayout2000Widgets)->Unit(benchmark::kMillisecond);

void BM_UiDraw2000Widgets(benchmark::State& state) {
    if (!Context()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    Build();
    auto rt = RenderTexture::Create(1280, 720);
    for (auto _ : state) {
        Graphics::SetRenderTarget(rt);
        Graphics::ClearRenderTarget(false, true, glm::vec4(0, 0, 0, 1));
        UiRenderer::RenderCanvases(rt, 1280, 720);
        glFinish();
    }
    state.counters["draws_per_frame"] = UiRenderer::LastStats().draws;
    state.counters["quads"] = UiRenderer::LastStats().quads;
}
BENCHMARK(BM_UiDraw2000Widgets)->Unit(benchmark::kMillisecond);

} // namespace

QV_BENCHMARK_MAIN();
