#pragma once
// The segmentation point tool: taps on the preview add points on the object (or, in the negative
// mode, off it) for the frame shown, and the segmenter predicts the object's mask from them. The
// points have their own undo, redo and clear, apart from the editor's history, and belong to the
// frame they were clicked on: showing another frame drops them. The first tap, which encodes the
// frame, shows the busy mark for a few frames first. The handles are markers and take no drags.
#include "engine/ui/EventHandlers.h"
#include "ui/tools/UIViewTool.h"

#include <glm/vec2.hpp>

#include <array>
#include <memory>
#include <vector>

namespace Engine::UI {
class Image;
class Label;
} // namespace Engine::UI
namespace Quorvel::Data {
class DataAISAM2;
class DataTransform;
} // namespace Quorvel::Data

namespace Quorvel::UI {

class UIHandler;

class UISAM2 : public UIViewTool {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    enum class PointMode : int { Positive = 0, Negative = 1 };
    struct SamPoint {
        glm::vec2 NP{0.0f}; // normalised viewport space of the untransformed layer
        PointMode Mode = PointMode::Positive;
    };
    using Points = std::vector<SamPoint>;
    // Frames between the busy mark and the first annotation.
    static constexpr int kFirstAnnotateDelay = 10;

    std::array<Engine::UI::Image*, 2> Icons{}, Bkgs{};
    Engine::UI::Image* UndoIcon = nullptr;
    Engine::UI::Image* RedoIcon = nullptr;
    Engine::UI::Image* ClearIcon = nullptr;
    Engine::UI::Label* Tip = nullptr;
    Engine::SceneObject* Loading = nullptr;

    static void RegisterTemplates();
    void Build();
    void Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) override;
    void Refresh() override;
    void Deactivate() override;

    void OnClickBtn(int mode);
    void Undo();
    void Redo();
    void OnClearPoints();
    void DestroyHandlers();

    bool HasPoint() const { return !points_.empty(); }
    const Points& GetPoints() const { return points_; }
    const std::vector<UIHandler*>& Handlers() const { return handlers_; }
    PointMode CurPointMode() const { return curPointMode_; }
    bool LoadingShown() const;
    // A normalised viewport point as the segmenter takes it: the layer's picture spans 0..1,
    // origin at its top left.
    glm::vec2 ToImagePoint(glm::vec2 np) const;
    // Predicts the frame's mask from the points (also after undo and redo).
    void AnnotatePoints();

    void OnPointerDown(Engine::UI::PointerEventData& e);
    void OnPointerUp(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);

private:
    Data::DataAISAM2* Sam() const;
    Data::DataTransform* Transform() const;
    void AnnotateAt(glm::vec2 screen);
    void ResetHandlers();
    void RefreshRowEditor();
    void RedrawLayer();

    Points points_;
    std::vector<Points> undoStack_, redoStack_;
    std::vector<UIHandler*> handlers_;
    PointMode curPointMode_ = PointMode::Positive;
    bool dragged_ = false, zooming_ = false;
    std::weak_ptr<Data::NData> lastData_;
};

} // namespace Quorvel::UI
