/*
 * Connects a text field to a text parameter through two callbacks: one supplies the string to
 * show, the other takes what was typed. Activate picks the pair by the parameter's type, then sets
 * the line mode and enables the field; later refreshes only ask the field to read again.
 */
#include "ui/props/UIParamText.h"

#include "model/nodes/Node.h"
#include "model/params/ConstParams.h"
#include "model/params/PText.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "ui/props/ParamEdit.h"
#include "ui/props/UITextParam.h"

namespace Quorvel::UI {

using namespace Data;

void UIParamText::Activate(UIParamItem* owner, std::shared_ptr<BaseParam> param) {
    UIParam::Activate(owner, std::move(param));
    if (!TextParam) return;
    if (auto text = std::dynamic_pointer_cast<PText>(param_)) {
        // The callbacks share ownership of the parameter, so it stays alive while the field holds
        // them. UpdateText runs before each read so that the field does not show an outdated
        // string.
        auto getter = [text] {
            text->UpdateText();
            return text->Text;
        };
        auto setter = [text](const std::string& typed) {
            ParamEdit::Apply(text, [text, typed] {
                text->Text = typed;
                text->Set(1, true);
                // A parameter on any other kind of node skips this rebuild.
                if (auto* layer = dynamic_cast<Logic::NodeViewText*>(text->Node())) layer->ResetText(true);
            });
        };
        TextParam->Activate(setter, getter);
    } else if (auto constant = std::dynamic_pointer_cast<PTextConst>(param_)) {
        TextParam->Activate([constant](const std::string& typed) { constant->Text = typed; },
                            [constant] { return constant->Text; });
    }
    // A layer's text may run over several lines: they are kept, and Shift+Return breaks a line.
    if (TextParam->InputField) TextParam->InputField->lineType = Engine::UI::InputField::LineType::MultiLineSubmit;
    TextParam->Enable();
}

void UIParamText::OnPointerClick(Engine::UI::PointerEventData&) { ExpandRowWhenKeyed(); }

void UIParamText::RefreshText() {
    if (TextParam) TextParam->Refresh();
}

} // namespace Quorvel::UI
