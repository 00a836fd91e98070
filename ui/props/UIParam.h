#pragma once
// The base of the value controls of a parameter row (number field, switch, swatch, choice, text):
// bound to one parameter and the row that holds it, re-bound by Activate every time the row is
// built. A control with a select callback acts as a selector of its parameter instead of editing.
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "ui/kit/PressDrag.h"
#include "ui/kit/Widget.h"

#include <functional>
#include <memory>

namespace Quorvel::Data {
class BaseParam;
}

namespace Quorvel::UI {

class UIParamItem;

// Its gestures come from the DragToValue it adds to its object when created.
class UIParam : public Widget {
public:
    using SelectCB = std::function<void(UIParam*)>;

    Engine::UI::Label* Text = nullptr;
    Engine::UI::Image* Bkg = nullptr;

    virtual void Activate(UIParamItem* owner, std::shared_ptr<Data::BaseParam> param);
    void SetSelectCB(SelectCB cb) { onSelectCB_ = std::move(cb); }
    void SetBkgColor(const glm::vec4& color);
    virtual void SetTextColor(const glm::vec4& color);
    virtual void Select(bool flag);

    virtual void OnPointerDown(Engine::UI::PointerEventData&) {}
    virtual void OnPointerUp(Engine::UI::PointerEventData& e);
    virtual void OnPointerExit(Engine::UI::PointerEventData&) {}
    virtual void OnBeginDrag(Engine::UI::PointerEventData&) {}
    virtual void OnDrag(Engine::UI::PointerEventData&) {}
    virtual void OnEndDrag(Engine::UI::PointerEventData&) {}
    virtual void OnPointerClick(Engine::UI::PointerEventData&) {}
    // A fresh left press anywhere on screen (closes a typing field pressed outside).
    virtual void OnPressAnywhere(glm::vec2 screen) {}
    virtual void RefreshText() {}

    void Awake() override;
    DragToValue* Press() const { return press_; }

    const std::shared_ptr<Data::BaseParam>& Param() const { return param_; }
    UIParamItem* OwnerRow() const { return owner_; }

protected:
    // Expands the row of an animated parameter that has keys and is collapsed, so that the
    // change about to be made shows on its key strip.
    void ExpandRowWhenKeyed();

    DragToValue* press_ = nullptr;
    UIParamItem* owner_ = nullptr;
    std::shared_ptr<Data::BaseParam> param_;
    SelectCB onSelectCB_;
};

} // namespace Quorvel::UI
