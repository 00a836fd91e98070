#pragma once
// The easy curve editor: the one key segment under the play head drawn normalised (current key
// bottom-left, next key top-right) with buttons for the segment's kind and ease, two handles for
// a Bezier segment's tangents or a bounce / elastic shape, component tabs of an unlinked vector
// and a menu to copy and paste segment shapes. Every choice is one undoable edit.
#include "engine/ui/EventHandlers.h"
#include "ui/curves/UICurveEditorBase.h"
#include "ui/props/ParamEdit.h"

#include <array>
#include <vector>

namespace Engine::UI {
class Button;
class Image;
class Label;
class UiLineRenderer;
} // namespace Engine::UI

namespace Quorvel::UI {

class UICurveEditorSimple;
class UIParamKey;

class UICurveCPSimple : public Widget {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    void Init(UICurveEditorSimple* editor, int type);
    void SetActive(bool flag);
    void Draw();
    void Destroy();
    // Where the handle sits for the current segment.
    glm::vec2 Position() const;
    Engine::UI::UiLineRenderer* Line() const { return line_; }

    void OnPointerClick(Engine::UI::PointerEventData& e) { e.Use(); }
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);

private:
    Engine::UI::UiLineRenderer* line_ = nullptr;
    int type_ = 0;
    bool dragging_ = false;
    UICurveEditorSimple* editor_ = nullptr;
};

class UICurveEditorSimple : public UICurveEditorBase {
public:
    Engine::UI::Image* Indicator = nullptr;
    Engine::UI::Image* PlayIndicator = nullptr;
    Engine::SceneObject* MenuCurve = nullptr;
    Engine::UI::Label* AddKeyInfo = nullptr;
    std::vector<Engine::UI::Button*> MenuCurveOps; // linear, Bezier, quad, cubic, expo, back, bounce, elastic
    Engine::SceneObject* MenuEase = nullptr;
    std::vector<Engine::UI::Button*> MenuEaseOps; // in, out, in-out
    UICurveCPSimple* CP0 = nullptr;
    UICurveCPSimple* CP1 = nullptr;
    std::array<Engine::UI::Image*, 4> FrameSides{};
    glm::vec4 FrameColor{0.5f, 0.5f, 0.5f, 1.0f};
    Engine::UI::Button* MenuIcon = nullptr;
    std::array<Engine::UI::Button*, 3> ParamTabs{};
    std::array<Engine::UI::Image*, 3> ParamFrames{};
    Engine::UI::Label* TextL = nullptr;
    Engine::UI::Label* TextR = nullptr;
    Engine::SceneObject* LineRoot = nullptr;
    Engine::UI::UiLineRenderer* CurveLine = nullptr;
    Engine::UI::UiLineRenderer* SegLine = nullptr;
    float GridRatio = 0;

    static UICurveEditorSimple* Create(Engine::SceneObject* parent);

    void RefreshView() override { RefreshCurve(); }
    void Deactivate() override;
    void Activate(const ParamPtr& param, UIParamEditor* owner) override;
    void RefreshCurve() override;
    void ResetCurve() override;
    void RefreshKeyFrames() override;
    void SortKeyFrames() override;
    void ResetKeyFrames() override;
    void SyncScroll() override;
    void UpdateIndicatorPos(float p) override;
    void ShowPlayIndicatorPos(bool active, float p) override;

    void RefreshMenu();
    void RefreshParamMenu();
    void OnClickPramMenu(int idx);
    void OnClickMenuCurve(int index);
    void OnClickMenuEase(int index);
    void OnClickMainMenu();

protected:
    void afterCurvePasted() override;
    void afterPairPasted() override;
    void afterCurvesPasted() override;

public:
    void HighlightFrame(bool flag);
    void SyncPathCurve();
    UIParamKey* FindUIKey(const KeyPtr& key) const;

    // The curve area in screen pixels and the segment's time and value spans.
    glm::vec4 Area() const; // left, bottom, right, top
    float Dx() const;
    float Dy() const;
    bool HasSegment() const { return cur_ && next_; }
    // The open drag's snapshot is taken at its start; a drag is one undo step.
    void DragHandle(int type, glm::vec2 pos);

    void Update() override;

private:
    void afterShapeEdit();
    void destroyLines();
    int buildIn_ = -1;
    bool live_ = false;

public:
    // The edit that the drags of its handles step, one undo step each.
    ParamEdit& HandleEdit() { return edit_; }

private:
    ParamEdit edit_;
};

} // namespace Quorvel::UI
