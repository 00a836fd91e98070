/*
 * Shows an error title and message above its sibling widgets and can pass the message on to the
 * feedback page. The two labels are looked up on creation and may be absent, so each use checks
 * them first.
 */
#include "ui/account/UIDevErrorDlg.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiFind.h"
#include "ui/account/UIWeb.h"
#include "ui/export/UIFeedback.h"

namespace Quorvel::Web {

void UIDevErrorDlg::OnCreated() {
    Widget::OnCreated();
    Title = Engine::UI::FindComponent<Engine::UI::Label>(Owner(), "Box/Title", false);
    Message = Engine::UI::FindComponent<Engine::UI::Label>(Owner(), "Box/Message", false);
}

bool UIDevErrorDlg::Shown() const { return Owner()->ActiveSelf(); }

void UIDevErrorDlg::Activate(const std::string& title, const std::string& msg) {
    Owner()->SetActive(true); // wakes the dialog the first time, which finds its texts
    if (Title) Title->SetText(title);
    if (Message) Message->SetText(msg);
    Rect()->SetAsLastSibling();
    Engine::UI::Canvas::MarkDirty();
}

void UIDevErrorDlg::Deactivate() {
    Owner()->SetActive(false);
    Engine::UI::Canvas::MarkDirty();
}

void UIDevErrorDlg::OnFeedback() {
    // The text is read back from the label, so the report carries what was last shown; without a
    // label only the lead is sent.
    const std::string description = FeedbackLead + (Message ? Message->Text() : std::string());
    Deactivate();
    if (UIWeb* web = UIWeb::Instance()) web->Deactivate();
    if (UI::UIFeedback* page = UI::UIFeedback::Open(); page && page->DescriptionInput)
        page->DescriptionInput->SetText(description);
}

} // namespace Quorvel::Web
