#include "ui/tools/UIColorMonitor.h"

#include "engine/gpu/ComputeBuffer.h"
#include "engine/gpu/Material.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "model/nodes/Node.h"
#include "render/GBK.h"

namespace Quorvel::UI {

namespace {
Engine::UI::RawImage* Scope(Engine::SceneObject* parent, const char* name, glm::vec2 size, float top) {
    Engine::SceneObject* o = Engine::UI::CreateUiObject(name, parent);
    auto* r = Engine::UI::RectOf(o);
    r->SetAnchors({1, 1}, {1, 1});
    r->SetPivot({1, 1});
    r->SetSizeDelta(size);
    r->SetAnchoredPosition({-8, -top});
    // A dark plate under each scope, so its curves read over any picture.
    auto* plate = o->AddComponent<Engine::UI::Image>();
    plate->color = glm::vec4(0.05f, 0.05f, 0.06f, 0.75f);
    plate->raycastTarget = true;
    Engine::SceneObject* scope = Engine::UI::CreateUiObject("Scope", o);
    Engine::UI::RectOf(scope)->StretchToParent(glm::vec2(3.0f), glm::vec2(-3.0f));
    auto* img = scope->AddComponent<Engine::UI::RawImage>();
    img->color = glm::vec4(1.0f);
    img->raycastTarget = false;
    return img;
}
} // namespace

void UIColorMonitor::Build() {
    HistogramImage = Scope(Owner(), "HistogramImage", {kHistogramW, kHistogramH}, 8);
    WaveformImage = Scope(Owner(), "WaveformImage", {kWaveform * 2, kWaveform}, 16 + kHistogramH);
    MatHistogram = Engine::Material::Create("Quorvel/UI/scopes");
    MatWaveform = Engine::Material::Create("Quorvel/UI/scopes");
}

void UIColorMonitor::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIViewTool::Activate(node, data, prop);
    Show(true);
    Refresh();
}

void UIColorMonitor::Refresh() {
    if (!_node || !IsOn()) return;
    if (!_histogramBuffer) _histogramBuffer = Engine::ComputeBuffer::Create(256, 16);
    if (!_waveformBuffer) _waveformBuffer = Engine::ComputeBuffer::Create(4096, 16);
    if (!_previewHistogram) _previewHistogram = Engine::RenderTexture::Create(200, 100);
    if (!_previewWaveform) _previewWaveform = Engine::RenderTexture::Create(64, 64);
    const auto& source = _node->UIRT;
    if (!source) return;
    auto& gbk = GPU::GBK::Instance();
    gbk.RenderHistogram(source, _previewHistogram, _histogramBuffer, MatHistogram.get());
    gbk.RendeWaveform(source, _previewWaveform, _waveformBuffer, MatWaveform.get());
    if (HistogramImage) HistogramImage->texture = _previewHistogram;
    if (WaveformImage) WaveformImage->texture = _previewWaveform;
    Engine::UI::Canvas::MarkDirty();
}

void UIColorMonitor::Deactivate() { Show(false); }

void UIColorMonitor::OnClick() { Show(false); }

void UIColorMonitor::OnPointerClick(Engine::UI::PointerEventData& e) {
    e.Use();
    OnClick();
}

void UIColorMonitor::OnDestroy() {
    _histogramBuffer.reset();
    _waveformBuffer.reset();
    _previewHistogram.reset();
    _previewWaveform.reset();
}

} // namespace Quorvel::UI
