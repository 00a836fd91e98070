/*
 * Shows two scope panels over the preview and fills them on the GPU from the node's UIRT. Activate
 * shows the panels and calls Refresh, which makes the buffers and targets on first use, runs both
 * passes through GBK and hands the results to the images. LateUpdate compares the shared thumbnail
 * count with the one Refresh stored, so a new draw leads to a new pass. Build has to run first,
 * since it makes the images and materials the passes use.
 */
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
#include "render/tasks/RTNode/RTNode.h"
#include "ui/kit/PressDrag.h"

namespace Quorvel::UI {

namespace {
// Anchors and pivot both sit at the top right corner, so top counts downwards from the parent's
// upper edge. The plate takes the clicks, while the returned image, inset by 3 on each side, lets
// them through.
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

void UIColorMonitor::Awake() {
    ComposePressDrag(this);
    UIViewTool::Awake();
}

void UIColorMonitor::Build() {
    HistogramImage = Scope(Owner(), "HistogramImage", {kHistogramW, kHistogramH}, 8);
    // Starts 116 below the top: the histogram ends at 8 + 100 = 108 and a gap of 8 follows.
    WaveformImage = Scope(Owner(), "WaveformImage", {kWaveform * 2, kWaveform}, 16 + kHistogramH);
    MatHistogram = Engine::Material::Create("Quorvel/UI/scopes");
    MatWaveform = Engine::Material::Create("Quorvel/UI/scopes");
}

void UIColorMonitor::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIViewTool::Activate(node, data, prop);
    // Show comes first, because Refresh leaves at once while the tool is off.
    Show(true);
    Refresh();
}

void UIColorMonitor::Refresh() {
    if (!node_ || !IsOn()) return;
    if (!histogramBuffer_) histogramBuffer_ = Engine::ComputeBuffer::Create(256, 16);
    if (!waveformBuffer_) waveformBuffer_ = Engine::ComputeBuffer::Create(4096, 16);
    if (!previewHistogram_) previewHistogram_ = Engine::RenderTexture::Create(200, 100);
    if (!previewWaveform_) previewWaveform_ = Engine::RenderTexture::Create(64, 64);
    const auto& source = node_->UIRT;
    // Leaving before the count is stored means LateUpdate tries again while the counts differ.
    if (!source) return;
    thumbnailsSeen_ = Renderer::RTNode::ThumbnailsDrawn();
    auto& gbk = GPU::GBK::Instance();
    gbk.RenderHistogram(source, previewHistogram_, histogramBuffer_, MatHistogram.get());
    gbk.RendeWaveform(source, previewWaveform_, waveformBuffer_, MatWaveform.get());
    if (HistogramImage) HistogramImage->texture = previewHistogram_;
    if (WaveformImage) WaveformImage->texture = previewWaveform_;
    Engine::UI::Canvas::MarkDirty();
}

void UIColorMonitor::LateUpdate() {
    if (node_ && IsOn() && Renderer::RTNode::ThumbnailsDrawn() != thumbnailsSeen_) Refresh();
}

void UIColorMonitor::Deactivate() { Show(false); }

void UIColorMonitor::OnClick() { Show(false); }

void UIColorMonitor::OnPointerClick(Engine::UI::PointerEventData& e) {
    e.Use();
    OnClick();
}

void UIColorMonitor::OnDestroy() {
    histogramBuffer_.reset();
    waveformBuffer_.reset();
    previewHistogram_.reset();
    previewWaveform_.reset();
}

void UIFaceDIY::Awake() {
    ComposePressDrag(this);
    UIViewTool::Awake();
}

} // namespace Quorvel::UI
