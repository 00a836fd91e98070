#pragma once
// The parameter editor panel: shows one editor of one animated parameter (the full or the simple
// curve editor, the band / wiggle editor or the expression editor) in place of the property
// panel, and passes the property panel's play-head, scroll, text and key refreshes to it.
#include "engine/scene/Handle.h"
#include "ui/kit/Widget.h"

#include <functional>
#include <memory>
#include <vector>

namespace Engine {
class Tween;
}

namespace Quorvel {
class Context;
enum class EUIState : int;
} // namespace Quorvel
namespace Quorvel::Data {
class AnimParam;
}
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::UI {

class UICurveEditor;
class UICurveEditorSimple;
class UICurveEditorBase;
class UIExpressionEditor;
class UIInfluencerEditor;
class UIParamHeader;

class UIParamEditor : public Widget {
public:
    UICurveEditor* _CurveEditor = nullptr;
    UICurveEditorSimple* _CurveEditorSimple = nullptr;
    UIInfluencerEditor* InfluencerEditor = nullptr;
    UIExpressionEditor* ExpressionEditor = nullptr;
    UIParamHeader* ParamItem = nullptr;
    // Handed by the editor root as it builds its regions: the property panel's region, hidden
    // while the panel covers it; the node strip's, faded while it slides in; and the editor's
    // re-show of the panels once the selection from before the opening is back.
    Engine::Handle<Engine::SceneObject> PropRegion;
    Engine::Handle<Engine::SceneObject> NodeStrip;
    std::function<void(const std::shared_ptr<Context>&)> ShowAgain;

    // Builds the panel (hidden) stretched over `parent`; the one instance of the editor.
    static UIParamEditor* Create(Engine::SceneObject* parent);
    static UIParamEditor* Instance();
    static bool IsShown();

    // The curve editor the "CurveEditorMode" setting names (the simple one by default).
    UICurveEditorBase* CurveEditor() const;
    const std::shared_ptr<Data::AnimParam>& Param() const { return param_; }
    EUIState CurType() const { return curType_; }

    void Activate(EUIState type, const std::shared_ptr<Data::AnimParam>& param, bool doAnim);
    void Deactivate(bool doAnim, bool force);
    bool DeactivateEditor();
    // A layer selection or the property panel showing a prop closes the panel without the rest of
    // Deactivate (no restore, no highlight).
    void CloseForSelection();
    void OnLayoutChanged();

    void RefreshText();
    void RefreshKeyFrames();
    void SortKeyFrames();
    void ResetKeyFrames();
    void UpdateIndicatorPos(float p);
    void ShowPlayIndicatorPos(bool active, float p);
    void SyncScroll();

    void OnDestroy() override;

    // A drag inside the panel is one edit whose operation finishes, and re-shows the editor,
    // while the drag still runs: such a re-show on the same editor and parameter only refreshes.
    static void BeginGesture();
    static void EndGesture();

private:
    // The slides over the property panel (UIParamEditorSlide.cpp).
    void slideIn(bool doAnim);
    void slideOut(bool doAnim);
    void finishClose();
    void killSlides();
    float restX();
    void moveTo(float offset); // horizontal offset from the rest place
    static void SetNodeStripAlpha(float a);
    static void SetPropListX(float x);

    void layoutEditors();
    static void SelectNow(const std::shared_ptr<Context>& ctx);
    static void ShowPropPanel(bool show);

    std::shared_ptr<Data::AnimParam> param_;
    EUIState curType_{};
    // Selects again what was selected before the opening that chose a clip's layer.
    void restoreSelection();
    std::shared_ptr<Context> prevContext_;
    bool nodeChanged_ = false;
    std::weak_ptr<Logic::Node> selectedByOpening_; // the clip's layer the opening selected
    bool selecting_ = false;                       // its own selection of the edited clip keeps it open
    bool closing_ = false;                         // sliding out: already closed for everyone else
    float restX_ = 0.0f;                           // the layout's horizontal place for the panel
    std::vector<std::shared_ptr<Engine::Tween>> slides_;
};

} // namespace Quorvel::UI
