#pragma once
// The number field of a value with a period (an angle with a cycle of 360): whole turns on the
// left, the remainder on the right, each half draggable and typeable on its own.
#include "engine/ui/InputField.h"
#include "ui/props/ParamEdit.h"
#include "ui/props/UIParam.h"

namespace Quorvel::UI {

class UIParamCycle : public UIParam {
public:
    Engine::UI::Label* LeftText = nullptr;
    Engine::UI::InputField* LeftInput = nullptr;
    Engine::UI::Label* RightText = nullptr;
    Engine::UI::InputField* RightInput = nullptr;
    Engine::UI::Label* X = nullptr;

    void Activate(UIParamItem* owner, std::shared_ptr<Data::BaseParam> param) override;
    void SetTextColor(const glm::vec4& color) override;
    void OnBeginDrag(Engine::UI::PointerEventData& e) override;
    void OnDrag(Engine::UI::PointerEventData& e) override;
    void OnEndDrag(Engine::UI::PointerEventData& e) override;
    void OnPointerClick(Engine::UI::PointerEventData& e) override;
    void RefreshText() override;

    bool IsPointerLeft(glm::vec2 position);
    void ActivateInput(Engine::UI::InputField* input, const std::string& text);
    void OnSetLeft(const std::string& text);
    void OnSetRight(const std::string& text);

    void OnCreated() override;
    void OnPressAnywhere(glm::vec2 screen) override;

private:
    void store(float value, Engine::UI::InputField* input);
    void hide(Engine::UI::InputField* input);
    bool dragged_ = false;
    bool dragOnLeft_ = false;
    float startSnap_ = 0;
    bool closing_ = false;
    ParamEdit edit_{{true, false, [this] { RefreshText(); }}};
};

} // namespace Quorvel::UI
