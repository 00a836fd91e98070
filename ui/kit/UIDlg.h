#pragma once
// The one modal dialog of the overlay canvas, in three forms: a question with two buttons, an
// error with one button and a warning icon, and a plain notice with one button. The callback of
// the pressed button runs before the dialog hides; a new activation replaces the texts and the
// callbacks of the one showing. Button labels are localisation keys (or plain text).
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "ui/kit/Widget.h"

#include <functional>
#include <string>

namespace Quorvel::UI {

class UIDlg : public Widget {
public:
    Engine::UI::Label* Title = nullptr;
    Engine::UI::Label* Info = nullptr;
    Engine::UI::Button* BtnNo = nullptr;
    Engine::UI::Button* BtnOK = nullptr;
    Engine::UI::Label* TextNo = nullptr;
    Engine::UI::Label* TextOK = nullptr;
    Engine::UI::Image* WarnIcon = nullptr;

    void ActivateAsk(bool warning, const std::string& title, const std::string& text, const std::string& okName,
                     const std::string& cancelName, std::function<void()> onok, std::function<void()> oncancel);
    void ActivateError(const std::string& title, const std::string& text, const std::string& btnName,
                       std::function<void()> cb);
    void ActivatInfo(const std::string& title, const std::string& text, const std::string& btnName,
                     std::function<void()> cb);
    void OnOK();
    void OnCancel();
    void OnClose() {}
    void Deactivate();
    bool Shown() const;

    void OnCreated() override;
    void LateUpdate() override;

private:
    void show(const std::string& title, const std::string& text, const std::string& okName, bool twoButtons);
    void setIcon(bool shown, const std::string& icon, int paletteIndex);
    void layoutPanel();
    void answer(std::function<void()> cb);

    std::function<void()> onOK_, onCancel_;
    int activation_ = 0;
};

} // namespace Quorvel::UI
