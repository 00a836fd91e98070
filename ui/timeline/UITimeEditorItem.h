#pragma once
// One clip row: a bar that shows a node's placement in time relative to the row's parent, with
// darkened trimmed-away ends and two trim handles. Dragging the bar moves the clip as one time
// edit, snapping an edge to the play head and to the other layers; a tap selects the clip, a
// double tap selects its layer, a long press starts reordering. The scrub line and the
// hierarchy preview use read-only rows (no editor, no input).
#include "engine/ui/EventHandlers.h"
#include "ui/kit/GroupItem.h"
#include "ui/timeline/TimeAxis.h"

#include <memory>
#include <vector>

namespace Engine::UI {
class Image;
class Label;
class RawImage;
class RectTransform;
} // namespace Engine::UI
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::UI {

class UIKeyMarks;
class UITimeEditor;
class UITimeLineTrim;

class UITimeEditorItem : public GroupItem,
                         public Engine::UI::IBeginDragHandler,
                         public Engine::UI::IDragHandler,
                         public Engine::UI::IEndDragHandler {
public:
    using NodePtr = std::shared_ptr<Logic::Node>;
    // The pooled row template (under "Prefab/UI/").
    static constexpr const char* Prefab = "Timeline/ClipRow";
    static void RegisterTemplate();

    NodePtr Node;
    Engine::UI::Image* Content = nullptr;
    Engine::UI::Image* DarkenLeft = nullptr;
    Engine::UI::Image* DarkenRight = nullptr;
    UITimeLineTrim* TrimLeft = nullptr;
    UITimeLineTrim* TrimRight = nullptr;
    Engine::UI::Image* Frame = nullptr;
    Engine::UI::Image* Bkg = nullptr;
    Engine::UI::Label* Name = nullptr;
    Engine::UI::Image* InReorder = nullptr;
    Engine::UI::RawImage* Waveform = nullptr;
    Engine::UI::Image* Icon = nullptr;
    UIKeyMarks* KeyMarks = nullptr;

    void Activate(UITimeEditor* editor, const NodePtr& node, const NodePtr& parent,
                  Engine::UI::RectTransform* container, bool editable, bool bottom);
    void RefreshHorizontal();
    void Select(bool flag) override;
    void Deactivate();
    void ResetKeyFrames();
    void RefreshKeyFrames();
    void GetNeighbors();
    bool Snap(float& tar, float len, float minDist);
    UITimeEditor* Editor() const { return editor_; }
    const NodePtr& Parent() const { return parent_; }
    bool IsGroup() const;
    bool IsTrimable() const;

    // Trimming and cutting, driven by the handles.
    float GetTimeByPos(float pos) const;
    float GetPosByTime(float time) const;
    void OnBeginTrim();
    void OnEndTrim();
    void OnTrimLeft(float pos, bool update);
    void OnTrimRight(float pos, bool update);
    void OnCutLeft();
    void OnCutRight();
    // Screen x of the bar's edges.
    float BarLeft() const;
    float BarRight() const;
    // Screen x to the bar's local x.
    float ToBarLocal(float screenX) const;

    void OnPointerUp(Engine::UI::PointerEventData& e) override;
    void OnPointerClick(Engine::UI::PointerEventData& e) override;
    void OnDoubleClicked() override;
    void OnLongPress() override;
    void ShowReorder(bool flag) override;
    void OnBeginDrag(Engine::UI::PointerEventData& e) override;
    void OnDrag(Engine::UI::PointerEventData& e) override;
    void OnEndDrag(Engine::UI::PointerEventData& e) override;
    void OnRelease() override;

    void ResetDoubleClick() { lastClickTime_ = 0; }
    void ClearDragged() { dragged_ = false; }

private:
    void trimRefresh();
    void forAncestors(bool begin) const;
    glm::vec2 startDragPos_{0.0f};
    float startTimePos_ = 0.0f;
    Engine::UI::RectTransform* container_ = nullptr;
    NodePtr parent_;
    UITimeEditor* editor_ = nullptr;
    std::vector<NodePtr> neighbors_;
    bool dragged_ = false;
    bool bottom_ = false;
    bool dragging_ = false;
};

} // namespace Quorvel::UI
