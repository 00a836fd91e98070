#include "ui/props/RegisterPropsPanel.h"

#include "ops/EditorHooks.h"
#include "ui/curves/UIParamEditor.h"
#include "ui/props/PropTemplates.h"
#include "ui/props/UIPropContainer.h"

namespace Quorvel::UI {

void RegisterPropsPanel() {
    PropTemplates::Register();
    auto& hooks = Ops::EditorHooks::Get();
    hooks.RefreshText = [] {
        if (UIPropContainer* panel = UIPropContainer::Instance()) panel->RefreshText();
    };
    hooks.HighlightParams = [](const std::vector<std::shared_ptr<Data::BaseParam>>& params) {
        if (UIPropContainer* panel = UIPropContainer::Instance()) panel->HighlightParams(params);
    };
    hooks.ActivatePropPanel = [](const Ops::EditorHooks::NodePtr& node) {
        if (UIPropContainer* panel = UIPropContainer::Instance()) panel->Activate(node, nullptr, true);
    };
    // The parameter editor and property panel side of a selection.
    hooks.SelectInPanels = [](const Ops::EditorHooks::NodePtr& node, bool) {
        if (UIParamEditor* editor = UIParamEditor::Instance()) editor->CloseForSelection();
        if (UIPropContainer* panel = UIPropContainer::Instance()) panel->Activate(node, nullptr, false);
        return true;
    };
}

} // namespace Quorvel::UI
