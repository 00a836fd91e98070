#pragma once
// A simple pop-up of its own on top of the overlay canvas: a dialog with a title, a text and two
// buttons, or a toast that hides after its duration. Made on first use from the "UIPopup"
// template, then hidden and reused.
#include "engine/ui/Label.h"
#include "ui/kit/Widget.h"

#include <functional>
#include <string>

namespace Quorvel::UI {

class UIPopup : public Widget {
public:
    static constexpr const char* Template = "UIPopup";
    // The pop-up under the overlay canvas (created there, drawn on top), or null without one.
    static UIPopup* Instance();

    Engine::UI::RectTransform* Bkg = nullptr;
    Engine::UI::RectTransform* Dlg = nullptr;
    Engine::UI::RectTransform* Toast = nullptr;
    Engine::UI::Label* Info = nullptr;
    Engine::UI::Label* Title = nullptr;
    Engine::UI::Label* ConfirmText = nullptr;
    Engine::UI::Label* CancelText = nullptr;
    Engine::UI::Label* ToastInfo = nullptr;

    void ShowDlg(const std::string& title, const std::string& info, std::function<void()> cb = nullptr,
                 const std::string& cancelBtn = "_cancel", const std::string& confirmBtn = "_confirm");
    void ShowToast(const std::string& info, float duration = 2);
    void OnClickConfirm();
    void OnClickCancel();
    void Hide();

    void OnCreated() override;
    void Update() override;

private:
    std::function<void()> cb_;
    float elapsed_ = 0, duration_ = 0;
};

} // namespace Quorvel::UI
