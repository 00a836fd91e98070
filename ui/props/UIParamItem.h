#pragma once
// The base of every parameter row of the property panel: a label, a background, the row's value
// controls and the highlight flash, plus the refresh operations through which the property
// panel, the parameter editor and the canvas tools drive every row without knowing its kind.
// Rows are pooled: Activate binds a row to a parameter each time it is built and the row keeps
// nothing of an earlier binding; the only lasting state is the parameter's own Expanded flag.
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "ui/kit/GroupItem.h"

#include <functional>
#include <memory>
#include <vector>

namespace Quorvel::Data {
class BaseParam;
}

namespace Quorvel::UI {

class UIParam;
class UIParamItem;
class UIPropItem;

// A row that holds rows of its own (the list row and the path block).
class UIListInterface {
public:
    virtual ~UIListInterface() = default;
    virtual void Refresh() {}
    virtual std::vector<UIParamItem*> ListParams() { return {}; }
    virtual bool ListExpanded() { return false; }
};

class UIParamItem : public GroupItem {
public:
    enum class EHighlight { Info = 0, Warning = 1 };
    using ParamPtr = std::shared_ptr<Data::BaseParam>;

    Engine::UI::Image* Bkg = nullptr;
    ParamPtr Param;
    Engine::UI::Label* Label = nullptr;
    glm::vec4 HighlightInfo = HighlightColorOf(EHighlight::Info);
    glm::vec4 HighlightWarning = HighlightColorOf(EHighlight::Warning);
    std::vector<UIParam*> UIParams;
    int UIIndex = 0;
    UIListInterface* List = nullptr;
    std::function<void()> OnExpandCB;

    UIPropItem* PropRow() const { return prop_; }

    virtual bool Expanded() const;
    virtual void SetExpanded(bool flag);
    virtual void OnPooled() {}
    virtual void Activate(ParamPtr param, UIPropItem* prop, bool forcesync);
    virtual void Expand(bool flag) {}
    virtual float GetHeight() { return 50; }
    // A row counts its own height in its list, shown or not yet drawn.
    float GetLayoutHeight() override { return GetHeight(); }
    virtual void Highlight(bool flag, bool recenter = false, float fade = -1, float delay = 0,
                           EHighlight type = EHighlight::Info);
    virtual void UpdateIndicatorPos(float p) {}
    virtual void ShowPlayIndicatorPos(bool active, float p) {}
    virtual void SyncScroll(glm::vec2 normPos) {}
    virtual void ResetKeyFrames() {}
    virtual void RefreshKeyFrames() {}
    virtual void SortKeyFrames() {}
    virtual void RefreshText() {}
    // After an edit that kept the panel's rows: shows the parameter's current state without
    // building anything; the row does only the work its parameter's change needs.
    virtual void RefreshInPlace() { RefreshText(); }

    // Bound to the row's expand area: toggles the parameter's expansion.
    void OnExpand();
    // Scrolls the property panel so that the row is in view.
    void CenterOnMe();
    // The row's rectangle takes `height`.
    void SetHeight(float height);
    // The row takes GetHeight() and its list lays out again this frame.
    void HeightChanged();
    // The background of the row at rest: its level by kind and state, times the brightness.
    glm::vec4 RestingColor() const;
    static glm::vec4 RestingColorOf(const Data::BaseParam* param, bool expanded, bool list);
    static glm::vec4 HighlightColorOf(EHighlight type);
    // A background flash: `on` now (or `rest` when not `flag`), then with `fade` > 0 a fade back
    // to `rest` after `delay`, replacing the tween kept in `tween`.
    static void FlashBkg(Engine::UI::Image* bkg, Engine::Tween::Ptr& tween, bool flag, float fade, float delay,
                         const glm::vec4& on, const glm::vec4& rest);

    // The value controls `param` needs, taken from the pool under `group`, bound to `owner`;
    // the number, colour, text, choice and switch controls are appended to `uiParams`.
    static void CreateParam(UIParamItem* owner, const ParamPtr& param, Engine::SceneObject* group,
                            std::vector<UIParam*>& uiParams, bool forceSync = false);

    void OnRelease() override;

protected:
    // The highlight colour now (or the resting colour `rest`), centring late in the frame, and a
    // fade back to `rest` over `fade` seconds after `delay`.
    void Flash(bool flag, bool recenter, float fade, float delay, EHighlight type, const glm::vec4& rest);
    // A row that holds rows of its own (`list` is this row): a pooled row of template `path`
    // under `group` showing `param`, and the return of such rows to the pool.
    UIParamItem* makeSubRow(const char* path, Engine::SceneObject* group, UIListInterface* list, const ParamPtr& param);
    static void releaseSubRows(std::vector<UIParamItem*>& rows);

    UIPropItem* prop_ = nullptr;
    Engine::Tween::Ptr tweener_;
};

} // namespace Quorvel::UI
