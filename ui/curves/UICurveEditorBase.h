#pragma once
// The common base of the two curve editors of the parameter editor panel: the edited parameter,
// its header row, the key segment under the play head, and the segment edits both share
// (pasting a copied segment shape, copying a shape to a vector's other channels).
#include "core/PlayerConfig.h"
#include "ui/kit/Widget.h"

#include <memory>
#include <vector>

namespace Quorvel::Data {
class AnimParam;
class GroupParam;
class PKeyFrame;
} // namespace Quorvel::Data

namespace Quorvel::UI {

class UIParamEditor;
class UIParamHeader;

class UICurveEditorBase : public Widget {
public:
    using KeyPtr = std::shared_ptr<Data::PKeyFrame>;
    using ParamPtr = std::shared_ptr<Data::AnimParam>;

    Engine::SceneObject* Parent = nullptr;            // container of the header row and the graph
    Engine::UI::RectTransform* CurveCanvas = nullptr; // the drawing area

    const ParamPtr& Param() const { return param_; }
    UIParamHeader* Header() const { return header_; }
    const KeyPtr& Cur() const { return cur_; }
    const KeyPtr& NextKey() const { return next_; }
    int ParamIndex() const { return paramIndex_; }
    bool IsOpen() const;

    virtual void RefreshView() {}
    virtual void Deactivate() {}
    virtual void Activate(const ParamPtr& param, UIParamEditor* owner) {}
    virtual void RefreshCurve() {}
    virtual void ResetCurve() {}
    virtual void RefreshText();
    virtual void RefreshKeyFrames() {}
    virtual void SortKeyFrames() {}
    virtual void ResetKeyFrames() {}
    virtual void SyncScroll() {}
    virtual void UpdateIndicatorPos(float p) {}
    virtual void ShowPlayIndicatorPos(bool active, float p) {}
    virtual void ClampControlPoints() {}

    // The segment under the play head (or the playback time) into Cur and NextKey; true when
    // its start key differs from the previous call's, and for fewer than two keys.
    bool GetCurrentKeys(bool playing);
    // Gives the segment cur..next the shape held in the editor context's curve clipboard.
    void PasteCurve(const KeyPtr& cur, const KeyPtr& next);
    // Copies the shape of cur..next on channel ParamIndex to the other channels of a linked vector
    // or to every channel of every point of a point set.
    void SynGroupKeys(const KeyPtr& cur, const KeyPtr& next);
    // The key list the segment is taken from.
    std::vector<KeyPtr> EditedKeys() const;

    // The editor's "..." menu at `icon`: switch to the `other` mode (entry `switchKey`), copy the
    // segment's curve, paste it onto the segment or onto every segment of the edited keys, each
    // paste one undoable edit.
    void OpenCurveMenu(Engine::SceneObject* icon, const std::string& switchKey, ECurveEditorMode other);

protected:
    // What each mode redraws after a paste (inside the edit): the segment's, one pair's of the
    // paste to all, and all of them.
    virtual void afterCurvePasted() {}
    virtual void afterPairPasted() {}
    virtual void afterCurvesPasted() {}
    // Builds the header row for the parameter under Parent (first child) and shows the status.
    void BuildHeader(UIParamEditor* owner, const char* editorKey);
    // Runs `change` as one undoable edit of the parameter.
    void Edit(const std::function<void()>& change);
    void RaiseKeyChanged();

    ParamPtr param_;
    UIParamHeader* header_ = nullptr;
    KeyPtr last_, cur_, next_;
    int paramIndex_ = 0;
    UIParamEditor* owner_ = nullptr;
};

} // namespace Quorvel::UI
