/*
 * Runs a modal dialog that asks a question with two buttons or shows a notice with one. The
 * Activate methods store the callbacks, then show() sets the texts and registers the dialog for
 * Escape and Enter, and layoutPanel() fits the panel to the text. Buttons and keys both end in
 * answer(), which runs the stored callback and then closes the dialog unless the callback has
 * opened it again. An activation counter tells these two cases apart.
 */
#include "ui/kit/UIDlg.h"

#include "core/Extension.h"
#include "engine/ui/EventSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiFind.h"
#include "ui/kit/ModalStack.h"
#include "ui/kit/UIStyle.h"

namespace Quorvel::UI {
namespace {
constexpr float kPad = 24, kIcon = 44, kTitle = 34, kButton = 52, kGap = 12;
} // namespace

// The paths are those made by BuildDlg. The buttons are bound once, to methods that read the
// stored callbacks, so opening the dialog again swaps the callbacks without binding anew.
void UIDlg::OnCreated() {
    Widget::OnCreated();
    Engine::SceneObject* root = Owner();
    Title = Engine::UI::FindComponent<Engine::UI::Label>(root, "Panel/Title");
    Info = Engine::UI::FindComponent<Engine::UI::Label>(root, "Panel/Info");
    BtnNo = Engine::UI::FindComponent<Engine::UI::Button>(root, "Panel/BtnNo");
    BtnOK = Engine::UI::FindComponent<Engine::UI::Button>(root, "Panel/BtnOK");
    TextNo = Engine::UI::FindComponent<Engine::UI::Label>(root, "Panel/BtnNo/Label");
    TextOK = Engine::UI::FindComponent<Engine::UI::Label>(root, "Panel/BtnOK/Label");
    WarnIcon = Engine::UI::FindComponent<Engine::UI::Image>(root, "Panel/WarnIcon");
    Engine::UI::BindButton(root, "Panel/BtnNo", [this] { OnCancel(); });
    Engine::UI::BindButton(root, "Panel/BtnOK", [this] { OnOK(); });
}

bool UIDlg::Shown() const { return Owner()->ActiveSelf(); }

void UIDlg::ActivateAsk(bool warning, const std::string& title, const std::string& text, const std::string& okName,
                        const std::string& cancelName, std::function<void()> onok, std::function<void()> oncancel) {
    onOK_ = std::move(onok);
    onCancel_ = std::move(oncancel);
    show(title, text, okName, true);
    if (TextNo) TextNo->SetText(Extension::LocString(cancelName));
    if (warning) setIcon(true, "SVG/warning", 7);
    else setIcon(true, "SVG/pass", 2);
    layoutPanel();
}

void UIDlg::ActivateError(const std::string& title, const std::string& text, const std::string& btnName,
                          std::function<void()> cb) {
    // onCancel_ keeps its previous value. It is not run from a notice, because the "no" button is
    // hidden and Escape goes to OnOK.
    onOK_ = std::move(cb);
    show(title, text, btnName, false);
    setIcon(true, "SVG/warning", 7);
    layoutPanel();
}

void UIDlg::ActivatInfo(const std::string& title, const std::string& text, const std::string& btnName,
                        std::function<void()> cb) {
    onOK_ = std::move(cb);
    show(title, text, btnName, false);
    setIcon(false, "", 0);
    layoutPanel();
}

void UIDlg::show(const std::string& title, const std::string& text, const std::string& okName, bool twoButtons) {
    // Marks a new opening, which answer() detects when a callback shows the dialog again.
    ++activation_;
    Owner()->SetActive(true);
    // Brings the dialog above its siblings, including any opened since it last showed.
    Rect()->SetAsLastSibling();
    if (BtnNo) BtnNo->Owner()->SetActive(twoButtons);
    if (BtnOK) BtnOK->Owner()->SetActive(true);
    if (TextOK) TextOK->SetText(Extension::LocString(okName));
    if (Title) Title->SetText(Extension::LocString(title));
    if (Info) Info->SetText(Extension::LocString(text));
    // The control pressed to open the dialog lies under it now: Enter is the dialog's.
    if (Engine::UI::EventSystem* events = Engine::UI::EventSystem::Current()) events->SetSelected(nullptr);
    // Escape answers as the cancel button of a question, else as the only button.
    // Enter answers as the main button.
    ModalStack::Push(
        this,
        [h = Engine::Handle<UIDlg>(this)] {
            // Which button Escape stands for is decided when the key is pressed, by whether the
            // "no" button is active. The handle covers a dialog destroyed in the meantime.
            if (UIDlg* d = h.Get()) (d->BtnNo && d->BtnNo->Owner()->ActiveSelf()) ? d->OnCancel() : d->OnOK();
        },
        [h = Engine::Handle<UIDlg>(this)] {
            if (UIDlg* d = h.Get()) d->OnOK();
        });
}

void UIDlg::setIcon(bool shown, const std::string& icon, int paletteIndex) {
    if (!WarnIcon) return;
    WarnIcon->Owner()->SetActive(shown);
    if (!shown) return;
    WarnIcon->SetIcon(icon);
    // The icon's colour is read from the theme when the dialog opens, while layoutPanel()
    // refreshes the other colours.
    WarnIcon->color = UIStyle::Instance().PaletteColor(paletteIndex);
}

// A callback that opens the dialog again (a follow-up notice) keeps it open with the new texts.
void UIDlg::OnOK() { answer(onOK_); }

void UIDlg::OnCancel() { answer(onCancel_); }

// The callback is taken by value, because it may open the dialog again and so overwrite onOK_ or
// onCancel_ while it is still running.
void UIDlg::answer(std::function<void()> cb) {
    const int activation = activation_;
    if (cb) cb();
    // If the dialog was opened as number 3 and the callback opens it again, the counter is 4 and
    // the new contents stay on screen.
    if (activation_ == activation) Deactivate();
}

void UIDlg::Deactivate() {
    // Takes the dialog off the modal stack as it hides, so its Escape and Enter handlers go with
    // it.
    ModalStack::Remove(this);
    Owner()->SetActive(false);
}

// Laying out at each late update while shown lets the panel follow changes of text, width and
// theme.
void UIDlg::LateUpdate() {
    if (Shown()) layoutPanel();
}

// The panel grows with the text: icon, title, wrapped text and the button row, top to bottom.
void UIDlg::layoutPanel() {
    auto* panel = Engine::UI::RectOf(Owner()->FindChild("Panel"));
    if (!panel || !Info) return;
    const UIStyle& style = UIStyle::Instance();
    const float width = panel->Width();
    float y = kPad;
    // Puts an element at the current depth y across the panel, less the padding, and moves y past
    // it. A missing or hidden element takes no room, so the rest moves up.
    auto place = [&](Engine::Component* c, float h) {
        if (!c || !c->Owner()->ActiveSelf()) return;
        auto* r = Engine::UI::RectOf(c->Owner());
        r->SetAnchors({0, 1}, {1, 1});
        r->SetPivot({0.5f, 1});
        r->SetSizeDelta({-2 * kPad, h});
        r->SetAnchoredPosition({0, -y});
        y += h + kGap;
    };
    if (WarnIcon && WarnIcon->Owner()->ActiveSelf()) {
        place(WarnIcon, kIcon);
        // The anchors span the panel, so the size is relative to its width: with 560 it is 44 -
        // 560 = -516, which leaves 44.
        Engine::UI::RectOf(WarnIcon->Owner())->SetSizeDelta({kIcon - width, kIcon}); // square, centred
    }
    place(Title, kTitle);
    // Measured at the width the label gets, 512 in a panel of 560, so that the height matches the
    // wrapped lines.
    const float textH = Info->MeasureText(width - 2 * kPad).y;
    place(Info, textH);
    // Doubles the gap between the text and the buttons to 24.
    y += kGap;
    const bool two = BtnNo && BtnNo->Owner()->ActiveSelf();
    // In a panel of 560 each button is (560 - 48 - 12) / 2 = 250 wide, covering 24 to 274 and 286
    // to 536.
    const float half = (width - 2 * kPad - kGap) / 2;
    auto button = [&](Engine::UI::Button* b, float x, float w) {
        if (!b) return;
        auto* r = Engine::UI::RectOf(b->Owner());
        r->SetAnchors({0, 1}, {0, 1});
        r->SetPivot({0, 1});
        r->SetSizeDelta({w, kButton});
        r->SetAnchoredPosition({x, -y});
    };
    if (two) {
        button(BtnNo, kPad, half);
        button(BtnOK, kPad + half + kGap, half);
    } else {
        button(BtnOK, kPad, width - 2 * kPad);
    }
    // With the icon and title shown this comes to 226 plus the text's height, so a text of 40
    // gives 266. Without the icon it is 56 less.
    panel->SetHeight(y + kButton + kPad);
    // The look follows the theme at every layout.
    if (auto* bg = panel->Owner()->GetComponent<Engine::UI::Image>()) bg->color = style.Bkg(1);
    if (Title) Title->color = style.Front(0);
    if (Info) Info->color = style.Front(1);
    if (BtnOK)
        if (auto* g = BtnOK->Owner()->GetComponent<Engine::UI::Image>()) g->color = style.PaletteColor(0);
    if (BtnNo)
        if (auto* g = BtnNo->Owner()->GetComponent<Engine::UI::Image>()) g->color = style.Bkg(3);
    if (TextOK) TextOK->color = glm::vec4(1.0f);
    if (TextNo) TextNo->color = style.Front(0);
}

} // namespace Quorvel::UI
