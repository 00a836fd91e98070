#pragma once
// The row of the edited parameter at the top of every editor of the parameter editor panel: its
// name, one tappable value per component and its key strip. The property panel's own animated
// row takes this place once it can be built for an editor; the editors use only these calls.
#include "engine/tween/Tween.h"
#include "engine/ui/EventHandlers.h"
#include "ui/kit/Widget.h"
#include "ui/props/ParamEdit.h"

#include <functional>
#include <memory>
#include <vector>

namespace Engine::UI {
class Image;
class Label;
} // namespace Engine::UI
namespace Quorvel::Data {
class AnimParam;
}

namespace Quorvel::UI {

class UIParamEditor;
class UIParamTimeLine;

// One value of the header (the whole parameter, or one component of a vector). With a select
// callback a tap picks it; without one a tap steps a switch or a choice. A horizontal drag changes
// a number across its range in 400 units, as one undoable edit.
class UIHeaderValue : public Widget {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    static constexpr float DragSpan = 400.0f;

    std::shared_ptr<Data::AnimParam> Param;
    Engine::UI::Label* Text = nullptr;
    Engine::UI::Image* Bkg = nullptr;
    std::function<void(UIHeaderValue*)> OnSelect;

    void RefreshText();
    void OnPointerClick(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);

private:
    bool dragging_ = false;
    float startValue_ = 0;
    float startX_ = 0;
    ParamEdit edit_;
};

class UIParamHeader : public Widget {
public:
    static constexpr float TitleHeight = 52.0f, StripHeight = 44.0f;

    Engine::UI::Image* Bkg = nullptr;
    Engine::UI::Label* Name = nullptr;
    std::vector<UIHeaderValue*> Values;
    UIParamTimeLine* TimeLine = nullptr;
    std::function<void()> OnExpandCB;

    static UIParamHeader* Create(const std::shared_ptr<Data::AnimParam>& param, Engine::SceneObject* parent);
    static void Release(UIParamHeader* header);
    // An editor's header: releases `old`, builds the row as the first child of `parent`, makes it
    // the panel's ParamItem with the panel's re-layout on expansion, and expands it as asked.
    static UIParamHeader* Replace(UIParamHeader* old, const std::shared_ptr<Data::AnimParam>& param,
                                  Engine::SceneObject* parent, UIParamEditor* owner, bool expand);

    const std::shared_ptr<Data::AnimParam>& Param() const { return param_; }
    bool Expanded() const { return expanded_; }
    void Expand(bool flag);
    float Height() const { return expanded_ ? TitleHeight + StripHeight : TitleHeight; }

    // The row's background at rest, as a property-panel row of the same parameter has it.
    glm::vec4 RestingColor() const;
    // Flashes the background in the information colour like a property-panel row
    // (UIParamItem::Highlight; no re-centring: the editor does not scroll).
    void Highlight(bool flag, float fade, float delay);

    void RefreshText();
    void ResetKeyFrames();
    void RefreshKeyFrames();
    void SortKeyFrames();
    void UpdateIndicatorPos(float p);
    void ShowPlayIndicatorPos(bool active, float p);
    void SyncScroll();

private:
    std::shared_ptr<Data::AnimParam> param_;
    bool expanded_ = false;
    Engine::Tween::Ptr tween_;
};

} // namespace Quorvel::UI
