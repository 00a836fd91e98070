/*
 * Shows a getter's text in a label and swaps in a typing field to edit it. A tap or the tab key
 * leads to ActivateInput, the field's events lead to OnSet, and OnSet calls the setter, refreshes
 * the label and closes the field. Activate must come first to supply the callbacks, and it leaves
 * the widget disabled until Enable is called.
 */
#include "ui/props/UITextParam.h"

#include "core/Env.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "render/RenderManager.h"
#include "ui/kit/UIStyle.h"

namespace Quorvel::UI {

namespace {
// Commits need the render manager's shared command buffer (after start-up, before shutdown).
bool CanCommit() { return Renderer::RenderManager::SharedCommandBuffer != nullptr; }
} // namespace

void UITextParam::Awake() {
    PressDrag::Reactions& on = Owner()->AddComponent<PressDrag>()->On;
    on.click = [this](Engine::UI::PointerEventData& e) { OnPointerClick(e); };
    // A press outside the typing field closes it.
    on.pressAnywhere = [this](glm::vec2 screen) {
        // Typing() is false without an InputField, so testing it first keeps the fallback from
        // dereferencing null.
        if (Typing() && PressDrag::Outside(InputBkg ? InputBkg->Owner() : InputField->Owner(), screen)) hide();
    };
    Widget::Awake();
}

void UITextParam::OnCreated() {
    Widget::OnCreated();
    if (!InputField) return;
    InputField->onSubmit.AddListener([this](const std::string& t) { OnSubmit(t); });
    InputField->onEndEdit.AddListener([this](const std::string& t) { OnEndEdit(t); });
    InputField->openForTab = [this] {
        // ActivateInput does not look at enabled_ itself, so each route into it has to.
        if (enabled_) ActivateInput(Engine::UI::PointerEventData{});
    };
    InputField->tabScope = Owner();
}

void UITextParam::Activate(Setter setter, Getter getter, Engine::UI::InputField::ContentType validation,
                           int characterLimit) {
    setter_ = std::move(setter);
    getter_ = std::move(getter);
    if (InputField) {
        InputField->contentType = validation;
        InputField->characterLimit = characterLimit;
    }
    // The new setter is already in place here; hide() raises closing_, so text typed for the
    // previous one is not committed to it.
    hide();
    Disable();
    Refresh();
}

void UITextParam::Enable() {
    enabled_ = true;
    if (auto* img = Owner()->GetComponent<Engine::UI::Image>()) img->raycastTarget = true;
    if (Text) Text->color = UIStyle::Instance().FrameColor1();
}

void UITextParam::Disable() {
    enabled_ = false;
    if (auto* img = Owner()->GetComponent<Engine::UI::Image>()) img->raycastTarget = false;
    if (Text) Text->color = UIStyle::Instance().Bkg(5);
}

void UITextParam::Refresh() {
    if (Text && getter_) Text->SetText(getter_());
}

bool UITextParam::Typing() const { return InputField && InputField->Owner()->ActiveSelf(); }

void UITextParam::OnPointerClick(Engine::UI::PointerEventData& e) {
    if (enabled_ && !e.dragging) ActivateInput(e);
}

void UITextParam::ActivateInput(const Engine::UI::PointerEventData&) {
    if (!InputField) return;
    if (InputBkg) InputBkg->Owner()->SetActive(true);
    InputField->Owner()->SetActive(true);
    // Starts from the label's text, which is what the last Refresh showed, and without raising a
    // change event.
    InputField->SetTextWithoutNotify(Text ? Text->Text() : "");
    InputField->ActivateInputField();
    // The toolkit's field places the caret at the end; the tap position is not replayed.
    InputField->SetCaretPosition(static_cast<int>(InputField->Text().size()));
}

// Submit commits off the PC and end of edit commits on it, so a field that raises both events
// commits once.
void UITextParam::OnSubmit(const std::string& text) {
    if (!Env::IsPC()) OnSet(text);
}

void UITextParam::OnEndEdit(const std::string& text) {
    if (Env::IsPC() && Typing() && !closing_) OnSet(text);
}

void UITextParam::OnSet(const std::string& text) {
    if (!CanCommit()) return;
    // A field left as it was (Escape, or Return on the same text) is no edit and no undo step.
    if (setter_ && !(getter_ && getter_() == text)) setter_(text);
    // Reads the value back, so the label shows what the getter now returns even if the setter
    // altered the typed text.
    Refresh();
    hide();
}

// Unlike OnSet, passes the text on without comparing it and leaves the field open.
void UITextParam::OnChanged(const std::string& text) {
    if (!CanCommit()) return;
    if (setter_) setter_(text);
    Refresh();
}

void UITextParam::hide() {
    if (!InputField) return;
    // Switching the field off may itself end the edit; the flag makes OnEndEdit ignore that, so
    // closing never commits.
    closing_ = true;
    InputField->Owner()->SetActive(false);
    closing_ = false;
    if (InputBkg) InputBkg->Owner()->SetActive(false);
}

} // namespace Quorvel::UI
