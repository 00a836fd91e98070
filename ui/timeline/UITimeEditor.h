#pragma once
// The clip editor under the time bar: one row per child of a group (the top layer first), or the
// node alone, as bars on the time bar's zoomed axis. Rows move, trim, cut and reorder (a long
// press); the more menu switches snapping and aligns the children; the markers show the current
// time and where a dragged edge snapped.
#include "engine/scene/Handle.h"
#include "ui/kit/GroupContainer.h"

#include <memory>

namespace Engine::UI {
class Image;
}
namespace Quorvel {
class Context;
}
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::UI {

class TimeScroll;
class UITimeEditorHeader;
class UITimeEditorHierarchyPreview;
class UITimeEditorItem;

class UITimeEditor : public GroupContainer {
public:
    using NodePtr = std::shared_ptr<Logic::Node>;
    static constexpr int MAX_COUNT = 4;
    static constexpr float HeaderHeight = 50.0f;
    enum class EAlign { Left, Sequential, Right };

    NodePtr Node;
    TimeScroll* Axis = nullptr;
    Engine::UI::Image* Indicator = nullptr;
    Engine::UI::Image* SnapIndicator = nullptr;
    Engine::UI::Image* PlayIndicator = nullptr;
    UITimeEditorHeader* Header = nullptr;
    Engine::UI::Image* Bkg = nullptr;
    bool Snap = true;

    // The editor root's clip editor (null without an editor or while its regions are rebuilt).
    static UITimeEditor* Instance();
    static UITimeEditor* Create(Engine::SceneObject* parent);

    void Activate(const NodePtr& node, const std::shared_ptr<Context>& context, bool resetSelectTimeNode);
    void Deactivate();
    void Layout();
    float GetHeight() const;
    // The least height that still shows the header and one clip row.
    static float MinHeight();
    void SyncScrollWithTimebar();
    void RefreshHorizontal();
    void UpdateIndicatorPos(float p);
    void ShowPlayIndicator(bool active, float p);
    void ShowSnapIndicator(float p, bool flag);
    void ShowSnapIndicatorByPos(float pos, bool flag);
    void ResetKeyFrames();
    void RefreshKeyFrames();
    UITimeEditorItem* FindItem(const Logic::Node* node) const;
    void ReCenter(GroupItem* item);
    void ShowHieraychyPreview(bool flag);
    void RefreshHierarchyPreview();
    // The overlay that shows a dragged clip among its siblings: this editor's own, made hidden
    // on the overlay canvas on first use (null without one) and gone with the editor.
    UITimeEditorHierarchyPreview* HierarchyPreview();
    void OnReordered(int oldIndex, int newIndex);
    // The group the more and duration menus act on.
    NodePtr MenuGroup() const;
    void OnClickMore();
    void OnClickDurationType();
    // Aligns the menu group's children with an overlap or stagger of p seconds, as one time edit.
    void Align(EAlign how, float p);

    // A row or one of its handles is being dragged: the rows must not be rebuilt under it.
    bool Busy() const { return busy_ > 0; }
    void SetBusy(bool flag) { busy_ += flag ? 1 : -1; }

    void OnDestroy() override;

private:
    int busy_ = 0;
    bool doHierarchyPreview_ = false;
    Engine::Handle<UITimeEditorHierarchyPreview> preview_;
    void place(Engine::UI::Image* marker, float p) const;
};

} // namespace Quorvel::UI
