#pragma once
// A dialog of the account panel for an error of this device's account: a title, the message and a
// feedback button that hands the message to the feedback page. Nothing opens it yet; the panel
// hides it whenever it opens.
#include "engine/ui/Label.h"
#include "ui/kit/Widget.h"

#include <string>

namespace Quorvel::Web {

class UIDevErrorDlg : public UI::Widget {
public:
    // What the feedback page's description starts with, before the message.
    static constexpr const char* FeedbackLead = "请将下面的错误信息提交给我们：\n";

    Engine::UI::Label* Title = nullptr;
    Engine::UI::Label* Message = nullptr;

    void Activate(const std::string& title, const std::string& msg);
    void Deactivate();
    bool Shown() const;
    // Closes the account panel and opens the feedback page with the message as its description.
    void OnFeedback();

    void OnCreated() override;
};

} // namespace Quorvel::Web
