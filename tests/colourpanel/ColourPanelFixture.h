#pragma once
// The colour panels in the property panel over a project made in code, with a GL context for the
// graded pictures: a layer with one colour prop selected (its row expanded, its panel open), the
// editor's re-show hook showing the panel again from the data, and the prop's own pass drawn over
// a small grey ramp.
#include "propspanel/PanelFixture.h"

#include "core/Dispatcher.h"

#include "engine/gpu/RenderTexture.h"
#include "engine/gpu/Texture.h"
#include "engine/ui/UiLineRenderer.h"
#include "model/params/GroupParam.h"
#include "model/params/PList.h"
#include "render/IRenderProperty.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"
#include "ui/colour/MRWidget.h"
#include "ui/hooks/EditorEvents.h"
#include "ui/kit/UIpropEditor.h"

#include <cstdint>
#include <vector>

namespace QvTest {

class ColourPanelTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        // The panels' delayed steps run from the main dispatcher, as in the program.
        dispatcher = Engine::SceneObject::Create("Dispatcher")->AddComponent<Quorvel::Dispatcher>();
        Quorvel::Dispatcher::SetMain(dispatcher);
        gpu = SharedGfx() != nullptr;
        if (gpu) {
            Quorvel::Renderer::RenderManager::Start();
            Quorvel::Renderer::RenderManager::SetRenderSizeSource([](int& w, int& h) { w = h = 64; });
        }
        // The panel shows again after an edit, whether an operation or the panel made it.
        Quorvel::Ops::EditorHooks::Get().ResetUI = Quorvel::UI::EditorEvents::RaiseEdited;
        resetListener = Quorvel::UI::EditorEvents::Get().Edited.AddListener([this](const auto&, bool) {
            ++resets;
            if (layer) panel->Activate(layer, nullptr, true);
        });
    }
    void TearDown() override {
        Quorvel::UI::EditorEvents::Get().Edited.RemoveListener(resetListener);
        if (gpu) {
            Quorvel::Renderer::RenderManager::Stop();
            Quorvel::Renderer::RenderManager::SetRenderSizeSource(nullptr);
        }
        layer.reset();
        Quorvel::Dispatcher::SetMain(nullptr);
        if (dispatcher) Engine::SceneObject::DestroyImmediate(dispatcher->Owner());
        PanelTest::TearDown();
    }

    // A layer holding `prop`, selected with the prop's row open; the row's panel as `T`.
    template <class T>
    T* Open(const std::shared_ptr<Quorvel::Data::NData>& prop) {
        layer = Layer();
        layer->Props->push_back(prop);
        prop->OnFixRef(layer.get());
        row = SelectWithLastProp(layer);
        if (!row) return nullptr;
        row->SetExpanded(true);
        Settle(kDelays);
        return Panel<T>();
    }
    template <class T>
    T* Panel() {
        row = RowOf(layer->Props->back());
        return row ? dynamic_cast<T*>(row->editor_) : nullptr;
    }

    // The prop's pass over an 8-pixel grey ramp: one grey level (red) per pixel.
    std::vector<int> Graded(const std::shared_ptr<Quorvel::Data::NData>& prop) {
        const auto rgba = GradedRGBA(prop);
        std::vector<int> out;
        for (size_t i = 0; i < rgba.size(); i += 4) out.push_back(rgba[i]);
        return out;
    }
    // The same, every channel of every pixel.
    std::vector<int> GradedRGBA(const std::shared_ptr<Quorvel::Data::NData>& prop) {
        auto rp = std::dynamic_pointer_cast<Quorvel::Renderer::IRenderProperty>(prop);
        if (!gpu || !rp) return {};
        constexpr int n = 8;
        auto source = Engine::Texture2D::Create(n, 1, Engine::TextureFormat::RGBA8);
        for (int i = 0; i < n; ++i) {
            const auto v = static_cast<std::uint8_t>(i * 255 / (n - 1));
            const std::uint8_t px[4] = {v, v, v, 255};
            source->SetPixel32(i, 0, px);
        }
        source->Apply();
        auto pass = Quorvel::Renderer::RenderCommand::Create(rp->GetCommand(), rp);
        auto target = Engine::RenderTexture::Create(n, 1);
        Quorvel::Renderer::RenderManager::BeginRender();
        pass->Render(source, target);
        Quorvel::Renderer::RenderManager::EndRender();
        const auto bytes = target->ReadRGBA8();
        return std::vector<int>(bytes.begin(), bytes.end());
    }

    static glm::vec2 At(const Quorvel::UI::MRWidget* w, glm::vec2 uv) { return w->BL() + uv * w->Size(); }
    static glm::vec2 ScreenOf(const Engine::SceneObject* o) { return Engine::UI::UiHarness::CenterOf(o); }
    void Undo() {
        Quorvel::Ops::OPManager::Main().Undo();
        RunOps();
        Settle();
    }
    size_t UndoCount() const { return Quorvel::Ops::OPManager::Main().UndoCount(); }

    // Frames enough for the panels' delayed steps (the tag bar, the tiles).
    static constexpr int kDelays = 8;
    void Reshow() {
        panel->Activate(layer, nullptr, true);
        Settle(kDelays);
    }

    Quorvel::Dispatcher* dispatcher = nullptr;
    bool gpu = false;
    int resets = 0;
    int resetListener = 0;
    std::shared_ptr<Node> layer;
    UIPropItem* row = nullptr;
};

} // namespace QvTest
