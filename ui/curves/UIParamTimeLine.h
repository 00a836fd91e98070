#pragma once
// The key strip of an animated parameter row: one marker per key, the play-head line and the
// playback marker, scrolled and zoomed with the time bar. A tap deselects, a drag draws a rubber
// band that selects the markers strictly inside it, and dragging selected markers moves their
// keys as one undoable edit with frame snapping. A collapsed row shows a thin preview.
#include "engine/ui/EventHandlers.h"
#include "ui/kit/Widget.h"
#include "ui/props/ParamEdit.h"

#include <memory>
#include <vector>

namespace Engine::UI {
class Image;
class RawImage;
} // namespace Engine::UI
namespace Quorvel::Data {
class AnimParam;
}

namespace Quorvel::UI {

class UIParamKey;

class UIParamTimeLine : public Widget {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    Engine::UI::RectTransform* Content = nullptr;
    Engine::UI::Image* Indicator = nullptr;
    Engine::UI::Image* PlayIndicator = nullptr;
    Engine::UI::Image* Bkg = nullptr;
    Engine::UI::Image* Band = nullptr; // the rubber band
    Engine::UI::Image* Text = nullptr; // hidden exactly in preview mode
    // The span of the parameter's layer on another layer's time axis: whole and kept part.
    Engine::UI::Image* Dark = nullptr;
    Engine::UI::Image* Highlight = nullptr;
    Engine::UI::RawImage* Waveform = nullptr; // an audio layer's volume strip shows its track

    static UIParamTimeLine* Create(Engine::SceneObject* parent);

    void Activate(const std::shared_ptr<Data::AnimParam>& param);
    const std::shared_ptr<Data::AnimParam>& Param() const { return param_; }
    const std::vector<UIParamKey*>& Markers() const { return dopeList_; }
    bool IsPreview() const;
    void SetPreview(bool flag);
    void SyncScroll();
    // Content width from the zoom and the given normalised scroll, then the markers re-placed.
    void ScrollTo(float normX);
    void UpdateIndicatorPos(float p);
    void ShowPlayIndicatorPos(bool active, float p);
    void ResetKeyFrames();
    void RefreshKeyFrames();
    void SortKeyFrames();
    void Select(UIParamKey* key);
    void BeginMove(glm::vec2 pos);
    void Move(glm::vec2 pos);
    void EndMove();
    void CheckHover();
    void RefreshRangeFrame();

    // A fraction of the parameter's layer to the strip position and back.
    float ToStrip(float p) const;
    float FromStrip(float q) const;
    float ContentWidth() const;

    void OnPointerDown(Engine::UI::PointerEventData& e);
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e) {}
    void OnEndDrag(Engine::UI::PointerEventData& e);
    void OnDisable() override;

private:
    void place(Engine::UI::RectTransform* r, float q);
    // Shows the track's waveform behind the markers when the strip is the audio volume's.
    void refreshWaveform(bool show);

    std::shared_ptr<Data::AnimParam> param_;
    std::vector<UIParamKey*> dopeList_;
    glm::vec2 startDragPos_{0.0f};
    glm::vec2 startMovePos_{0.0f};
    bool moving_ = false;
    ParamEdit edit_;
};

} // namespace Quorvel::UI
