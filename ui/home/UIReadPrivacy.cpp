/*
 * Builds one screen with two boxes in the same place, the question and the refusal, and swaps them
 * by switching their active flags. CheckAtStart reads the stored answer and calls Activate if it
 * is not an agreement. Activate puts the panel on the ModalStack, where it stays through a refusal
 * and a second reading until OnOK or destruction takes it off. Both answers are written to the one
 * preference that Accepted reads.
 */
#include "ui/home/UIReadPrivacy.h"

#include "core/AppServices.h"
#include "core/URLManager.h"
#include "engine/app/Application.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/kit/ModalStack.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/kit/UIOverlay.h"

namespace Quorvel::UI {

using namespace Engine::UI;
using Engine::SceneObject;

namespace {

// Instance builds a new panel whenever this handle gives null.
Engine::Handle<UIReadPrivacy> s_panel;

// Above the overlay and the second UI layer: nothing else can be used before the answer.
constexpr int kSortingOrder = UIOverlay::SortingOrder + 20;

// Both anchors are one point and the pivot is the middle, so position is the centre of the object
// measured from that point. An answer button at x -120, y 48 with size 220 by 52 spans -230 to -10
// across and 22 to 74 up from the box's bottom edge.
void Place(SceneObject* o, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    RectTransform* r = RectOf(o);
    r->SetAnchors(anchor, anchor);
    r->SetPivot({0.5f, 0.5f});
    r->SetSizeDelta(size);
    r->SetAnchoredPosition(position);
}

// Makes a button; the overload below that takes a bool stores the answer.
Button* Answer(SceneObject* box, const std::string& name, const std::string& key, float x, bool main,
               std::function<void()> onClick) {
    Button* b = ShellWidgets::TextButton(box, name, key, std::move(onClick));
    b->Owner()->GetComponent<Image>()->color = main ? ShellColors::Accent() : ShellColors::Bar();
    Place(b->Owner(), {0.5f, 0.0f}, {x, 48}, {220, 52});
    return b;
}

Label* Paragraph(SceneObject* box, const std::string& key, float top, float height) {
    Label* l = ShellWidgets::Text(box, "Text", key, 19);
    l->wrap = true;
    l->verticalAlignment = VAlign::Top;
    ShellWidgets::PlaceTop(l->Owner(), top, height);
    // Follows PlaceTop to narrow the text by 64; the height is repeated because SetSizeDelta sets
    // both axes.
    RectOf(l->Owner())->SetSizeDelta({-64, height});
    return l;
}

// Kept at once: the answer must outlive a program that is killed next.
void Answer(bool agreed) {
    Engine::Prefs::SetInt(UIReadPrivacy::Key, agreed ? 1 : 0);
    Engine::Prefs::Save();
    Canvas::MarkDirty();
}

void OpenPage(const char* key) {
    // Without a URL service the click does nothing.
    if (URLManager* url = AppServices::Get().URL()) url->Open(key);
}

} // namespace

UIReadPrivacy* UIReadPrivacy::Existing() { return s_panel.Get(); }

// The handle is filled only at the end, once both boxes and their callbacks are in place.
UIReadPrivacy* UIReadPrivacy::Instance() {
    if (UIReadPrivacy* p = s_panel.Get()) return p;
    SceneObject* root = ShellWidgets::ScreenRoot("ReadPrivacy", kSortingOrder);
    auto* panel = root->AddComponent<UIReadPrivacy>();
    ShellWidgets::Panel(root, "Dim", glm::vec4(0, 0, 0, 0.75f), true);

    panel->CenterObj = CreateUiObject("CenterObj", root);
    Place(panel->CenterObj, {0.5f, 0.5f}, {0, 0}, {700, 440});
    ShellWidgets::Panel(panel->CenterObj, "Bkg", ShellColors::Pane(), true);
    Label* title = ShellWidgets::Text(panel->CenterObj, "Title", "_privacy_welcome", 28, HAlign::Center);
    title->bold = true;
    ShellWidgets::PlaceTop(title->Owner(), 28, 40);
    Paragraph(panel->CenterObj, "_privacy_agreement", 92, 150);
    // The two pages, drawn as links.
    for (const bool isPrivacy : {true, false}) {
        Button* page = ShellWidgets::TextButton(panel->CenterObj, isPrivacy ? "Privacy" : "Terms",
                                                isPrivacy ? "_privacy" : "_terms", [panel, isPrivacy] {
                                                    isPrivacy ? panel->OnPrivacy() : panel->OnTerms();
                                                });
        page->Owner()->GetComponent<Image>()->color = glm::vec4(0.0f);
        ShellWidgets::LabelOf(page)->color = ShellColors::Accent();
        Place(page->Owner(), {0.5f, 0.0f}, {isPrivacy ? -120.0f : 120.0f, 140}, {220, 44});
    }
    Answer(panel->CenterObj, "Reject", "_disagree", -120, false, [panel] { panel->OnReject(); });
    Answer(panel->CenterObj, "OK", "_agree", 120, true, [panel] { panel->OnOK(); });

    panel->Refused = CreateUiObject("Refused", root);
    Place(panel->Refused, {0.5f, 0.5f}, {0, 0}, {700, 260});
    ShellWidgets::Panel(panel->Refused, "Bkg", ShellColors::Pane(), true);
    Paragraph(panel->Refused, "_privacy_rejected", 40, 90);
    // Needs no panel, as OnReject has stored the refusal before this button can be seen.
    Answer(panel->Refused, "Quit", "_quit", -120, false, [] { Engine::Application::Quit(); });
    Answer(panel->Refused, "ReadAgain", "_read_again", 120, true, [panel] { panel->OnReadAgain(); });

    root->SetActive(false);
    s_panel = Engine::Handle<UIReadPrivacy>(panel);
    return panel;
}

// A missing key and a stored refusal both read as 0, so either one brings the question back at the
// next start.
bool UIReadPrivacy::Accepted() { return Engine::Prefs::GetInt(Key, 0) == 1; }

void UIReadPrivacy::CheckAtStart() {
    if (Accepted()) return;
    if (UIReadPrivacy* panel = Instance()) panel->Activate();
}

// Texts are localised at each showing, because the panel is built once and the language may differ
// by then. Both boxes are set, so a refusal left from before does not stay up.
void UIReadPrivacy::Activate() {
    Owner()->SetActive(true);
    ShellWidgets::LocaliseTree(Owner());
    CenterObj->SetActive(true);
    Refused->SetActive(false);
    // Escape and Enter give no answer: only the buttons do. The entry keeps the editor's keys off.
    ModalStack::PushDeclinable(this, [] { return false; });
    Canvas::MarkDirty();
}

// Leaves the stack before hiding, which gives the keys back to the screens below.
void UIReadPrivacy::OnOK() {
    ModalStack::Remove(this);
    Owner()->SetActive(false);
    Answer(true);
}

// The ModalStack entry is kept on purpose: the refusal box must block the keys just as the
// question does.
void UIReadPrivacy::OnReject() {
    CenterObj->SetActive(false);
    Refused->SetActive(true);
    Answer(false);
}

// The stored 0 stands until OnOK replaces it, so quitting during the second reading still counts
// as no agreement.
void UIReadPrivacy::OnReadAgain() {
    Refused->SetActive(false);
    CenterObj->SetActive(true);
    Canvas::MarkDirty();
}

void UIReadPrivacy::OnPrivacy() { OpenPage("privacy"); }

void UIReadPrivacy::OnTerms() { OpenPage("terms"); }

bool UIReadPrivacy::IsShown() const { return Owner()->ActiveSelf(); }

// Covers a panel destroyed while still shown, which would leave its pointer on the stack. After
// OnOK it runs with the entry already gone.
void UIReadPrivacy::OnDestroy() { ModalStack::Remove(this); }

} // namespace Quorvel::UI
