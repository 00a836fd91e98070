#pragma once
// The template player's media slot editor: a strip for one media layer, the picked file of the
// same kind, and a window along the strip choosing which part of a longer video or audio fills
// the slot. Applying fits the layer to its slot and installs a copy of the file in the project.
#include "engine/ui/EventHandlers.h"
#include "mini/MediaFit.h"
#include "ui/kit/Widget.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine::UI {
class Image;
class RawImage;
class Label;
} // namespace Engine::UI
namespace Quorvel::Data {
class DataTimeLine;
class PKeyFrame;
} // namespace Quorvel::Data
namespace Quorvel::Logic {
class NodeMedia;
}

namespace Quorvel::UI {

struct TPAssetItemData;
class UITP;

class UIMediaReplaceItem : public Widget {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    static constexpr float Height = 110.0f;
    static UIMediaReplaceItem* Create(Engine::SceneObject* parent, UITP* tp);

    Engine::UI::Image* Strip = nullptr;
    Engine::UI::Image* Frame = nullptr; // the window
    Engine::UI::Image* DarkenLeft = nullptr;
    Engine::UI::Image* DarkenRight = nullptr;
    Engine::UI::Label* Duration = nullptr;
    Engine::UI::Label* TarStartTime = nullptr;
    UITP* TP = nullptr;

    void Activate(const std::shared_ptr<Logic::NodeMedia>& media, std::shared_ptr<TPAssetItemData> data,
                  std::function<void(const std::string&)> pickedCB, std::function<void()> modifiedCB);
    void ResetMedia(const std::string& path, bool resetFrame);
    // Fits the layer to its slot; with `setPath` installs the picked file.
    void Apply(bool setPath, bool autoStretch);
    void OnRepick();
    void RefreshState();
    void Dispose();

    const MINI::MediaWindow& Window() const { return window_; }
    void SetWindow(const MINI::MediaWindow& w);
    float FrameLeftTime() const { return window_.LeftTime(srcDuration_); }
    float FrameRightTime() const { return window_.RightTime(srcDuration_); }
    float SrcDuration() const { return srcDuration_; }
    const std::string& PickedPath() const { return pickedPath_; }
    const std::shared_ptr<Logic::NodeMedia>& Media() const { return media_; }

    // The strip's pictures of the picked file, side by side along it (a video at evenly spread
    // times, an image in each), decoded by the player's background task.
    static constexpr float PreviewWidth = 100.0f;
    int PreviewCount() const { return static_cast<int>(previews_.size()); }
    Engine::UI::RawImage* PreviewAt(int i) const { return previews_.at(static_cast<size_t>(i)); }
    int ShownPreviews() const;
    std::size_t PreviewBytes() const;
    void ClearPreviews();
    void RefreshPreviews();
    void Update() override;

    void OnPointerClick(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);

private:
    void PlaceWindow();
    bool IsImage() const;

    std::shared_ptr<Logic::NodeMedia> media_;
    std::shared_ptr<TPAssetItemData> data_;
    std::shared_ptr<Data::DataTimeLine> tarTime_;
    float tarWpos_ = 0.0f, tarDuration_ = 0.0f, srcDuration_ = 0.0f;
    std::vector<std::shared_ptr<Data::PKeyFrame>> oriKeyFrames_;
    std::string pickedPath_, oriPath_;
    Engine::SceneObject* previewGroup_ = nullptr;
    std::vector<Engine::UI::RawImage*> previews_;
    std::vector<float> previewTimes_;
    std::vector<bool> previewPending_;
    MINI::MediaWindow window_;
    MINI::MediaWindow dragStart_;
    float dragStartX_ = 0.0f;
    bool dragged_ = false, shorter_ = false;
    std::function<void(const std::string&)> pickedCB_;
    std::function<void()> modifiedCB_;
};

} // namespace Quorvel::UI
