#pragma once
// The MINI screen's strip for the main layer: thumbnails of its video (its image repeated, or
// the layer's thumbnail), a play indicator tapped or dragged to seek with the time under it, and
// for video and audio two trim handles that choose the kept range, which plays and is exported.
#include "engine/ui/EventHandlers.h"
#include "ui/kit/Widget.h"

#include <functional>
#include <memory>
#include <vector>

namespace Engine::UI {
class Image;
class Label;
class RawImage;
} // namespace Engine::UI
namespace Quorvel::Data {
class DataTimeLine;
}
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::UI {

class UIMINIPreview;

// One trim handle: a drag moves the kept start (Left) or end (Right).
class UIMINIPreviewTrim : public Widget {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    enum class EType { Left = 0, Right = 1 };
    EType Type = EType::Left;
    UIMINIPreview* Preview = nullptr;
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);
};

class UIMINIPreview : public Widget {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    static constexpr float Height = 100.0f;
    static constexpr float TrimIconWidth = 24.0f; // canvas units

    static UIMINIPreview* Create(Engine::SceneObject* parent);

    Engine::SceneObject* PreviewGroup = nullptr; // the thumbnails' strip, inset by the bars
    Engine::UI::Image* Indicator = nullptr;
    Engine::UI::Label* Time = nullptr;
    UIMINIPreviewTrim* TrimLeftHandle = nullptr;
    UIMINIPreviewTrim* TrimRightHandle = nullptr;
    Engine::UI::Image* ShadeLeft = nullptr;
    Engine::UI::Image* ShadeRight = nullptr;
    Engine::UI::Image* Outline = nullptr;
    // The MINI screen's seek (fraction of the main layer's duration).
    std::function<void(float)> Seek;
    // Called after every trim (the screen moves the keys).
    std::function<void()> Trimmed;

    void Activate(const std::shared_ptr<Logic::Node>& node);
    void Deactivate();
    void ResetPreviews(float start, float end);
    void SetIndicatorPos(float p);
    void ShowTime(bool flag);
    void SeekToPos(glm::vec2 pos, bool dragging);
    void ReleasePreview();

    // Cover geometry in screen pixels: the bar width b and the strip's span.
    float Bar() const;
    float Pos2Preview(glm::vec2 pos, bool left) const;
    glm::vec2 Preview2Pos(float p, bool left) const;
    float TrimBarWidth() const;
    void TrimLeft(glm::vec2 pos);
    void TrimRight(glm::vec2 pos);
    void RefreshCover();
    // How strongly the trimmed look shows (0 untrimmed, 1 once 1 % is trimmed).
    float TrimmedLook() const { return look_; }
    int ThumbnailCount() const { return static_cast<int>(thumbs_.size()); }
    Engine::UI::RawImage* ThumbnailAt(int i) const { return thumbs_.at(static_cast<size_t>(i)); }
    // Thumbnails showing a picture.
    int ShownThumbnails() const;
    static int GetPreviewCount(float stripWidth, float stripHeight, float w, float h);
    const Data::DataTimeLine* OriTimeLine() const { return ori_.get(); }

    void OnPointerClick(Engine::UI::PointerEventData& e);
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);
    void Update() override;

private:
    void InitPreviewImages(int count, float thumbWidth);
    glm::vec2 StripBL() const;
    float StripWidth() const;

    std::shared_ptr<Logic::Node> node_;
    std::shared_ptr<Data::DataTimeLine> ori_;
    std::vector<Engine::UI::RawImage*> thumbs_;
    bool waitingThumbs_ = false;
    float look_ = 0.0f;
    float laidOutWidth_ = -1.0f;
};

} // namespace Quorvel::UI
