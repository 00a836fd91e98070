#pragma once
// The number field: a drag changes the value continuously (one undoable edit per drag) with a
// magnetic stop at the reset value; a tap opens a typing field whose commit is one edit. The
// value shows as a plain number, a percentage (volume) or a time code (time remap).
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "ui/props/ParamEdit.h"
#include "ui/props/UIParam.h"

namespace Quorvel::UI {

class UIParamFloat : public UIParam {
public:
    enum class EViewType { Normal = 0, Percentage = 1, Time = 2 };

    Engine::UI::InputField* InputField = nullptr;
    Engine::UI::Image* InputBkg = nullptr;

    void Activate(UIParamItem* owner, std::shared_ptr<Data::BaseParam> param) override;
    void OnBeginDrag(Engine::UI::PointerEventData& e) override;
    void OnDrag(Engine::UI::PointerEventData& e) override;
    void OnEndDrag(Engine::UI::PointerEventData& e) override;
    void OnPointerClick(Engine::UI::PointerEventData& e) override;
    void RefreshText() override;

    void ActivateInput();
    void OnSubmit(const std::string& text);
    void OnEndEdit(const std::string& text);
    void OnSet(const std::string& text);
    EViewType ViewType() const { return viewType_; }
    bool Dragged() const { return dragged_; }
    bool Typing() const;

    void OnCreated() override;
    void OnPressAnywhere(glm::vec2 screen) override;

    // The parameters a drag or typed edit of `param` records (the vector of a component, every
    // component's setting of a nested influence, else the parameter itself).
    static std::vector<std::shared_ptr<Data::BaseParam>> EditList(const std::shared_ptr<Data::BaseParam>& param,
                                                                  const UIParamItem* row);
    // The normalised pointer movement of a drag step: the larger axis over the screen's short side.
    static float DragStep(glm::vec2 delta);
    // The whole text as a finite number (false for empty text, garbage or trailing characters).
    static bool ParseNumber(const std::string& text, float& out);

private:
    void hideInput();
    void refetch();
    // The row's texts and its prop row's editor.
    void refreshRow();
    EViewType viewType_ = EViewType::Normal;
    bool dragged_ = false;
    ParamEdit edit_{{true, true, [this] { refreshRow(); }}};
    bool closing_ = false;
};

} // namespace Quorvel::UI
