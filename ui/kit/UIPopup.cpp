/*
 * Keeps one pop-up object under the overlay and switches it between a dialog and a toast, which
 * are never shown together. A dialog registers cancel and confirm callbacks with ModalStack and
 * stays until Hide; a toast is timed by Update instead. Callers get the object from Instance,
 * which may return null, and either Show method activates it again after it was hidden.
 */
#include "ui/kit/UIPopup.h"

#include "core/Extension.h"
#include "engine/ui/EventSystem.h"
#include "engine/app/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/UiFind.h"
#include "ui/kit/ModalStack.h"
#include "ui/kit/UIOverlay.h"

namespace Quorvel::UI {
namespace {
// Yields null once the pop-up has been destroyed, and Instance then creates a new one.
Engine::Handle<UIPopup> s_popup;
void Show(Engine::UI::RectTransform* r, bool on) {
    if (r) r->Owner()->SetActive(on);
}
} // namespace

UIPopup* UIPopup::Instance() {
    if (UIPopup* p = s_popup.Get()) return p;
    UIOverlay* overlay = UIOverlay::Instance();
    if (!overlay) return nullptr;
    Engine::SceneObject* o = Engine::Templates::Instantiate(Template, overlay->Owner());
    if (!o) return nullptr;
    o->SetName("UIPopup");
    Engine::UI::RectOf(o)->SetAsLastSibling();
    s_popup = Engine::Handle<UIPopup>(o->GetComponent<UIPopup>());
    return s_popup.Get();
}

void UIPopup::OnCreated() {
    Widget::OnCreated();
    Engine::SceneObject* root = Owner();
    Bkg = Engine::UI::RectOf(root->FindChild("Dlg/Bkg"));
    Dlg = Engine::UI::RectOf(root->FindChild("Dlg"));
    Toast = Engine::UI::RectOf(root->FindChild("Toast"));
    Info = Engine::UI::FindComponent<Engine::UI::Label>(root, "Dlg/Bkg/Info");
    Title = Engine::UI::FindComponent<Engine::UI::Label>(root, "Dlg/Bkg/Title");
    ConfirmText = Engine::UI::FindComponent<Engine::UI::Label>(root, "Dlg/Bkg/Confirm/Label");
    CancelText = Engine::UI::FindComponent<Engine::UI::Label>(root, "Dlg/Bkg/Cancel/Label");
    ToastInfo = Engine::UI::FindComponent<Engine::UI::Label>(root, "Toast/Info");
    Engine::UI::BindButton(root, "Dlg/Bkg/Confirm", [this] { OnClickConfirm(); });
    Engine::UI::BindButton(root, "Dlg/Bkg/Cancel", [this] { OnClickCancel(); });
}

void UIPopup::ShowDlg(const std::string& title, const std::string& info, std::function<void()> cb,
                      const std::string& cancelBtn, const std::string& confirmBtn) {
    Owner()->SetActive(true);
    Rect()->SetAsLastSibling();
    Show(Dlg, true);
    Show(Toast, false);
    if (Info) Info->SetText(info);
    if (Title) Title->SetText(title);
    cb_ = std::move(cb);
    // Without an action there is nothing to decline, so the whole cancel button, the label's
    // parent, is hidden and only confirm remains.
    if (CancelText) CancelText->Owner()->Parent()->SetActive(cb_ != nullptr);
    if (CancelText) CancelText->SetText(Extension::LocString(cancelBtn));
    if (ConfirmText) ConfirmText->SetText(Extension::LocString(confirmBtn));
    // The control pressed to open the question lies under it now: Enter is the question's.
    if (Engine::UI::EventSystem* events = Engine::UI::EventSystem::Current()) events->SetSelected(nullptr);
    // The first callback acts as the cancel button and the second as the confirm button; the
    // handles make both do nothing after the pop-up is gone.
    ModalStack::Push(
        this,
        [h = Engine::Handle<UIPopup>(this)] {
            if (UIPopup* p = h.Get()) p->OnClickCancel();
        },
        [h = Engine::Handle<UIPopup>(this)] {
            if (UIPopup* p = h.Get()) p->OnClickConfirm();
        });
}

void UIPopup::ShowToast(const std::string& info, float duration) {
    Owner()->SetActive(true);
    Rect()->SetAsLastSibling();
    Show(Dlg, false);
    Show(Toast, true);
    // Restarting the count gives a toast that replaces another its full duration.
    elapsed_ = 0;
    duration_ = duration;
    if (ToastInfo) ToastInfo->SetText(info);
}

void UIPopup::OnClickConfirm() {
    // The action may call ShowDlg, which assigns cb_; the copy keeps the running function alive.
    auto cb = cb_;
    if (cb) cb();
    Hide();
}

// Cancelling never runs the action given to ShowDlg.
void UIPopup::OnClickCancel() { Hide(); }

void UIPopup::Hide() {
    ModalStack::Remove(this);
    // Only deactivated, not destroyed, so Instance can hand out the same object again.
    Owner()->SetActive(false);
}

void UIPopup::Update() {
    // Measured on each update so that the box follows its text: a preferred height of 120 gives
    // 335.
    if (Dlg && Dlg->Owner()->ActiveSelf() && Bkg && Info) Bkg->SetHeight(Info->PreferredHeight() + 215);
    if (!Toast || !Toast->Owner()->ActiveSelf()) return;
    elapsed_ += Engine::Time::DeltaTime();
    // The duration must be exceeded, not just reached: with 2 seconds and updates of 0.5, the
    // toast goes at 2.5.
    if (elapsed_ > duration_) {
        Show(Dlg, false);
        Show(Toast, false);
        Owner()->SetActive(false);
    }
}

} // namespace Quorvel::UI
