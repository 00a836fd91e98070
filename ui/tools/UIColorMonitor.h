#pragma once
// Two small scopes over the preview while a colour prop's row is open: the RGB and luminance
// histogram and the waveform of the layer's thumbnail, computed on the GPU at every refresh so
// they follow edits, scrubbing and playback. A click on the scopes hides them until the row
// opens again. The face prop's tool slot shows nothing (the face panel edits it).
#include "engine/ui/EventHandlers.h"
#include "ui/tools/UIViewTool.h"

#include <cstdint>
#include <memory>

namespace Engine {
class ComputeBuffer;
class Material;
class RenderTexture;
} // namespace Engine
namespace Engine::UI {
class RawImage;
}

namespace Quorvel::UI {

class UIColorMonitor : public UIViewTool {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    static constexpr float kHistogramW = 200, kHistogramH = 100, kWaveform = 100;

    Engine::UI::RawImage* HistogramImage = nullptr;
    Engine::UI::RawImage* WaveformImage = nullptr;
    std::shared_ptr<Engine::Material> MatHistogram, MatWaveform;

    void Build();
    void Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) override;
    void Refresh() override;
    void Deactivate() override;
    void OnClick();
    void OnPointerClick(Engine::UI::PointerEventData& e);
    void LateUpdate() override;
    void OnDestroy() override;

    const std::shared_ptr<Engine::ComputeBuffer>& HistogramBuffer() const { return histogramBuffer_; }
    const std::shared_ptr<Engine::RenderTexture>& Histogram() const { return previewHistogram_; }
    const std::shared_ptr<Engine::RenderTexture>& Waveform() const { return previewWaveform_; }

private:
    std::shared_ptr<Engine::ComputeBuffer> histogramBuffer_, waveformBuffer_;
    std::shared_ptr<Engine::RenderTexture> previewHistogram_, previewWaveform_;
    // The thumbnail count at the last refresh: a refresh often comes before the draw that shows
    // an edit or an undo, or the edit's draw leaves the thumbnail for later.
    std::uint64_t thumbnailsSeen_ = 0;
};

class UIFaceDIY : public UIViewTool {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    void OnBeginDrag(Engine::UI::PointerEventData&) { dragged_ = true; }
    void OnDrag(Engine::UI::PointerEventData&) { dragged_ = true; }
    void OnEndDrag(Engine::UI::PointerEventData&) { dragged_ = false; }

private:
    bool dragged_ = false;
};

} // namespace Quorvel::UI
