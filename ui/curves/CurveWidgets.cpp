/*
 * Stateless helpers that build buttons and labels, switch a button between its chosen and plain
 * look, and show or hide a key's readout. Colours come from the shared style at the time of the
 * call, and the readout goes through the shared overlay, doing nothing when that is absent.
 */
#include "ui/curves/CurveWidgets.h"

#include "core/Extension.h"
#include "core/Util.h"
#include "model/params/AnimParam.h"
#include "model/params/NodeBase.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiControls.h"
#include "ui/kit/UIInfo.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/ShellWidgets.h"

namespace Quorvel::UI {


// The text passes through LocString, unlike that of Text, which is shown as given. The button is
// 46 high, the row height less 10.
Engine::UI::Button* CurveWidgets::TextButton(Engine::SceneObject* row, const std::string& name, const std::string& text,
                                             float x, float width, std::function<void()> onClick) {
    Engine::UI::Button* b = Engine::UI::UiControls::CreateButton(row, name, Extension::LocString(text));
    ShellWidgets::Place(b->Owner(), {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f}, {x, 0.0f}, {width, RowHeight - 10.0f});
    if (auto* label = b->Owner()->GetComponentInChildren<Engine::UI::Label>()) {
        label->fontSize = ButtonText;
        label->wrap = false;
    }
    // Gives a new button the plain look, so a caller marks the chosen one afterwards.
    SetChosen(b, false);
    // An empty callback is not registered, so a button may be made without an action.
    if (onClick) b->onClick.AddListener(std::move(onClick));
    return b;
}

Engine::UI::Label* CurveWidgets::Text(Engine::SceneObject* parent, const std::string& name, const std::string& text,
                                      float size, glm::vec4 color) {
    Engine::UI::Label* l = ShellWidgets::Caption(parent, name, size);
    l->SetText(text);
    l->color = color;
    return l;
}

// A null button is ignored, and a missing image or label just leaves that part uncoloured.
void CurveWidgets::SetChosen(Engine::UI::Button* button, bool chosen) {
    if (!button) return;
    const UIStyle& style = UIStyle::Instance();
    if (auto* img = button->Owner()->GetComponent<Engine::UI::Image>())
        img->color = chosen ? style.FrameColor1() : style.Bkg(1);
    if (auto* label = button->Owner()->GetComponentInChildren<Engine::UI::Label>())
        label->color = chosen ? glm::vec4(1.0f) : style.Front(0);
}

void CurveWidgets::KeyToast(glm::vec2 at, const Data::PKeyFrame& key) {
    UIOverlay* overlay = UIOverlay::Instance();
    if (!overlay || !overlay->Info || !key.Param) return;
    const Logic::NodeBase* node = key.Param->Node();
    const float duration = node ? node->GetTimeLineDuration() : 0.0f;
    // The key's X is a fraction of the timeline duration: 0.25 of 10 gives 2.5 before formatting.
    // Without a node the duration counts as 0. Y is formatted using the parameter's range.
    const std::string text = "X:" + Util::Time2Str(duration * key.X(), true) +
                             "\nY:" + Extension::ToUIString(key.Y(), key.Param->Range(), 1);
    overlay->Info->Activate(at, text, -1.0f, true);
}

void CurveWidgets::HideToast() {
    if (UIOverlay* overlay = UIOverlay::Instance(); overlay && overlay->Info) overlay->Info->Deactivate();
}


} // namespace Quorvel::UI
